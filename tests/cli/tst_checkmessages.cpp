#include "SearchFixture.h"

#include "results/ResultsExport.h"
#include "support/CsvReading.h"
#include "support/PseudoTerminal.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace bw;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;

namespace {

const QString title = QStringLiteral("Cafe Notes");
const QByteArray prefix = "brambleworx --check: ";
// A name that holds controls and what arg() takes for its places.
const QString controlsName = QStringLiteral("Gone\x1b[31m %1");
const QString controlsNameEscaped = QStringLiteral("Gone\\x1b[31m %1");

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A socket that takes syslog's records where glibc sends them, /dev/log, in a mount
// namespace of the program's own.
class Journal
{
public:
    explicit Journal(const QString &path)
        : m_socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_socket < 0 || name.size() >= qsizetype(sizeof address.sun_path))
            qFatal("no journal socket");
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            qFatal("no journal socket");
        m_arrivals = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
        QObject::connect(m_arrivals.get(), &QSocketNotifier::activated, m_arrivals.get(), [this] { gather(); });
    }
    ~Journal()
    {
        m_arrivals.reset();
        ::close(m_socket);
    }

    QList<QByteArray> records()
    {
        gather();
        return m_records;
    }

private:
    void gather()
    {
        char record[8192];
        ssize_t size = 0;
        while ((size = ::recv(m_socket, record, sizeof record, 0)) > 0)
            m_records << QByteArray(record, size);
    }

    int m_socket;
    std::unique_ptr<QSocketNotifier> m_arrivals;
    QList<QByteArray> m_records;
};

} // namespace

