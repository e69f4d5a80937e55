/*
 * Runs the built brambleworx program with --check as a child process and checks its exit code,
 * standard output, standard error, CSV file and stored run. initTestCase serves two canned verdict
 * pages from m_server and writes a three-site catalogue whose third site points at a closed port.
 * It also ticks sites 1 and 2 in the settings, and every test shares this setup, m_env and the two
 * temporary folders. check() points XDG_RUNTIME_DIR at m_runtime, so lock files the tests hold are
 * the ones the program sees, and it lets a test act on the process while it runs.
 */
#include "SearchFixture.h"

#include "search/ResultsStore.h"
#include "settings/SettingsTable.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace bw;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

// The title holds a non-ASCII letter and a space, and the stored run is expected to give it back
// unchanged.
const QString term = QStringLiteral("Café Notes");

QByteArray verdictPage(const QString &name)
{
    QFile file(TestEnvironment::sourcePath(QStringLiteral("tests/search/verdict-pages/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("No verdict page %s", qPrintable(name));
    return file.readAll();
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe closes when it goes out of scope, leaving
    // that port with no listener.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// `brambleworx --check` as a child process on the test's catalogue, settings and
// runtime folder, over sites served by the test.
class TestCheckCommand : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    QTemporaryDir m_runtime;
    QTemporaryDir m_workingFolder;
    TestHttpServer m_server;

    // Runs the check to its end while the test's server keeps answering.
    struct Outcome
    {
        // -1 stays when the process did not start, crashed or was killed.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Outcome check(const QStringList &arguments, const std::function<void(QProcess &)> &whileRunning = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // it needs no display of its own choosing
        process.setProcessEnvironment(environment);
        // A working folder of its own lets aDashForTheFileIsStandardOutput see whether a file
        // named - was created.
        process.setWorkingDirectory(m_workingFolder.path());
        process.setProgram(TestEnvironment::buildPath(QStringLiteral("brambleworx")));
        process.setArguments(arguments);
        // The spy is attached before start, so a quick finish is still caught.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start();
        if (!process.waitForStarted())
            return {};
        // whileRunning runs after start and before the wait, so it can watch and steer a process
        // that is still alive.
        if (whileRunning)
            whileRunning(process);
        // finished may already have fired while whileRunning spun the event loop; otherwise the
        // wait allows 180 s before killing the process.
        if (finished.isEmpty() && !finished.wait(180000)) {
            process.kill();
            process.waitForFinished();
        }
        // Both outputs are read only after the end, from what QProcess has buffered.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        m_server.setPage(QStringLiteral("/listing/search"), verdictPage(QStringLiteral("repository-list.html")));
        m_server.setPage(QStringLiteral("/empty/search"), verdictPage(QStringLiteral("no-results-nothing-found.html")));
        const QString unreachable = QStringLiteral("http://127.0.0.1:%1/search?q=NAKITA").arg(closedPort());
        // The second site carries its query as separate text beside a bare search address, and a
        // later test expects it to be searched by POST. The third site aims at the closed port.
        test::writeCatalogue({
            {1, QStringLiteral("Site listing"), m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/listing/search?q=NAKITA")).toString()},
            {2, QStringLiteral("Site empty"), m_server.url(QStringLiteral("/")).toString(), 0,
             QStringLiteral("q=NAKITA"), m_server.url(QStringLiteral("/empty/search")).toString()},
            {3, QStringLiteral("Site gone"), QStringLiteral("http://127.0.0.1/"), 1, {}, unreachable},
        });
        // The window's ticks: the two reachable sites.
        settings::save(settings::setting::lstvSelected, QStringList {QStringLiteral("1"), QStringLiteral("2")});
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no title") << QStringList {QStringLiteral("--check")};
        QTest::newRow("blank title") << QStringList {QStringLiteral("--check"), QStringLiteral("  ")};
        QTest::newRow("unknown sites word")
            << QStringList {QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("some")};
        QTest::newRow("csv without file") << QStringList {QStringLiteral("--check"), term, QStringLiteral("--csv")};
        QTest::newRow("unknown option") << QStringList {QStringLiteral("--check"), term, QStringLiteral("--all")};
        QTest::newRow("no such site")
            << QStringList {QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("1,99")};
    }
    void badArguments()
    {
        QFETCH(QStringList, arguments);
        const Outcome outcome = check(arguments);
        // Bad arguments exit with 2 and print nothing on standard output.
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY(outcome.out.isEmpty());
        // The reason, then the usage; or what the catalogue lacks.
        const QList<QByteArray> lines = outcome.err.trimmed().split('\n');
        // Accepted: either a reason line followed by a usage line, or the single message for the
        // missing SearchID 99.
        QVERIFY2((lines.size() == 2 && lines.at(0).startsWith("brambleworx: ")
                  && lines.at(1).startsWith("usage: brambleworx "))
                     || outcome.err == "brambleworx --check: no site has the SearchID 99\n",
                 outcome.err.constData());
    }

    void checkedSitesGoToStandardOutputWhileTheWindowRuns()
    {
        // The window's own lock does not hold a check back.
        QLockFile window(m_runtime.filePath(QStringLiteral("brambleworx.lock")));
        // tryLock(0) takes the lock at once or fails, so the check below runs while this lock is
        // held.
        QVERIFY(window.tryLock(0));

        // checked selects the sites ticked in initTestCase, 1 and 2.
        const Outcome outcome = check({QStringLiteral("--check"), term, QStringLiteral("--sites"),
                                       QStringLiteral("checked")});
        QCOMPARE(outcome.exitCode, 0);
        const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
        // One header line plus one line for each site.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).trimmed(), QByteArray("SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked"));
        QVERIFY2(lines.at(1).startsWith("1,Site listing,listed,"), lines.at(1).constData());
        QVERIFY2(lines.at(2).startsWith("2,Site empty,not listed,0,200,"), lines.at(2).constData());
        // The empty site is searched by posted form, as in the window.
        QCOMPARE(m_server.requestsFor(QStringLiteral("/empty/search")).last().method, QByteArray("POST"));

        // The run is recorded in the results file of the test's environment.
        search::ResultsStore store(m_env.path(search::resultsFileName));
        const std::optional<search::RunRecord> run = store.lastRun();
        QVERIFY(run);
        QCOMPARE(run->term, term);
        QCOMPARE(run->results.size(), 2);
    }

    void aDashForTheFileIsStandardOutput()
    {
        const Outcome outcome = check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("1"),
                                       QStringLiteral("--csv"), QStringLiteral("-")});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.out.contains("\n1,Site listing,listed,"), outcome.out.constData());
        // - means standard output, so no file of that name appears in the working folder.
        QVERIFY(!QFile::exists(m_workingFolder.filePath(QStringLiteral("-"))));
    }

    void aSiteInErrorGivesStatusOneAndTheFileHoldsTheRun()
    {
        const QString csv = m_env.path(QStringLiteral("check.csv"));
        const Outcome outcome =
            check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("3,1"),
                   QStringLiteral("--csv"), csv});
        // Site 3 cannot be reached, so the exit code is 1; with a CSV file given, nothing goes to
        // standard output.
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(outcome.out.isEmpty());
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        // Rows come in SearchID order even though the sites were given as 3,1.
        QVERIFY(lines.at(1).startsWith("1,Site listing,listed,"));
        QVERIFY(lines.at(2).startsWith("3,Site gone,error,"));
    }

    void aSecondCheckWaitsForTheFirst()
    {
        // Holding the check lock stands for a check that is already running.
        auto running = std::make_unique<QLockFile>(m_runtime.filePath(QStringLiteral("brambleworx-check.lock")));
        QVERIFY(running->tryLock(0));
        const Outcome outcome =
            check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("1")},
                  [this, &running](QProcess &process) {
                      // The server's request log keeps earlier tests' loads, so only the count
                      // from here on matters.
                      const qsizetype loadsBefore = m_server.requestsFor(QStringLiteral("/listing/search")).size();
                      QByteArray said;
                      // readAllStandardError drains the buffer, so the text is gathered in said
                      // until waiting appears.
                      QTRY_VERIFY_WITH_TIMEOUT((said += process.readAllStandardError()).contains("waiting"), 30000);
                      QCOMPARE(process.state(), QProcess::Running);
                      // No request reached the listing page while the check was waiting.
                      QCOMPARE(m_server.requestsFor(QStringLiteral("/listing/search")).size(), loadsBefore);
                      // Destroying the QLockFile releases the lock and lets the waiting check go
                      // on to exit code 0.
                      running.reset();
                  });
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(outcome.out.contains("1,Site listing,listed,"));
    }
};

QTEST_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
