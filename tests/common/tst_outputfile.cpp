/*
 * Checks planOutput, which decides how a named output is written, and writeOutput, which writes
 * the bytes and returns an error text that is empty on success. planOutput can choose standard
 * output, Way::Aside with the resolved path for regular or not-yet-existing files, Way::InPlace
 * for special files, or Way::Refused with an errno. The plan rows run against FakeFiles, an
 * in-memory file system reached through a PathLookup of two callbacks: the type of a path, with or
 * without following links, and a link's target. The write rows build real files, links, a folder
 * and a read-only file in a temporary folder before each row. After writing they check which bytes
 * landed where, that file types and permissions stayed, and that no stray names were left. The
 * remaining tests point standard output at a pipe, at /dev/full or at a file opened for appending,
 * using StandardOutputTo.
 */
#include "common/OutputFile.h"
#include "support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bw;
using bw::test::FifoReader;
using bw::test::typeBits;

// Registering the enum lets OutputPlan::Way be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(bw::OutputPlan::Way)

namespace {

// A made-up file system: each path's own type and a link's target; followed
// gives what the kernel says of a path with its links followed, where that is
// not what following the links by hand finds (the links of /proc/self/fd).
struct FakeFiles
{
    // Maps each path to its own type and, for a link, the target text; the target is empty for
    // anything else.
    QHash<QString, std::pair<PathType, QString>> entries;
    QHash<QString, PathType> followed;

    // The two lambdas capture this, so the FakeFiles must outlive every call made through the
    // returned lookup.
    PathLookup lookup() const
    {
        return {[this](const QString &path, bool followLink) {
                    // This override applies only when links are followed; asked without following,
                    // the path is still looked up in entries.
                    if (followLink && followed.contains(path))
                        return followed.value(path);
                    QString at = path;
                    // Hops run from 0 to mostLinksFollowed inclusive, so a chain of exactly
                    // mostLinksFollowed links still reaches its end. One more link leaves the loop
                    // still standing on a link.
                    for (int hops = 0; hops <= mostLinksFollowed; ++hops) {
                        // Any path not listed is Missing, which is how a dangling link's target or
                        // a missing file appears.
                        const auto entry = entries.value(at, {PathType::Missing, {}});
                        // Without following, a link reports its own type, SymbolicLink.
                        if (!followLink || entry.first != PathType::SymbolicLink)
                            return entry.first;
                        // A relative target replaces the last path part and nothing is normalised,
                        // so "/x/l2" pointing at "../w/l" becomes "/x/../w/l". A name with no
                        // slash, such as "s", becomes the target text itself.
                        at = entry.second.startsWith(QLatin1Char('/'))
                            ? entry.second
                            : at.left(at.lastIndexOf(QLatin1Char('/')) + 1) + entry.second;
                    }
                    return PathType::Missing; // links that go round: stat fails
                },
                [this](const QString &link) { return entries.value(link).second; }};
    }
};

using Entries = QList<std::tuple<QString, PathType, QString>>;

// QHash::insert replaces, so if a path is listed twice the later tuple wins.
FakeFiles filesOf(const Entries &entries)
{
    FakeFiles files;
    for (const auto &[path, type, target] : entries)
        files.entries.insert(path, {type, target});
    return files;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A marker instead of empty bytes, so an unreadable file can never match an expected empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A failed QVERIFY or QCOMPARE here returns only from this helper, but the failure is still
    // recorded for the running test.
    QCOMPARE(file.write(bytes), bytes.size());
}

// Points standard output somewhere else for as long as it lives.
class StandardOutputTo
{
public:
    // The original descriptor 1 is duplicated before dup2 overwrites it, so the destructor can put
    // it back.
    explicit StandardOutputTo(int descriptor)
        : m_saved(::dup(STDOUT_FILENO))
    {
        // Flushing first sends anything already buffered in stdout to the old target, not into the
        // redirected one.
        std::fflush(stdout);
        ::dup2(descriptor, STDOUT_FILENO);
    }
    // Only the saved copy is closed here; the descriptor passed in stays open and its owner closes
    // it.
    ~StandardOutputTo()
    {
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

// The write rows tell success from failure by whether the holder holds these bytes or fresh.
const QByteArray previous = "yesterday's file\n";
const QByteArray fresh = "SearchID,Site\r\n1,One\r\n";

} // namespace

class TestOutputFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString at(const QString &name) const { return m_folder.filePath(name); }

