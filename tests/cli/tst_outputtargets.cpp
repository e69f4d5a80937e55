#include "SearchFixture.h"

#include "support/SpecialFiles.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bw;
using bw::test::FifoReader;
using bw::test::typeBits;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;

namespace {

// Where a command is told to write its output.
enum class Target {
    File,             // a regular file there before
    NewFile,          // a name with no file yet
    Link,             // a symbolic link to a regular file
    Fifo,             // a FIFO with a reader at its other end
    Dash,             // "-"
    DevStdout,        // /dev/stdout, a pipe to the test
    ReadOnlyFile,     // a regular file without write permission
    Directory,        // a folder
    FullFileSystem,   // a regular file on a 1 MB tmpfs with no room left
    DevFull,          // /dev/full
    StandardOutputFull, // no file named, standard output sent to /dev/full
};

const QByteArray previous = "yesterday's file\n";

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool mountNamespacesAllowed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()
        && QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) == 0;
}

// One output of a run: the name given and where to look afterwards.
struct Output
{
    QString named;        // as given on the command line; empty: the option is left out
    QString holder;       // the regular file that receives the bytes or keeps the old ones
    std::unique_ptr<FifoReader> fifo;
};

} // namespace

Q_DECLARE_METATYPE(Target)

// `brambleworx --check` and `--self-check` as real processes over one local site,
// their CSV and the check's report sent to every kind of target a user may name.
class TestOutputTargets : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    QTemporaryDir m_runtime;
    TestHttpServer m_server;

    struct Outcome
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    Outcome run(const QStringList &arguments, const QString &standardOutput, const QStringList &wrapper,
                const QString &folder)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        if (!standardOutput.isEmpty())
            process.setStandardOutputFile(standardOutput);
        const QString program = TestEnvironment::buildPath(QStringLiteral("brambleworx"));
        if (wrapper.isEmpty())
            process.start(program, arguments);
        else
            process.start(wrapper.first(), wrapper.mid(1) + QStringList {program} + arguments);
        // The test's server answers from this event loop while the command runs.
        QSignalSpy finished(&process, &QProcess::finished);
        if (!process.waitForStarted() || !finished.wait(180000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Makes the target of one output in folder; fullFolder is where the full file
    // system is mounted while the command runs.
    static Output prepare(Target target, const QString &folder, const QString &name, const QString &fullFolder)
    {
        Output output;
        const QString path = QDir(folder).filePath(name);
        switch (target) {
        case Target::File:
        case Target::ReadOnlyFile:
            writeFile(path, previous);
            if (target == Target::ReadOnlyFile)
                ::chmod(QFile::encodeName(path).constData(), 0444);
            output = {path, path, nullptr};
            break;
        case Target::NewFile:
        case Target::StandardOutputFull: // the other output still comes out
            output = {path, path, nullptr};
            break;
        case Target::Link:
            writeFile(QDir(folder).filePath(u"linked-"_qs + name), previous);
            QFile::link(u"linked-"_qs + name, path);
            output = {path, QDir(folder).filePath(u"linked-"_qs + name), nullptr};
            break;
        case Target::Fifo:
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
            output = {path, {}, std::make_unique<FifoReader>(path)};
            break;
        case Target::Dash:
            output.named = u"-"_qs;
            break;
        case Target::DevStdout:
            output.named = u"/dev/stdout"_qs;
            break;
        case Target::Directory:
            QDir(folder).mkdir(name);
            output.named = path;
            break;
        case Target::FullFileSystem:
            output = {QDir(fullFolder).filePath(name), path, nullptr};
            break;
        case Target::DevFull:
            output.named = u"/dev/full"_qs;
            break;
        }
        return output;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Lists the title it is asked for; the self-check's made-up term finds nothing.
        m_server.setHandler(QStringLiteral("/search"), [](const TestHttpServer::Request &request) {
            const QString term = request.query.queryItemValue(u"q"_qs, QUrl::FullyDecoded).replace(u'+', u' ');
            TestHttpServer::Reply reply;
            reply.body = term == u"Cafe Notes"_qs
                ? QByteArray("<!DOCTYPE html><html><head><title>Packages</title></head><body><h1>Packages</h1>"
                             "<ul class=\"results\"><li><a href=\"/app/1\">Cafe Notes</a> 2.1</li></ul></body></html>")
                : QByteArray("<!DOCTYPE html><html><head><title>Packages</title></head><body><h1>Packages</h1>"
                             "<p>No results: nothing matched your query.</p></body></html>");
            return reply;
        });
        test::writeCatalogue({{1, u"Local"_qs, m_server.url(u"/"_qs).toString(), 1, {},
                               m_server.url(u"/search?q=NAKITA"_qs).toString()}});
    }

    void everyTarget_data()
    {
        QTest::addColumn<bool>("selfCheck");
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("reason"); // empty when the outputs are written
        const bool root = ::geteuid() == 0;
        const QList<std::tuple<const char *, Target, QString>> targets {
            {"regular file", Target::File, {}},
            {"new file", Target::NewFile, {}},
            {"symbolic link", Target::Link, {}},
            {"FIFO", Target::Fifo, {}},
            {"-", Target::Dash, {}},
            {"/dev/stdout", Target::DevStdout, {}},
            // Root may write any file, as a shell's redirection does.
            {"read-only file", Target::ReadOnlyFile, root ? QString() : u"Permission denied"_qs},
            {"directory", Target::Directory, u"Is a directory"_qs},
            {"full file system", Target::FullFileSystem, u"No space left on device"_qs},
            {"/dev/full", Target::DevFull, u"No space left on device"_qs},
            {"standard output to /dev/full", Target::StandardOutputFull, u"No space left on device"_qs},
        };
        for (const bool selfCheck : {false, true}) {
            for (const auto &[name, target, reason] : targets) {
                QTest::newRow(qPrintable((selfCheck ? u"self-check, "_qs : u"check, "_qs) + QLatin1String(name)))
                    << selfCheck << target << reason;
            }
        }
    }
    void everyTarget()
    {
        QFETCH(bool, selfCheck);
        QFETCH(Target, target);
        QFETCH(QString, reason);
        QStringList wrapper;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString fullFolder = folder.filePath(u"full"_qs);
        if (target == Target::FullFileSystem) {
            if (!mountNamespacesAllowed())
                QSKIP("A small file system of its own needs unshare -m (root, or a user namespace)");
            // In a mount namespace of its own, a 1 MB tmpfs holding yesterday's
            // files and a filler that takes the rest; afterwards the files are
            // copied out, and the names left there listed.
            QVERIFY(QDir(folder.path()).mkdir(u"full"_qs));
            const QString script = folder.filePath(u"full.sh"_qs);
            QVERIFY(writeFile(script, "full=\"$1\"; out=\"$2\"; shift 2\n"
                                      "mount -t tmpfs -o size=1m tmpfs \"$full\" || exit 97\n"
                                      "printf \"yesterday's file\\n\" > \"$full/out.csv\"\n"
                                      "printf \"yesterday's file\\n\" > \"$full/out.html\"\n"
                                      "dd if=/dev/zero of=\"$full/filler\" bs=4k 2>/dev/null\n"
                                      "\"$@\"; status=$?\n"
                                      "cp \"$full/out.csv\" \"$full/out.html\" \"$out/\"\n"
                                      "ls -A \"$full\" > \"$out/left\"\n"
                                      "exit $status\n"));
            wrapper = QStringList {u"unshare"_qs, u"-m"_qs, u"/bin/sh"_qs, script, fullFolder, folder.path()};
        }
        Output csv = prepare(target, folder.path(), u"out.csv"_qs, fullFolder);
        // "-" is no name for a report.
        Output report = selfCheck ? Output {} : prepare(target == Target::Dash ? Target::NewFile : target, folder.path(),
                                                        u"out.html"_qs, fullFolder);
        QStringList arguments = selfCheck ? QStringList {u"--self-check"_qs, u"--sites"_qs, u"1"_qs}
                                          : QStringList {u"--check"_qs, u"Cafe Notes"_qs, u"--sites"_qs, u"1"_qs};
        const bool toFullOutput = target == Target::StandardOutputFull;
        if (!csv.named.isEmpty() && !(toFullOutput && !selfCheck))
            arguments << u"--csv"_qs << csv.named;
        if (!report.named.isEmpty())
            arguments << u"--report"_qs << report.named;

        const Outcome outcome = run(arguments, toFullOutput ? u"/dev/full"_qs : QString(), wrapper, folder.path());
        const QString command = selfCheck ? u"--self-check"_qs : u"--check"_qs;
        const QByteArray csvHeader = selfCheck ? "SearchID,Site,Group," : "SearchID,Site,Verdict,";
        QVERIFY2(outcome.exitCode == (reason.isEmpty() ? 0 : 1), outcome.err.constData());

        if (!reason.isEmpty()) {
            // Each output that failed is named, with the system's reason.
            const QString failed = toFullOutput ? u"standard output"_qs : csv.named;
            QVERIFY2(outcome.err.contains(u"brambleworx %1: could not write %2: %3\n"_qs.arg(command, failed, reason).toUtf8()),
                     outcome.err.constData());
            if (!report.named.isEmpty() && !toFullOutput) {
                QVERIFY2(outcome.err.contains(
                             u"brambleworx %1: could not write %2: %3\n"_qs.arg(command, report.named, reason).toUtf8()),
                         outcome.err.constData());
            }
        }
        switch (target) {
        case Target::File:
        case Target::NewFile:
        case Target::Link:
        case Target::ReadOnlyFile:
        case Target::StandardOutputFull:
            for (const Output *output : {&csv, &report}) {
                if (output->holder.isEmpty() || (toFullOutput && output == &csv && !selfCheck))
                    continue;
                const QByteArray bytes = bytesOf(output->holder);
                QVERIFY2(reason.isEmpty() || toFullOutput ? bytes.startsWith(output == &csv ? csvHeader : "<!DOCTYPE html>")
                                                           : bytes == previous,
                         bytes.left(200).constData());
                QCOMPARE(typeBits(output->holder), mode_t(S_IFREG));
                if (target == Target::Link)
                    QCOMPARE(typeBits(output->named), mode_t(S_IFLNK));
            }
            break;
        case Target::Fifo:
            QVERIFY(csv.fifo->bytes().startsWith(csvHeader));
            QCOMPARE(typeBits(csv.named), mode_t(S_IFIFO));
            if (report.fifo) {
                QVERIFY(report.fifo->bytes().startsWith("<!DOCTYPE html>"));
                QCOMPARE(typeBits(report.named), mode_t(S_IFIFO));
            }
            break;
        case Target::Dash:
        case Target::DevStdout:
            // Standard output carries the files alone; the self-check's summary goes to standard error.
            QVERIFY2(outcome.out.startsWith(csvHeader), outcome.out.constData());
            QCOMPARE(outcome.out.contains("<!DOCTYPE html>"), target == Target::DevStdout && !selfCheck);
            if (selfCheck)
                QVERIFY2(outcome.err.contains("works: Local (1)"), outcome.err.constData());
            break;
        case Target::Directory:
            QCOMPARE(typeBits(csv.named), mode_t(S_IFDIR));
            QCOMPARE(QDir(csv.named).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            break;
        case Target::FullFileSystem:
            for (const Output *output : {&csv, &report}) {
                if (!output->holder.isEmpty())
                    QCOMPARE(bytesOf(output->holder), previous);
            }
            // Nothing written aside is left behind.
            QCOMPARE(bytesOf(folder.filePath(u"left"_qs)), QByteArray("filler\nout.csv\nout.html\n"));
            break;
        case Target::DevFull:
            QCOMPARE(typeBits(u"/dev/full"_qs), mode_t(S_IFCHR));
            break;
        }
        // Nothing written aside is left behind in the test's folder either.
        for (const QString &name : QDir(folder.path()).entryList(QDir::Hidden | QDir::Files | QDir::System))
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }
};

QTEST_MAIN(TestOutputTargets)
#include "tst_outputtargets.moc"