// What `brambleworx --check` says on standard error, and where the browser engine's
// messages go, over a catalogue whose sites cannot be reached: five on addresses
// where nothing listens, one asked over TLS at a server that speaks plain HTTP,
// which makes the engine log a failed handshake past Qt.
class TestCheckMessages : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    QTemporaryDir m_runtime;
    QTemporaryDir m_work;
    TestHttpServer m_plainHost {QHostAddress(QStringLiteral("127.0.0.6"))};
    QStringList m_names;

    struct Outcome
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // The check of every site with these arguments; standard error to a file, as
    // 2>err.txt sends it, or to the terminal; wrapper: a command that runs the
    // program, given as its last arguments.
    Outcome check(const QStringList &arguments, test::PseudoTerminal *terminal = nullptr,
                  const QStringList &wrapper = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_work.path());
        const QString errFile = m_work.filePath(QStringLiteral("err.txt"));
        if (terminal)
            terminal->becomeStandardErrorOf(process);
        else
            process.setStandardErrorFile(errFile);
        QStringList command {TestEnvironment::buildPath(QStringLiteral("brambleworx")), QStringLiteral("--check"),
                             title, QStringLiteral("--sites"), QStringLiteral("all")};
        command = wrapper + command + arguments;
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(command.takeFirst(), command);
        if (!process.waitForStarted() || !finished.wait(180000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        QFile err(errFile);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(),
                !terminal && err.open(QIODevice::ReadOnly) ? err.readAll() : QByteArray()};
    }

    // The line of each site, each naming it, and the title's summary.
    void verifyOwnLines(const QList<QByteArray> &lines, bool withSummary)
    {
        QCOMPARE(lines.size(), m_names.size() + (withSummary ? 1 : 0));
        for (const QByteArray &line : lines)
            QVERIFY2(line.startsWith(prefix), line.constData());
        for (const QString &name : std::as_const(m_names)) {
            const QByteArray said = prefix + name.toUtf8() + ": error (";
            QVERIFY2(std::count_if(lines.cbegin(), lines.cend(), [&](const QByteArray &line) { return line.startsWith(said); })
                         == 1,
                     said.constData());
        }
        const QByteArray summary = prefix + u"\u201cCafe Notes\u201d: Listed 0, Not listed 0, Blocked 0, Error 6"_qs.toUtf8();
        QCOMPARE(lines.contains(summary), withSummary);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid() && m_work.isValid());
        m_plainHost.setPage(QStringLiteral("/search"), "<html><body>Plain</body></html>");
        const quint16 port = closedPort();
        QList<test::TestSite> sites;
        for (int host = 1; host <= 5; ++host) {
            const QString name = host == 5 ? controlsName : QStringLiteral("Unreachable %1").arg(host);
            m_names << (host == 5 ? controlsNameEscaped : name);
            sites.append({host, name, QStringLiteral("http://127.0.0.%1/").arg(host), 1, {},
                          QStringLiteral("http://127.0.0.%1:%2/search?q=NAKITA").arg(host).arg(port)});
        }
        m_names << QStringLiteral("Plain HTTP asked over TLS");
        sites.append({6, m_names.constLast(), QStringLiteral("https://127.0.0.6/"), 1, {},
                      QStringLiteral("https://127.0.0.6:%1/search?q=NAKITA").arg(m_plainHost.port())});
        test::writeCatalogue(sites);
    }

    // 2>err.txt holds the check's own lines: one for each site that ended in error,
    // naming it, and the title's summary; the browser engine's start-up
    // diagnostics, the error pages' console messages and its log of the failed
    // handshake only with --verbose; with --quiet only the errors.
    void standardErrorHoldsTheChecksOwnLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("engine");
        QTest::newRow("by default") << QStringList {} << true << false;
        QTest::newRow("verbose") << QStringList {QStringLiteral("--verbose")} << true << true;
        QTest::newRow("quiet") << QStringList {QStringLiteral("--quiet")} << false << false;
    }
    void standardErrorHoldsTheChecksOwnLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, summary);
        QFETCH(bool, engine);
        const QString csvFile = m_work.filePath(QStringLiteral("out.csv"));
        const Outcome outcome = check(arguments + QStringList {QStringLiteral("--csv"), csvFile});
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(outcome.out, QByteArray());
        QFile csv(csvFile);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(linesOf(csv.readAll()).size(), 1 + m_names.size());

        QList<QByteArray> lines = linesOf(outcome.err);
        if (engine) {
            QVERIFY2(outcome.err.contains("handshake failed"), outcome.err.constData());
            QVERIFY2(outcome.err.contains("\nqt.webenginecontext: "), outcome.err.constData());
            lines.removeIf([](const QByteArray &line) { return !line.startsWith(prefix); });
        }
        verifyOwnLines(lines, summary);
    }

    // Standard output into a pipe carries exactly the CSV, whole and nothing else,
    // while the progress line goes to the terminal on standard error, updated in
    // place and taken away at the end.
    void aPipeGetsExactlyTheCsvAndTheTerminalTheProgress()
    {
        test::PseudoTerminal terminal;
        // A shard of one: the CSV then carries the Term column that the import's strict reader takes.
        const Outcome outcome = check({QStringLiteral("--shard"), QStringLiteral("1/1")}, &terminal);
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(outcome.out.startsWith(results::resultsCsvColumns.join(QLatin1Char(',')).toUtf8() + "\r\n"));
        results::ResultsCsvReader reader;
        QCOMPARE(test::readBytes(reader, outcome.out), std::nullopt);
        const std::optional<QList<results::RunRecord>> runs = test::replayedRuns(reader, {outcome.out});
        QVERIFY(runs && runs->size() == 1);
        QCOMPARE(runs->constFirst().results.size(), m_names.size());
        QCOMPARE(outcome.out.count("\r\n"), 1 + m_names.size());

        const QByteArray said = terminal.written();
        QVERIFY2(said.startsWith(u"\r\u201cCafe Notes\u201d: 0 of 6 sites\x1b[K"_qs.toUtf8()), said.constData());
        QVERIFY2(QRegularExpression(u"\r\u201cCafe Notes\u201d: 5 of 6 sites, about \\d+ (s|min) left\x1b\\[K"_qs)
                     .match(QString::fromUtf8(said))
                     .hasMatch(),
                 said.constData());
        // Each line of the check's own takes the progress line's place, and the
        // progress line is taken away at the end.
        QVERIFY2(said.contains("\r\x1b[K" + prefix + u"\u201cCafe Notes\u201d: Listed 0, Not listed 0, Blocked 0, "
                                                     u"Error 6\n"_qs.toUtf8()),
                 said.constData());
        QVERIFY2(said.endsWith("\r\x1b[K"), said.right(200).constData());
    }

    // Out of standard error, the engine's messages go to the journal, each under
    // its category, one record a line, escaped.
    void theEnginesMessagesGoToTheJournal()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()
            || QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            QSKIP("A /dev/log of its own needs unshare -m (root, or a user namespace)");
        Journal journal(m_runtime.filePath(QStringLiteral("log")));
        // In a mount namespace of its own, /dev is a folder of links to the real
        // devices, and /dev/log the test's socket.
        const QString script = m_runtime.filePath(QStringLiteral("own-journal.sh"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("runtime=\"$1\"; shift\n"
                   "mkdir -p \"$runtime/dev\" && mount --rbind /dev \"$runtime/dev\" || exit 9\n"
                   "mount -t tmpfs tmpfs /dev || exit 9\n"
                   "for entry in \"$runtime\"/dev/* \"$runtime\"/dev/.??*; do\n"
                   "    [ -e \"$entry\" ] || [ -L \"$entry\" ] && ln -s \"$entry\" \"/dev/${entry##*/}\"\n"
                   "done\n"
                   "ln -s \"$runtime/log\" /dev/log && exec \"$@\"\n");
        file.close();
        const Outcome outcome = check({}, nullptr,
                                      {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("/bin/sh"), script,
                                       m_runtime.path()});
        QCOMPARE(outcome.exitCode, 1);
        verifyOwnLines(linesOf(outcome.err), true);

        QList<QByteArray> records;
        QTRY_VERIFY((records = journal.records()).size() > 3);
        static const QRegularExpression record(u"^<(\\d+)>.* brambleworx\\[\\d+\\]: ([a-z.]+): (.*)$"_qs);
        QStringList categories;
        for (const QByteArray &bytes : std::as_const(records)) {
            const QRegularExpressionMatch match = record.match(QString::fromUtf8(bytes));
            QVERIFY2(match.hasMatch(), bytes.constData());
            // The user facility.
            QCOMPARE(match.captured(1).toInt() / 8, 1);
            QVERIFY2(std::none_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x20; }),
                     bytes.toPercentEncoding(" <>[]:").constData());
            categories << match.captured(2);
        }
        QVERIFY2(categories.contains(u"qt.webenginecontext"_qs), qPrintable(categories.join(u' ')));
        QVERIFY2(categories.contains(u"js"_qs), qPrintable(categories.join(u' ')));
    }
};

QTEST_MAIN(TestCheckMessages)
#include "tst_checkmessages.moc"