    // The folder holds only these names: nothing written aside is left behind.
    void onlyThese(const QStringList &names) const
    {
        QStringList found = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        found.sort();
        QStringList wanted = names;
        wanted.sort();
        QCOMPARE(found, wanted);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The temporary folder is shared by every test of the class, so it is emptied before each
        // one; chmod 0700 first lets the read-only entries and folders be removed.
        for (const QString &name : QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
            const QString path = at(name);
            ::chmod(QFile::encodeName(path).constData(), 0700);
            // A folder needs removeRecursively; any other entry, links included, is removed by
            // name.
            if (typeBits(path) == S_IFDIR)
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

    void plan_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<OutputPlan::Way>("way");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        // The kernel follows a link of /proc/self/fd to the pipe it stands for.
        QTest::addColumn<bool>("kernelSeesSpecial");
        using W = OutputPlan::Way;
        // Builds a link tuple: the link's path, SymbolicLink and its target text.
        const auto link = [](const QString &path, const QString &target) {
            return std::tuple {path, PathType::SymbolicLink, target};
        };
        const std::tuple regular {u"/w/a.csv"_qs, PathType::Regular, QString()};
        const std::tuple fifo {u"/w/fifo"_qs, PathType::Special, QString()};
        const std::tuple folder {u"/w"_qs, PathType::Directory, QString()};

        // "-" stands for standard output and carries no path.
        QTest::newRow("dash") << u"-"_qs << Entries {} << W::StandardOutput << QString() << 0 << false;
        QTest::newRow("/dev/stdout") << u"/dev/stdout"_qs << Entries {link(u"/dev/stdout"_qs, u"/proc/self/fd/1"_qs)}
                                     << W::StandardOutput << QString() << 0 << false;
        QTest::newRow("/proc/self/fd/1") << u"/proc/self/fd/1"_qs << Entries {} << W::StandardOutput << QString() << 0 << false;
        // A link whose target is /dev/stdout also counts as standard output, so the name is
        // recognised after resolving.
        QTest::newRow("link to /dev/stdout") << u"/w/out"_qs << Entries {link(u"/w/out"_qs, u"/dev/stdout"_qs)}
                                             << W::StandardOutput << QString() << 0 << false;
        QTest::newRow("regular file") << u"/w/a.csv"_qs << Entries {regular} << W::Aside << u"/w/a.csv"_qs << 0 << false;
        // A file that does not exist yet, in a folder that does, is still written aside under its
        // own name.
        QTest::newRow("missing file") << u"/w/new.csv"_qs << Entries {folder} << W::Aside << u"/w/new.csv"_qs << 0 << false;
        QTest::newRow("relative name") << u"a.csv"_qs << Entries {} << W::Aside << u"a.csv"_qs << 0 << false;
        // The plan's path is the resolved target, so the write lands in a.csv and the link itself
        // stays a link.
        QTest::newRow("link to a file") << u"/w/l"_qs << Entries {regular, link(u"/w/l"_qs, u"a.csv"_qs)} << W::Aside
                                        << u"/w/a.csv"_qs << 0 << false;
        QTest::newRow("relative link of a relative name")
            << u"sub/l"_qs << Entries {{u"sub/a.csv"_qs, PathType::Regular, {}}, link(u"sub/l"_qs, u"a.csv"_qs)}
            << W::Aside << u"sub/a.csv"_qs << 0 << false;
        // The second link is keyed "/x/../w/l" because FakeFiles joins relative targets without
        // collapsing "..".
        QTest::newRow("chain of links") << u"/x/l2"_qs
                                        << Entries {regular, link(u"/x/l2"_qs, u"../w/l"_qs), link(u"/x/../w/l"_qs, u"/w/a.csv"_qs)}
                                        << W::Aside << u"/w/a.csv"_qs << 0 << false;
        // A dangling link plans a write to its target, which creates the file there.
        QTest::newRow("link to nothing yet") << u"/w/d"_qs << Entries {link(u"/w/d"_qs, u"/y/new.csv"_qs)} << W::Aside
                                             << u"/y/new.csv"_qs << 0 << false;
        QTest::newRow("FIFO") << u"/w/fifo"_qs << Entries {fifo} << W::InPlace << u"/w/fifo"_qs << 0 << false;
        // Special files keep the name as given, the link here, rather than its target.
        QTest::newRow("link to a FIFO") << u"/w/lf"_qs << Entries {fifo, link(u"/w/lf"_qs, u"fifo"_qs)} << W::InPlace
                                        << u"/w/lf"_qs << 0 << false;
        QTest::newRow("device") << u"/dev/null"_qs << Entries {{u"/dev/null"_qs, PathType::Special, {}}} << W::InPlace
                                << u"/dev/null"_qs << 0 << false;
        // "pipe:[4011]" resolves to nothing by hand, so only the kernel's answer, set through
        // followed, makes this InPlace.
        QTest::newRow("descriptor of a pipe") << u"/dev/fd/63"_qs
                                              << Entries {link(u"/dev/fd/63"_qs, u"pipe:[4011]"_qs)} << W::InPlace
                                              << u"/dev/fd/63"_qs << 0 << true;
        // A refused plan carries an errno and an empty path.
        QTest::newRow("directory") << u"/w"_qs << Entries {folder} << W::Refused << QString() << EISDIR << false;
        QTest::newRow("link to a directory") << u"/v"_qs << Entries {folder, link(u"/v"_qs, u"/w"_qs)} << W::Refused
                                             << QString() << EISDIR << false;
        QTest::newRow("link to itself") << u"/w/s"_qs << Entries {link(u"/w/s"_qs, u"s"_qs)} << W::Refused << QString()
                                        << ELOOP << false;
        QTest::newRow("links in a ring") << u"/w/a"_qs << Entries {link(u"/w/a"_qs, u"b"_qs), link(u"/w/b"_qs, u"a"_qs)}
                                         << W::Refused << QString() << ELOOP << false;
        // Builds /w/1 → a.csv and /w/n → n-1 for n up to mostLinksFollowed; with a limit of 3 that
        // is /w/3 → 2 → 1 → a.csv.
        Entries longest {regular};
        for (int n = 1; n <= mostLinksFollowed; ++n)
            longest << link(u"/w/%1"_qs.arg(n), n == 1 ? u"a.csv"_qs : u"%1"_qs.arg(n - 1));
        QTest::newRow("as many links as the kernel follows") << u"/w/%1"_qs.arg(mostLinksFollowed) << longest << W::Aside
                                                             << u"/w/a.csv"_qs << 0 << false;
        Entries tooMany = longest;
        tooMany << link(u"/w/%1"_qs.arg(mostLinksFollowed + 1), u"%1"_qs.arg(mostLinksFollowed));
        // One link past the kernel's limit must be refused with ELOOP, not be treated as a missing
        // file.
        QTest::newRow("one link more") << u"/w/%1"_qs.arg(mostLinksFollowed + 1) << tooMany << W::Refused << QString()
                                       << ELOOP << false;
    }
    void plan()
    {
        QFETCH(QString, named);
        QFETCH(Entries, entries);
        QFETCH(OutputPlan::Way, way);
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(bool, kernelSeesSpecial);
        FakeFiles files = filesOf(entries);
        // Only the named path is given the kernel's view, and only for the pipe descriptor row.
        if (kernelSeesSpecial)
            files.followed.insert(named, PathType::Special);
        // files stays alive until after this call, which keeps the lookup's captured pointer
        // valid.
        const OutputPlan plan = planOutput(named, files.lookup());
        QCOMPARE(plan.way, way);
        QCOMPARE(plan.path, path);
        QCOMPARE(plan.error, error);
    }

    // Real files: what is written, what stays, and the reason of each failure.
    void write_data()
    {
        QTest::addColumn<QString>("target");     // the name given, in the test's folder
        QTest::addColumn<QString>("reason");     // "" when the write succeeds
        QTest::addColumn<QString>("holder");     // the regular file that receives the bytes, or keeps its own
        QTest::addColumn<QStringList>("after");  // every name in the folder afterwards
        QTest::newRow("file") << u"a.csv"_qs << QString() << u"a.csv"_qs << QStringList {u"a.csv"_qs};
        QTest::newRow("new file") << u"new.csv"_qs << QString() << u"new.csv"_qs << QStringList {u"a.csv"_qs, u"new.csv"_qs};
        QTest::newRow("link") << u"link"_qs << QString() << u"a.csv"_qs << QStringList {u"a.csv"_qs, u"link"_qs};
        QTest::newRow("link to nothing yet") << u"dangling"_qs << QString() << u"made.csv"_qs
                                             << QStringList {u"a.csv"_qs, u"dangling"_qs, u"made.csv"_qs};
        // Root is not stopped by 0444, so for root the write succeeds and the file receives the
        // bytes.
        QTest::newRow("read-only file") << u"read-only.csv"_qs << (::geteuid() == 0 ? QString() : u"Permission denied"_qs)
                                        << u"read-only.csv"_qs << QStringList {u"a.csv"_qs, u"read-only.csv"_qs};
        QTest::newRow("directory") << u"folder"_qs << u"Is a directory"_qs << u"a.csv"_qs
                                   << QStringList {u"a.csv"_qs, u"folder"_qs};
        // ring and ring2 point at each other; the write fails and a.csv keeps its old bytes.
        QTest::newRow("links in a ring") << u"ring"_qs << u"Too many levels of symbolic links"_qs << u"a.csv"_qs
                                         << QStringList {u"a.csv"_qs, u"ring"_qs, u"ring2"_qs};
        // With the folder missing nothing is created, so only a.csv remains.
        QTest::newRow("no such folder") << u"none/new.csv"_qs << u"No such file or directory"_qs << u"a.csv"_qs
                                        << QStringList {u"a.csv"_qs};
    }
    void write()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QFETCH(QString, holder);
        QFETCH(QStringList, after);
        writeFile(at(u"a.csv"_qs), previous);
        // 0640 differs from the usual default mode, so a replacement file that dropped the old
        // permissions would be caught below.
        QCOMPARE(::chmod(QFile::encodeName(at(u"a.csv"_qs)).constData(), 0640), 0);
        QVERIFY(QFile::link(u"a.csv"_qs, at(u"link"_qs)));
        QVERIFY(QFile::link(u"made.csv"_qs, at(u"dangling"_qs)));
        QVERIFY(QFile::link(u"ring2"_qs, at(u"ring"_qs)));
        QVERIFY(QFile::link(u"ring"_qs, at(u"ring2"_qs)));
        QVERIFY(QDir(m_folder.path()).mkdir(u"folder"_qs));
        writeFile(at(u"read-only.csv"_qs), previous);
        QCOMPARE(::chmod(QFile::encodeName(at(u"read-only.csv"_qs)).constData(), 0444), 0);
        // Only the names this row speaks of stay.
        for (const QString &name : {u"link"_qs, u"dangling"_qs, u"ring"_qs, u"ring2"_qs, u"folder"_qs, u"read-only.csv"_qs}) {
            // Names absent from the row's list are deleted before the write, so that the final
            // onlyThese check expects exactly that list.
            if (!after.contains(name))
                QVERIFY(name == u"folder"_qs ? QDir(at(name)).removeRecursively() : QFile::remove(at(name)));
        }
        const QString named = at(target);

        QCOMPARE(writeOutput(named, fresh), reason);
        // A failed write must leave the old bytes; a successful one must leave exactly the new
        // ones.
        QCOMPARE(bytesOf(at(holder)), reason.isEmpty() ? fresh : previous);
        // The holder must still be a regular file afterwards.
        QCOMPARE(typeBits(at(holder)), mode_t(S_IFREG));
        for (const QString &name : {u"link"_qs, u"dangling"_qs, u"ring"_qs})
            QVERIFY(!after.contains(name) || typeBits(at(name)) == S_IFLNK);
        // A file replaced keeps its permissions.
        for (const auto &[name, mode] : {std::pair {u"a.csv"_qs, 0640}, std::pair {u"read-only.csv"_qs, 0444}}) {
            // stat follows links, but both names checked here are regular files.
            struct stat facts {};
            if (after.contains(name)) {
                QCOMPARE(::stat(QFile::encodeName(at(name)).constData(), &facts), 0);
                QCOMPARE(facts.st_mode & 0777, mode_t(mode));
            }
        }
        // A write that goes through another name must not leave that name, or any other, behind in
        // the folder.
        onlyThese(after);
    }

    // A FIFO and a device take the bytes where they are and stay what they are.
    void specialFilesAreWrittenInPlace()
    {
        const QString fifo = at(u"fifo"_qs);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(u"fifo"_qs, at(u"to-fifo"_qs)));
        for (const QString &named : {fifo, at(u"to-fifo"_qs)}) {
            // A new reader is set up for each name before writing, since opening a FIFO for
            // writing needs a reader at the other end.
            FifoReader reader(fifo);
            QCOMPARE(writeOutput(named, fresh), QString());
            QCOMPARE(reader.bytes(), fresh);
        }
        // The FIFO stays a FIFO and the link to it stays a link, showing the bytes went through in
        // place.
        QCOMPARE(typeBits(fifo), mode_t(S_IFIFO));
        QCOMPARE(typeBits(at(u"to-fifo"_qs)), mode_t(S_IFLNK));

        QCOMPARE(writeOutput(u"/dev/null"_qs, fresh), QString());
        QCOMPARE(typeBits(u"/dev/null"_qs), mode_t(S_IFCHR));
        // /dev/full fails every write with ENOSPC, and its system message comes back as the error
        // text.
        QCOMPARE(writeOutput(u"/dev/full"_qs, fresh), u"No space left on device"_qs);
        QCOMPARE(typeBits(u"/dev/full"_qs), mode_t(S_IFCHR));
        // Writing to special files created nothing in the folder.
        onlyThese({u"fifo"_qs, u"to-fifo"_qs});
    }

    // Standard output by each of its names, to a pipe and to a full device.
    void standardOutput_data()
    {
        QTest::addColumn<QString>("named");
        for (const char *name : {"-", "/dev/stdout", "/proc/self/fd/1"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void standardOutput()
    {
        QFETCH(QString, named);
        int pipe[2];
        // A failed read returns -1, which the std::max below turns into an empty array, so the
        // comparison fails cleanly.
        QCOMPARE(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
        {
            // The block ends the redirect, restoring descriptor 1, before the pipe is read.
            StandardOutputTo redirect(pipe[1]);
            QCOMPARE(writeOutput(named, fresh), QString());
        }
        ::close(pipe[1]);
        // 256 bytes is far more than the 22 bytes of fresh.
        char buffer[256];
        const ssize_t length = ::read(pipe[0], buffer, sizeof buffer);
        ::close(pipe[0]);
        QCOMPARE(QByteArray(buffer, int(std::max<ssize_t>(length, 0))), fresh);

        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        QVERIFY(full >= 0);
        QString why;
        {
            StandardOutputTo redirect(full);
            // The error text is kept and checked only after standard output is restored.
            why = writeOutput(named, fresh);
        }
        ::close(full);
        QCOMPARE(why, u"No space left on device"_qs);
    }

    // Standard output sent to a file with ">>" keeps what the file held.
    void standardOutputAppendsWhereTheShellSaidSo()
    {
        const QString log = at(u"log.csv"_qs);
        writeFile(log, previous);
        // dup2 shares this open file description, including O_APPEND, so the write through
        // /dev/stdout has to add to the file rather than truncate it.
        const int file = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        QVERIFY(file >= 0);
        QString why;
        {
            StandardOutputTo redirect(file);
            why = writeOutput(u"/dev/stdout"_qs, fresh);
        }
        ::close(file);
        QCOMPARE(why, QString());
        // The old content must stay in front of the new.
        QCOMPARE(bytesOf(log), previous + fresh);
    }

};

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
