/*
 * Runs the brambleworx program's --check and --import-csv modes as a child process and judges
 * their exit status, standard output, standard error and the results.db they leave. initTestCase
 * starts local HTTP servers on several loopback addresses and writes a catalogue of numbered sites
 * that point at them. The servers serve saved verdict pages, stall, answer 401 or 429, or wait
 * before answering. Each slot runs check() with its arguments, then reads the stored runs through
 * catalogue::Connection or results::ResultsStore. All slots share one environment and one
 * results.db, so each counts runs against a count it takes first, and undoes any setting or site
 * file it adds.
 */
#include "SearchFixture.h"

#include "catalogue/Connection.h"
#include "catalogue/MySites.h"
#include "common/AppError.h"
#include "common/OutputFile.h"
#include "results/ResultsExport.h"
#include "results/ResultsStore.h"
#include "settings/SettingsTable.h"
#include "support/CsvReading.h"
#include "support/PseudoTerminal.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <csignal>

using namespace bw;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

// The title most checks search for; its é shows how a title is encoded, as in the posted body
// q=Caf%C3%A9+Notes checked for the user's own sites.
const QString term = QStringLiteral("Café Notes");
// A site's name and a title that would retitle, clear and turn around a terminal;
// the name also holds what arg() takes for its places.
const QString nameWithControls = QStringLiteral("Evil\x1b]0;owned\x07 %1 %2 \u202e");
// A title with screen-control sequences, used to show that the terminal output escapes them while
// the CSV keeps them exact.
const QString titleWithControls = QStringLiteral("Caf\u00e9\x1b[2J\x1b[H Notes");
// nameWithControls as the terminal is expected to show it: each control spelled out as a backslash
// escape, while %1 and %2 stay as written.
const QString nameEscaped = QStringLiteral("Evil\\x1b]0;owned\\x07 %1 %2 \\u202e");
// titleWithControls as the terminal is expected to show it, each control spelled out the same way.
const QString titleEscaped = QStringLiteral("Caf\u00e9\\x1b[2J\\x1b[H Notes");
// A name a spreadsheet would take for a formula, that CSV must quote, with controls.
const QString formulaName = QStringLiteral("=Sum, \"best\"\x1b[31m \u202e");

// Nothing in the bytes can steer a terminal: no C0 control but the line break, no
// DEL, no C1 control, no bidirectional control; but for the progress line's own
// return to the start of the line and clearing of its rest.
bool steersNoTerminal(QByteArray bytes)
{
    // The parameter is a copy because replace() changes it. Removing the erase-to-end sequence and
    // turning each carriage return into a line break lets the progress line's two allowed controls
    // pass, while any other escape character still fails.
    const QString text = QString::fromUtf8(bytes.replace("\x1b[K", "").replace('\r', '\n'));
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        // Flags C0 controls other than the line break, DEL and C1 (0x7f–0x9f), the Arabic letter
        // mark, the left-to-right and right-to-left marks, the embeddings and overrides
        // (U+202A–U+202E) and the isolates (U+2066–U+2069).
        return (u < 0x20 && u != u'\n') || (u >= 0x7f && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f
            || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
    });
}

// Reads a saved page from the source tree. A missing page aborts the whole test binary through
// qFatal, because every server handler below serves these pages.
QByteArray verdictPage(const QString &name)
{
    QFile file(TestEnvironment::sourcePath(QStringLiteral("tests/search/verdict-pages/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("No verdict page %s", qPrintable(name));
    return file.readAll();
}

// A search result page for the title in q, listing it: the titles of a check of
// several titles each find themselves.
TestHttpServer::Reply listingFor(const TestHttpServer::Request &request)
{
    // QUrlQuery leaves '+' as it is, so it is turned into a space by hand. For example,
    // q=Pixel+Ledger gives "Pixel Ledger", and the slug becomes "pixel-ledger".
    const QString title = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' '));
    const QString slug = title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    TestHttpServer::Reply reply;
    // The saved listing page names cafe-notes and a highlighted Café Notes. Putting the requested
    // title in both places makes any title find itself on a host served by listingFor. The title
    // is HTML-escaped so that & or < stay text.
    reply.body = QString::fromUtf8(verdictPage(QStringLiteral("repository-list.html")))
                     .replace(QStringLiteral("cafe-notes"), slug)
                     .replace(QStringLiteral("<em>Café</em> <em>Notes</em>"), title.toHtmlEscaped())
                     .toUtf8();
    return reply;
}

// The requests a server received, by arrival.
QList<TestHttpServer::Request> sortedByArrival(QList<TestHttpServer::Request> requests)
{
    // Sorting by receivedMs lets the spacing checks compare requests that are neighbours in time.
    std::sort(requests.begin(), requests.end(), [](const TestHttpServer::Request &a, const TestHttpServer::Request &b) {
        return a.receivedMs < b.receivedMs;
    });
    return requests;
}

// The CSV's lines without the header, split into fields (no field of these holds a comma).
QList<QStringList> csvRows(const QByteArray &csv)
{
    QList<QStringList> rows;
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    for (qsizetype at = 1; at < lines.size(); ++at)
        rows << QString::fromUtf8(lines.at(at).trimmed()).split(QLatin1Char(','));
    return rows;
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Listening on port 0 takes a free port. The probe stops listening when it goes out of scope
    // on return, so a connection to that port is refused.
    QTcpServer probe;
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
    // Given to the child as XDG_RUNTIME_DIR. The window's lock and the check's lock live here, so
    // a slot can hold either of them itself.
    QTemporaryDir m_runtime;
    // The child's working folder, where relative paths and a file named "-" would land.
    QTemporaryDir m_workingFolder;
    // Serves most sites' paths on 127.0.0.1. The two slow sites share it, which makes it one host
    // for the spacing checks.
    TestHttpServer m_server;
    // Hosts of their own to the browser engine: loopback addresses besides 127.0.0.1.
    TestHttpServer m_waitingHost {QHostAddress(QStringLiteral("127.0.0.2"))};
    // Three hosts whose /search lists whatever title it is asked for.
    TestHttpServer m_otherHosts[3] {TestHttpServer {QHostAddress(QStringLiteral("127.0.0.3"))},
                                    TestHttpServer {QHostAddress(QStringLiteral("127.0.0.4"))},
                                    TestHttpServer {QHostAddress(QStringLiteral("127.0.0.5"))}};
    // Lists or finds nothing at /search depending on m_titlesListed; /never stalls.
    TestHttpServer m_titlesHost {QHostAddress(QStringLiteral("127.0.0.6"))};
    // The handler reads this on each request, so a slot can change the verdicts between two checks
    // without restarting the server.
    bool m_titlesListed = true;

    // Runs the check to its end while the test's server keeps answering.
    struct Outcome
    {
        // Stays -1 when the program could not start, or ended by crash or kill.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // wrapper: a command that runs the program, given as its last arguments;
    // terminal: its standard error, instead of a pipe.
    Outcome check(const QStringList &arguments, const std::function<void(QProcess &)> &whileRunning = {},
                  const QStringList &wrapper = {}, test::PseudoTerminal *terminal = nullptr)
    {
        // The child gets the test's environment with XDG_RUNTIME_DIR pointed at m_runtime, so
        // every lock file it takes is one the slot can see and hold.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // it needs no display of its own choosing
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_workingFolder.path());
        process.setProgram(TestEnvironment::buildPath(QStringLiteral("brambleworx")));
        process.setArguments(arguments);
        if (!wrapper.isEmpty()) {
            // The wrapper's first word becomes the program, and the real program follows the
            // wrapper's other words. For example, {unshare, -m, /bin/sh, script, folder} runs:
            // unshare -m /bin/sh script folder …/brambleworx --check ….
            process.setArguments(wrapper.mid(1) + QStringList {process.program()} + arguments);
            process.setProgram(wrapper.first());
        }
        // Must happen before start() so the child inherits the pseudo-terminal as its standard
        // error.
        if (terminal)
            terminal->becomeStandardErrorOf(process);
        // The spy is made before start() so an early finish is still caught. whileRunning may
        // already have seen the finish, which is why the wait is skipped when the spy holds a
        // signal.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start();
        // A program that will not start yields the default Outcome: status -1 and no output.
        if (!process.waitForStarted())
            return {};
        if (whileRunning)
            whileRunning(process);
        // A check gets at most 180 s. After that it is killed and reaped, so the outcome is read
        // from an ended process and comes out as -1.
        if (finished.isEmpty() && !finished.wait(180000)) {
            process.kill();
            process.waitForFinished();
        }
        // A crash or kill gives -1 instead of an exit code. The output is read only after the end,
        // so it holds everything the child wrote.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // The verdicts results.db holds for its last run, by SearchID, read as another program would.
    QMap<qint64, QString> lastRunVerdicts(bool *finished = nullptr) const
    try {
        // Opens results.db directly instead of through ResultsStore, so the slot can poll it while
        // the child may still be writing.
        catalogue::Connection file(m_env.path(results::resultsFileName), QString());
        catalogue::Statement run =
            file.prepare(QStringLiteral("SELECT RunID, Finished IS NOT NULL FROM runs ORDER BY RunID DESC LIMIT 1"));
        // No runs yet gives an empty map, and *finished is left alone.
        if (!run.next())
            return {};
        if (finished)
            *finished = run.integer(1) != 0;
        catalogue::Statement rows = file.prepare(QStringLiteral("SELECT SearchID, Verdict FROM results WHERE RunID = ?"));
        rows.bind(1, run.integer(0));
        QMap<qint64, QString> verdicts;
        while (rows.next())
            verdicts.insert(rows.integer(0), rows.text(1));
        return verdicts;
    } catch (const AppError &) {
        return {}; // not made yet
    }

    // Has no catch, so callers first check that results.db exists wherever it may not have been
    // made yet.
    qint64 runCount() const
    {
        catalogue::Connection file(m_env.path(results::resultsFileName), QString());
        catalogue::Statement runs = file.prepare(QStringLiteral("SELECT COUNT(*) FROM runs"));
        runs.next();
        return runs.integer(0);
    }

private Q_SLOTS:
    // Every handler and the catalogue are set up once here. The slots then choose sites by
    // SearchID with --sites.
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Fixed pages give fixed verdicts: the repository list for listed, the nothing-found page
        // for not listed.
        m_server.setPage(QStringLiteral("/listing/search"), verdictPage(QStringLiteral("repository-list.html")));
        m_server.setPage(QStringLiteral("/empty/search"), verdictPage(QStringLiteral("no-results-nothing-found.html")));
        // The C++ literal holds backslash escapes, and the page's JavaScript turns them into
        // control characters before writing them to the console. The verbose test checks that the
        // program escapes them again.
        m_server.setPage(QStringLiteral("/console/search"),
                         verdictPage(QStringLiteral("no-results-nothing-found.html"))
                             .replace("</body>", "<script>console.error('\\x1b]0;owned\\x07 \\u202e error');"
                                                 "console.warn('\\x1b[2J warning');</script></body>"));
        // A 401 with a Basic challenge, which the check cannot answer.
        m_server.setHandler(QStringLiteral("/members/search"), [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.status = 401;
            reply.body = verdictPage(QStringLiteral("sign-in.html"));
            reply.headers = {{"WWW-Authenticate", "Basic realm=\"Members\""}};
            return reply;
        });
        // Never sends a reply, for the time-out and kill tests.
        m_server.setHandler(QStringLiteral("/never/search"), [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.stall = true;
            return reply;
        });
        // Two sites on one slow host, one host that asks to wait, three others.
        TestHttpServer::Reply slow;
        // The 1.5 s delay keeps a request to this host in flight long enough that a second one
        // sent before the answer would show in the arrival times.
        slow.body = verdictPage(QStringLiteral("repository-list.html"));
        slow.delayMs = 1500;
        m_server.setHandler(QStringLiteral("/slow/search"), [slow](const TestHttpServer::Request &) { return slow; });
        // Every request gets 429 with Retry-After: 3, so the check must hold back from this host
        // for 3 s.
        m_waitingHost.setHandler(QStringLiteral("/search"), [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.status = 429;
            reply.body = "<html><head><title>Too many requests</title></head><body>Slow down.</body></html>";
            reply.headers = {{"Retry-After", "3"}};
            return reply;
        });
        for (TestHttpServer &host : m_otherHosts)
            host.setHandler(QStringLiteral("/search"), listingFor);
        // Captures this so each request sees the current m_titlesListed.
        m_titlesHost.setHandler(QStringLiteral("/search"), [this](const TestHttpServer::Request &request) {
            if (m_titlesListed)
                return listingFor(request);
            TestHttpServer::Reply reply;
            reply.body = verdictPage(QStringLiteral("no-results-nothing-found.html"));
            return reply;
        });
        m_titlesHost.setHandler(QStringLiteral("/never"), [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.stall = true;
            return reply;
        });
        const QString root = m_server.url(QStringLiteral("/")).toString();
        // Sites 11 and 12 share m_server, and 21 and 22 share the waiting host. The n query
        // parameter keeps their addresses apart.
        QList<TestSite> sites {
            {11, QStringLiteral("Slow one"), root, 1, {}, m_server.url(QStringLiteral("/slow/search?n=1&q=NAKITA")).toString()},
            {12, QStringLiteral("Slow two"), root, 1, {}, m_server.url(QStringLiteral("/slow/search?n=2&q=NAKITA")).toString()},
            {21, QStringLiteral("Waiting one"), root, 1, {}, m_waitingHost.url(QStringLiteral("/search?n=1&q=NAKITA")).toString()},
            {22, QStringLiteral("Waiting two"), root, 1, {}, m_waitingHost.url(QStringLiteral("/search?n=2&q=NAKITA")).toString()},
            {41, QStringLiteral("Titles"), root, 1, {}, m_titlesHost.url(QStringLiteral("/search?q=NAKITA")).toString()},
            {42, QStringLiteral("Never answers"), root, 1, {}, m_titlesHost.url(QStringLiteral("/never?q=NAKITA")).toString()},
        };
        // Sites 31, 32 and 33, one on each of the other hosts.
        for (int host = 0; host < 3; ++host) {
            sites.append({31 + host, QStringLiteral("Other %1").arg(host + 1), root, 1, {},
                          m_otherHosts[host].url(QStringLiteral("/search?q=NAKITA")).toString()});
        }
        // Shared by sites 3 and 10; both come out as error.
        const QString unreachable = QStringLiteral("http://127.0.0.1:%1/search?q=NAKITA").arg(closedPort());
        // IDs 1 to 10 cover the page kinds above, and the host sites follow. Site 2 is the only
        // one with 0 in the fourth field and post data, and it is seen searched by POST. Sites 6,
        // 9 and 10 carry the hostile names.
        test::writeCatalogue(QList<TestSite> {
            {1, QStringLiteral("Site listing"), m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/listing/search?q=NAKITA")).toString()},
            {2, QStringLiteral("Site empty"), m_server.url(QStringLiteral("/")).toString(), 0,
             QStringLiteral("q=NAKITA"), m_server.url(QStringLiteral("/empty/search")).toString()},
            {3, QStringLiteral("Site gone"), QStringLiteral("http://127.0.0.1/"), 1, {}, unreachable},
            {4, QStringLiteral("Site listing too"), m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/listing/search?again=1&q=NAKITA")).toString()},
            {5, QStringLiteral("Site never answers"), m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/never/search?q=NAKITA")).toString()},
            {6, nameWithControls, m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/listing/search?controls=1&q=NAKITA")).toString()},
            {7, QStringLiteral("Site that writes to its console"), m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/console/search?q=NAKITA")).toString()},
            {8, QStringLiteral("Site signs in"), m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/members/search?q=NAKITA")).toString()},
            {9, formulaName, m_server.url(QStringLiteral("/")).toString(), 1, {},
             m_server.url(QStringLiteral("/listing/search?formula=1&q=NAKITA")).toString()},
            {10, nameWithControls + QStringLiteral(" gone"), QStringLiteral("http://127.0.0.1/"), 1, {}, unreachable},
        } + sites);
        // The window's ticks: the two reachable sites.
        settings::save(settings::setting::lstvSelected, QStringList {QStringLiteral("1"), QStringLiteral("2")});
    }

    // Each row is a misuse that must end with status 2 and nothing on standard output.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no title") << QStringList {QStringLiteral("--check")};
        QTest::newRow("blank title") << QStringList {QStringLiteral("--check"), QStringLiteral("  ")};
        QTest::newRow("unknown sites word")
            << QStringList {QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("some")};
        QTest::newRow("csv without file") << QStringList {QStringLiteral("--check"), term, QStringLiteral("--csv")};
        QTest::newRow("unknown option") << QStringList {QStringLiteral("--check"), term, QStringLiteral("--all")};
        // SearchID 99 is in no catalogue entry. It gets a one-line message instead of the usage.
        QTest::newRow("no such site")
            << QStringList {QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("1,99")};
    }
    void badArguments()
    {
        QFETCH(QStringList, arguments);
        const Outcome outcome = check(arguments);
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY(outcome.out.isEmpty());
        // The reason, then the usage; or what the catalogue lacks.
        const QList<QByteArray> lines = outcome.err.trimmed().split('\n');
        // Either the reason and a usage line, exactly two lines, or the single catalogue message.
        QVERIFY2((lines.size() == 2 && lines.at(0).startsWith("brambleworx: ")
                  && lines.at(1).startsWith("usage: brambleworx "))
                     || outcome.err == "brambleworx --check: no site has the SearchID 99\n",
                 outcome.err.constData());
    }

    void checkedSitesGoToStandardOutputWhileTheWindowRuns()
    {
        // The window's own lock does not hold a check back.
        QLockFile window(m_runtime.filePath(QStringLiteral("brambleworx.lock")));
        // tryLock(0) takes the lock without waiting. The QLockFile holds it until the slot
        // returns.
        QVERIFY(window.tryLock(0));

        // "checked" takes the sites saved in lstvSelected by initTestCase, which are 1 and 2.
        const Outcome outcome = check({QStringLiteral("--check"), term, QStringLiteral("--sites"),
                                       QStringLiteral("checked")});
        QCOMPARE(outcome.exitCode, 0);
        const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
        // The header and two rows.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).trimmed(), QByteArray("SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence"));
        QVERIFY2(lines.at(1).startsWith("1,Site listing,listed,"), lines.at(1).constData());
        // Matches 0 and HttpStatus 200 for the nothing-found page.
        QVERIFY2(lines.at(2).startsWith("2,Site empty,not listed,0,200,"), lines.at(2).constData());
        // The empty site is searched by posted form, as in the window.
        QCOMPARE(m_server.requestsFor(QStringLiteral("/empty/search")).last().method, QByteArray("POST"));

        // The run is stored with its title and both results, just as the CSV showed.
        results::ResultsStore store(m_env.path(results::resultsFileName));
        const std::optional<results::RunRecord> run = store.lastRun();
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
        // "-" must not create a file by that name in the working folder.
        QVERIFY(!QFile::exists(m_workingFolder.filePath(QStringLiteral("-"))));
    }

    void aSiteInErrorGivesStatusOneAndTheFileHoldsTheRun()
    {
        const QString csv = m_env.path(QStringLiteral("check.csv"));
        const Outcome outcome =
            check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("3,1"),
                   QStringLiteral("--csv"), csv});
        // Status 1 because site 3 is in error. With --csv naming a file, standard output stays
        // empty.
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(outcome.out.isEmpty());
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        // The rows come in SearchID order (1, then 3), not in the order given to --sites.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(1).startsWith("1,Site listing,listed,"));
        QVERIFY(lines.at(2).startsWith("3,Site gone,error,"));
    }

    // The window's tab calls a sign-in wall blocked; so does the check, which has nobody to ask.
    void aSignInWallIsBlockedWithItsStatus()
    {
        const Outcome outcome = check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("8")});
        // Both 0 and 3 are accepted. The titles test shows 3 as the status a changed verdict
        // gives.
        QVERIFY2(outcome.exitCode == 0 || outcome.exitCode == 3, outcome.err.constData());
        const QList<QStringList> rows = csvRows(outcome.out);
        QCOMPARE(rows.size(), 1);
        // The ID, the name, the verdict blocked, 0 matches and the 401 status.
        QCOMPARE(rows[0].mid(0, 5), QStringList({QStringLiteral("8"), QStringLiteral("Site signs in"), QStringLiteral("blocked"),
                                                 QStringLiteral("0"), QStringLiteral("401")}));
        // Only the path is compared, because the host and port belong to the test server.
        QCOMPARE(QUrl(rows[0][5]).path(), QStringLiteral("/members/search"));
    }

    // Searched and judged as the maker's sites are, by address and by posted form.
    void theUsersOwnSitesAreCheckedWithMine()
    {
        catalogue::MySite listing;
        listing.name = QStringLiteral("My listing");
        listing.searchUrl = m_server.url(QStringLiteral("/")).toString();
        listing.actionUrl = m_server.url(QStringLiteral("/listing/search?mine=1&q=NAKITA")).toString();
        // A copy of listing, turned into a form search with its own post data.
        catalogue::MySite empty = listing;
        empty.name = QStringLiteral("My empty");
        empty.searchType = catalogue::searchByForm;
        empty.actionUrl = m_server.url(QStringLiteral("/empty/search")).toString();
        empty.postData = QStringLiteral("q=NAKITA&mine=1");
        // add() returns the IDs the check then prints as SearchID.
        const qint64 listingId = catalogue::MySitesStore::add(listing);
        const qint64 emptyId = catalogue::MySitesStore::add(empty);
        // Clearing makes last() below this check's own request.
        m_server.clearRequests();

        const Outcome outcome =
            check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("mine")});
        // Removed before any QCOMPARE can return early, so the user's sites never reach later
        // slots.
        QFile::remove(catalogue::MySitesStore::path());
        QCOMPARE(outcome.exitCode, 0);
        const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(1).startsWith(QByteArray::number(listingId) + ",My listing,listed,"), lines.at(1).constData());
        QVERIFY2(lines.at(2).startsWith(QByteArray::number(emptyId) + ",My empty,not listed,0,200,"),
                 lines.at(2).constData());
        // The saved post data keeps mine=1, and the title arrives form-encoded as q: é as %C3%A9
        // and the space as +.
        QCOMPARE(m_server.requestsFor(QStringLiteral("/empty/search")).last().body, QByteArray("q=Caf%C3%A9+Notes&mine=1"));
    }

    void aSecondCheckWaitsForTheFirst()
    {
        // Held the way a running check would hold it. The unique_ptr lets the lambda release it
        // while the child waits.
        auto running = std::make_unique<QLockFile>(m_runtime.filePath(QStringLiteral("brambleworx-check.lock")));
        QVERIFY(running->tryLock(0));
        const Outcome outcome =
            check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("1")},
                  [this, &running](QProcess &process) {
                      // Requests made before the child's start, so any load made while it waits
                      // would show.
                      const qsizetype loadsBefore = m_server.requestsFor(QStringLiteral("/listing/search")).size();
                      QByteArray said;
                      // Each read drains the pipe, so the text is gathered with += until "waiting"
                      // appears, for up to 30 s.
                      QTRY_VERIFY_WITH_TIMEOUT((said += process.readAllStandardError()).contains("waiting"), 30000);
                      QCOMPARE(process.state(), QProcess::Running);
                      // No page was loaded while the lock was held.
                      QCOMPARE(m_server.requestsFor(QStringLiteral("/listing/search")).size(), loadsBefore);
                      // Releasing the lock lets the waiting child go on and finish.
                      running.reset();
                  });
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(outcome.out.contains("1,Site listing,listed,"));
    }

    // Two titles over two sites on one slow host, two on a host that answers 429
    // with Retry-After: 3, and three others, four pages at once.
    void eachHostIsAskedOnceAtATimeASecondApartAndLeftAloneWhenItAsks()
    {
        // Clears every host this slot counts, so only its own requests remain.
        for (TestHttpServer *server : {&m_server, &m_waitingHost, &m_otherHosts[0], &m_otherHosts[1], &m_otherHosts[2]})
            server->clearRequests();
        // Seven sites and two titles give 14 rows. With more than one title, the CSV gains a Term
        // column.
        const Outcome outcome = check({QStringLiteral("--check"), QStringLiteral("Pixel Ledger"), QStringLiteral("--title"),
                                       QStringLiteral("Tiny Timer"), QStringLiteral("--sites"),
                                       QStringLiteral("11,12,21,22,31,32,33")});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.out.startsWith("SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence,"
                                        "Term\r\n"),
                 outcome.out.constData());
        const QList<QStringList> rows = csvRows(outcome.out);
        QCOMPARE(rows.size(), 14);
        QCOMPARE(rows.at(0).constLast(), QStringLiteral("Pixel Ledger"));
        // Rows come title by title in the order given: the first row is Pixel Ledger, the last is
        // Tiny Timer.
        QCOMPARE(rows.at(13).constLast(), QStringLiteral("Tiny Timer"));

        // Never two at once to a host, nor less than a second apart (less the way
        // to the server on a busy machine).
        for (TestHttpServer *server : {&m_server, &m_waitingHost, &m_otherHosts[0]}) {
            // Checks the slow host, the waiting host and one of the others.
            const QList<TestHttpServer::Request> asked = sortedByArrival(server->requests());
            QVERIFY(asked.size() >= 2);
            for (qsizetype at = 1; at < asked.size(); ++at) {
                const TestHttpServer::Request &before = asked.at(at - 1);
                // 900 ms allows 100 ms of slack on the one-second spacing.
                QVERIFY2(asked.at(at).receivedMs - before.receivedMs >= 900,
                         qPrintable(QStringLiteral("%1 %2 and %3 %4 %5 ms apart")
                                        .arg(QString::fromLatin1(before.method), before.path,
                                             QString::fromLatin1(asked.at(at).method), asked.at(at).path)
                                        .arg(asked.at(at).receivedMs - before.receivedMs)));
                // Each request arrived only after the one before it was answered, so there is
                // never more than one at a time per host.
                QVERIFY2(before.answeredMs > 0 && asked.at(at).receivedMs >= before.answeredMs,
                         qPrintable(QStringLiteral("asked %1 while %2 was answered at %3")
                                        .arg(asked.at(at).path)
                                        .arg(before.path)
                                        .arg(before.answeredMs)));
            }
        }

        // The host that asked to wait: asked once more for how long, with HEAD,
        // then left alone for its 3 s while the others went on.
        const QList<TestHttpServer::Request> waiting = sortedByArrival(m_waitingHost.requests());
        // The site's GET comes first, then the HEAD that asks how long to wait.
        QCOMPARE(waiting.first().method, QByteArray("GET"));
        QVERIFY(waiting.size() >= 2);
        QCOMPARE(waiting.at(1).method, QByteArray("HEAD"));
        for (qsizetype at = 1; at < waiting.size(); ++at) {
            if (waiting.at(at).method != "HEAD")
                continue;
            // After each HEAD, nothing may reach the host for 3 s, less 50 ms of slack.
            const qint64 askedToWait = waiting.at(at).receivedMs;
            for (qsizetype later = at + 1; later < waiting.size(); ++later)
                QVERIFY(waiting.at(later).receivedMs >= askedToWait + 2950);
        }
        // The waiting window starts at the first HEAD. At least one other host must be asked
        // inside it, which shows the hold covered only this host.
        const qint64 holdFrom = waiting.at(1).receivedMs;
        const auto askedMeanwhile = [holdFrom](const TestHttpServer &server) {
            const QList<TestHttpServer::Request> asked = server.requests();
            return std::any_of(asked.cbegin(), asked.cend(), [holdFrom](const TestHttpServer::Request &request) {
                return request.receivedMs > holdFrom && request.receivedMs < holdFrom + 3000;
            });
        };
        QVERIFY(askedMeanwhile(m_server) || askedMeanwhile(m_otherHosts[0]) || askedMeanwhile(m_otherHosts[1])
                || askedMeanwhile(m_otherHosts[2]));
        for (const QStringList &row : rows) {
            // Site 21 records the 429 it got. Site 22 is never fetched and is blocked, with a
            // reason naming the time to wait until.
            if (row.at(0) == QLatin1String("21"))
                QCOMPARE(row.at(4), QStringLiteral("429"));
            if (row.at(0) == QLatin1String("22")) {
                QCOMPARE(row.at(2), QStringLiteral("blocked"));
                QVERIFY2(row.at(8).startsWith(QStringLiteral("host asked to wait until ")), qPrintable(row.join(u',')));
            }
        }
    }

    void aPageThatNeverAnswersIsATimeOutAtTheSetTime()
    {
        // The setting is in seconds, so this gives a 2 s page time-out.
        settings::saveText(settings::setting::PageTimeout, QStringLiteral("2"));
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome =
            check({QStringLiteral("--check"), QStringLiteral("Quiet Clock"), QStringLiteral("--sites"), QStringLiteral("42")});
        const qint64 took = clock.elapsed();
        // Cleared before any check can fail, so later slots get the default again.
        settings::saveText(settings::setting::PageTimeout, QString());
        QVERIFY2(outcome.exitCode == 1, (outcome.out + outcome.err).constData());
        const QList<QStringList> rows = csvRows(outcome.out);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(2), QStringLiteral("error"));
        // The Reason column, field 8, says time-out.
        QCOMPARE(rows.first().at(8), QStringLiteral("time-out"));
        // The set 2 s, not the 30 s a page gets without the setting.
        QVERIFY2(took < 20000, qPrintable(QString::number(took)));
    }

    // Each title of the file is a run; the status says when a verdict changed.
    void titlesFromAFileAreARunEachAndAChangeEndsWithThree()
    {
        const QString titles = m_workingFolder.filePath(QStringLiteral("titles.txt"));
        QFile file(titles);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comment lines, a blank line, a CRLF, spaces around a title and a repeat of Grain Mill.
        // These leave three titles: Cafe Notes, Grain Mill and Harbor Map.
        file.write("# my products\n\nCafe Notes\nGrain Mill\r\n  Harbor Map  \n# Old Title\nGrain Mill\n");
        file.close();
        const QStringList arguments {QStringLiteral("--check"), QStringLiteral("--titles"), titles, QStringLiteral("--sites"),
                                     QStringLiteral("41")};
        const qint64 runsBefore = runCount();
        m_titlesListed = true;
        const Outcome first = check(arguments);
        QCOMPARE(first.exitCode, 0);
        // One run per title.
        QCOMPARE(runCount(), runsBefore + 3);
        QList<QStringList> rows = csvRows(first.out);
        QCOMPARE(rows.size(), 3);
        QStringList terms;
        for (const QStringList &row : std::as_const(rows)) {
            QCOMPARE(row.at(2), QStringLiteral("listed"));
            terms << row.constLast();
        }
        QCOMPARE(terms, (QStringList {QStringLiteral("Cafe Notes"), QStringLiteral("Grain Mill"), QStringLiteral("Harbor Map")}));

        // The same verdicts again, so nothing changed and the status is 0. That makes six runs.
        QCOMPARE(check(arguments).exitCode, 0);

        // The titles host now finds nothing, so every title's verdict changes.
        m_titlesListed = false;
        const QString report = m_workingFolder.filePath(QStringLiteral("report.html"));
        // The file's three titles plus Unseen Title make four runs. --changes limits the CSV to
        // changed sites, and --report writes the HTML page.
        const Outcome changed = check(arguments + QStringList {QStringLiteral("--changes"), QStringLiteral("--title"),
                                                               QStringLiteral("Unseen Title"), QStringLiteral("--report"),
                                                               report});
        QCOMPARE(changed.exitCode, 3);
        // The report opens with a row for each title and charts each one's runs.
        QFile page(report);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        for (const char *title : {"Unseen Title", "Cafe Notes", "Grain Mill", "Harbor Map"})
            QVERIFY2(html.contains(QLatin1String(title)), title);
        // One chart per title, four in all.
        QCOMPARE(html.count(QStringLiteral("<svg")), 4);
        rows = csvRows(changed.out);
        // Only the sites that changed: the first run of a title changes nothing.
        QCOMPARE(rows.size(), 3);
        for (const QStringList &row : std::as_const(rows))
            QCOMPARE(row.at(2), QStringLiteral("not listed"));
        // 3 + 3 + 4 runs.
        QCOMPARE(runCount(), runsBefore + 10);
    }

    // A check killed midway keeps every verdict it gave, in a whole file; a run
    // cut before its first verdict is passed over by the next run's comparison.
    void aKilledCheckKeepsItsVerdicts()
    {
        // Builds a whileRunning that polls for up to 60 s and then sends SIGKILL, so the child
        // gets no chance to close its run or file.
        const auto killWhen = [](const std::function<bool()> &ready) {
            return [ready](QProcess &process) {
                QTRY_VERIFY_WITH_TIMEOUT(ready(), 60000);
                ::kill(pid_t(process.processId()), SIGKILL);
            };
        };
        // A first use may find no results.db yet.
        const qint64 runsBefore = QFileInfo::exists(m_env.path(results::resultsFileName)) ? runCount() : 0;
        // Site 5 never answers, so the run sits with three verdicts stored until the kill.
        const Outcome judged = check({QStringLiteral("--check"), term, QStringLiteral("--sites"),
                                      QStringLiteral("1,2,4,5")},
                                     killWhen([this] { return lastRunVerdicts().size() == 3; }));
        // A killed child ends with a crash status, which check() turns into -1.
        QCOMPARE(judged.exitCode, -1);
        bool finished = true;
        const QMap<qint64, QString> kept = lastRunVerdicts(&finished);
        QCOMPARE(kept, (QMap<qint64, QString> {{1, QStringLiteral("listed")},
                                               {2, QStringLiteral("not listed")},
                                               {4, QStringLiteral("listed")}}));
        // Finished stays NULL for the cut run.
        QVERIFY(!finished);
        {
            catalogue::Connection file(m_env.path(results::resultsFileName), QString());
            // SQLite's integrity_check answers "ok" for a file whose writes were whole.
            catalogue::Statement integrity = file.prepare(QStringLiteral("PRAGMA integrity_check"));
            QVERIFY(integrity.next());
            QCOMPARE(integrity.text(0), QStringLiteral("ok"));
        }
        // Assumes RunIDs follow the run count, so the cut run is the next one after runsBefore.
        const qint64 cutRun = runsBefore + 1;

        // Killed once its run is begun, before the site that never answers is judged.
        const Outcome empty = check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("5")},
                                    killWhen([this, cutRun] { return runCount() == cutRun + 1; }));
        QCOMPARE(empty.exitCode, -1);
        // The newest run holds no verdicts.
        QVERIFY(lastRunVerdicts().isEmpty());

        const Outcome whole = check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("1")});
        QCOMPARE(whole.exitCode, 0);
        results::ResultsStore store(m_env.path(results::resultsFileName));
        const std::optional<results::RunRecord> last = store.lastRun();
        QVERIFY(last && last->finished.isValid());
        const std::optional<results::RunRecord> previous = store.previousRun(*last);
        QVERIFY(previous);
        // previousRun skips the run with no verdicts and gives the cut run that kept three.
        QCOMPARE(previous->runId, cutRun);
    }

    // results.db on a file system with no room left: the CSV still comes out, and
    // the check says the verdicts were not stored and ends with status 1.
    void aCheckThatCannotStoreItsVerdictsSaysSo()
    {
        // Skipped where unshare cannot make a mount namespace.
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()
            || QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            QSKIP("A small file system of its own needs unshare -m (root, or a user namespace)");
        // In a mount namespace of its own, the program folder becomes a full tmpfs
        // that holds only the catalogue.
        const QString script = m_runtime.filePath(QStringLiteral("full-folder.sh"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script copies the catalogue aside and mounts a 1 MiB tmpfs over the program folder.
        // It puts the catalogue back and fills the rest with dd, whose error on a full disk is
        // hidden. Then it execs the program. Any failed setup step exits 9, which fails the status
        // check below.
        file.write("home=\"$1\"; shift\n"
                   "cp \"$home/cSearch.vqd\" \"$home.catalogue\" || exit 9\n"
                   "mount -t tmpfs -o size=1m tmpfs \"$home\" || exit 9\n"
                   "mv \"$home.catalogue\" \"$home/cSearch.vqd\" || exit 9\n"
                   "dd if=/dev/zero of=\"$home/filler\" bs=4k 2>/dev/null\n"
                   "exec \"$@\"\n");
        file.close();
        // The wrapper gives: unshare -m /bin/sh script folder brambleworx … The script takes the
        // folder as $1, and after the shift, "$@" is the program and its arguments.
        const Outcome outcome =
            check({QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("1")}, {},
                  {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("/bin/sh"), script,
                   m_env.programFolder()});
        // Status 1 because storing failed, yet the CSV still reaches standard output.
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.out.contains("1,Site listing,listed,"), outcome.out.constData());
        QVERIFY2(outcome.err.contains("brambleworx --check: the verdicts could not be stored in "), outcome.err.constData());
    }

    // Three machines each check a third of the sites; their files merged on one
    // give one run with every site once.
    // Shards of a check of two titles take every site once, and their files
    // imported give the runs one check of all the sites gives.
    void shardsCoverEverySiteOnceAndMergeIntoTheRunsOfOneCheck()
    {
        const QString second = QStringLiteral("Pixel Ledger");
        // Two titles over four sites, eight verdicts in all.
        const QStringList checkOfAll {QStringLiteral("--check"), term, QStringLiteral("--title"), second,
                                      QStringLiteral("--sites"), QStringLiteral("2,31,32,33")};
        // Keyed by title and SearchID, so a pair given by two shards is caught.
        QMap<std::pair<QString, qint64>, QByteArray> lines;
        QStringList files;
        for (const int shard : {1, 2, 3}) {
            const QString file = m_workingFolder.filePath(QStringLiteral("shard-%1.csv").arg(shard));
            // --shard k/3 for k = 1, 2, 3, each shard writing its own file.
            const Outcome outcome = check(checkOfAll + QStringList {QStringLiteral("--shard"),
                                                                    QStringLiteral("%1/3").arg(shard),
                                                                    QStringLiteral("--csv"), file});
            QCOMPARE(outcome.exitCode, 0);
            files << file;
            QFile csv(file);
            QVERIFY(csv.open(QIODevice::ReadOnly));
            QCOMPARE(csv.readLine(), QByteArray("SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,"
                                                "Evidence,Term\r\n"));
            while (!csv.atEnd()) {
                const QByteArray line = csv.readLine();
                // The title is the last field and SearchID the first.
                const QString title = QString::fromUtf8(line.mid(line.lastIndexOf(',') + 1).trimmed());
                const std::pair<QString, qint64> key {title, line.left(line.indexOf(',')).toLongLong()};
                QVERIFY2(!lines.contains(key), line.constData());
                lines.insert(key, line);
            }
        }
        for (const QString &title : {term, second}) {
            for (const qint64 searchId : {2, 31, 32, 33})
                QVERIFY2(lines.contains({title, searchId}), qPrintable(u"%1 %2"_qs.arg(title).arg(searchId)));
        }
        // Eight keys: every site under each title exactly once.
        QCOMPARE(lines.size(), 8);

        const qint64 runsBefore = runCount();
        // Importing the three files makes one run per title, so two runs, with nothing on standard
        // output.
        const Outcome imported = check(QStringList {QStringLiteral("--import-csv")} + files);
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(imported.out, QByteArray());
        QCOMPARE(runCount(), runsBefore + 2);
        results::ResultsStore store(m_env.path(results::resultsFileName));
        const std::optional<results::RunRecord> importedSecond = store.lastRun();
        QVERIFY(importedSecond);
        // The two imported runs have consecutive IDs, so the first title's run is the one before
        // the last.
        const std::optional<results::RunRecord> importedFirst = store.run(importedSecond->runId - 1);
        QVERIFY(importedFirst && importedFirst->term == term && importedSecond->term == second);
        QVERIFY(importedFirst->finished.isValid() && !importedFirst->cancelled);
        // Each title gets a summary line: its site count and its new run ID.
        QVERIFY2(imported.err.contains(u"\u201c%1\u201d: 4 sites, run %2\n"_qs.arg(term).arg(importedFirst->runId).toUtf8()),
                 imported.err.constData());
        // The stored runs written out again match the shards' lines, title by title in SearchID
        // order, once the header is cut off.
        QByteArray written = results::resultsCsv({*importedFirst, *importedSecond}, true);
        QByteArray expected;
        for (const QString &title : {term, second}) {
            for (const qint64 searchId : {2, 31, 32, 33})
                expected += lines.value({title, searchId});
        }
        QCOMPARE(written.mid(written.indexOf('\n') + 1), expected);

        // The same files again: their runs are there already, and nothing is imported.
        const Outcome again = check(QStringList {QStringLiteral("--import-csv")} + files);
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(runCount(), runsBefore + 2);
        for (const results::RunRecord &run : {*importedFirst, *importedSecond}) {
            QVERIFY2(again.err.contains(u"\u201c%1\u201d: 4 sites, already in results.db as run %2; not imported again "
                                        u"(--force imports it)\n"_qs.arg(run.term).arg(run.runId).toUtf8()),
                     again.err.constData());
        }
        // Asked to, each import adds them once more.
        for (const int time : {1, 2}) {
            const Outcome forced = check(QStringList {QStringLiteral("--import-csv")} + files + QStringList {u"--force"_qs});
            QCOMPARE(forced.exitCode, 0);
            QCOMPARE(runCount(), runsBefore + 2 + 2 * time);
        }

        // The same sites and titles in one check: the same verdicts, site by site.
        const Outcome whole = check(checkOfAll);
        QCOMPARE(whole.exitCode, 0);
        const QList<QStringList> rows = csvRows(whole.out);
        QCOMPARE(rows.size(), 8);
        for (const QStringList &row : rows) {
            const QStringList fromShard =
                csvRows("header\n" + lines.value({row.constLast(), row.constFirst().toLongLong()})).constFirst();
            // All but the time of the verdict.
            QCOMPARE(row.mid(0, 7), fromShard.mid(0, 7));
            QCOMPARE(row.mid(8), fromShard.mid(8));
        }
    }

    // A stream without end is refused at the import's cap, in memory well below it;
    // a pipe is read twice as a file is.
    void importReadsStreamsUpToItsCap()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Left empty, so no wrapper and no memory limit.
        const QStringList limited; // the sanitizer's shadow memory counts as data
#else
        // Half the cap for the program's data: a reader that kept what it read could not get there.
        const QStringList limited {u"/bin/sh"_qs, u"-c"_qs, u"ulimit -d 131072 && exec \"$0\" \"$@\""_qs};
#endif
        // /dev/zero never ends, so the import must stop at the cap, with status 1 and exactly
        // these two lines.
        const Outcome endless = check({QStringLiteral("--import-csv"), QStringLiteral("/dev/zero")}, {}, limited);
        QCOMPARE(endless.exitCode, 1);
        QCOMPARE(endless.err, QByteArray("brambleworx --import-csv: /dev/zero: larger than 256 MiB, the most an "
                                         "import reads of one file\nbrambleworx --import-csv: nothing was imported\n"));

        verdicts::PageVerdict page;
        page.verdict = verdicts::Verdict::Listed;
        page.checked = QDateTime(QDate(2025, 4, 1), QTime(9, 30, 0));
        // Run ID 0, the title, the two times, a false flag, and sites 7 and 8 with the same listed
        // page.
        const results::RunRecord piped {0, QStringLiteral("Piped Title"), page.checked, page.checked, false,
                                       {{7, QStringLiteral("Site 7"), page}, {8, QStringLiteral("Site 8"), page}}};
        const qint64 runsBefore = QFileInfo::exists(m_env.path(results::resultsFileName)) ? runCount() : 0;
        // The CSV is written to the child's standard input, and the channel is closed so the
        // reader sees the end.
        const Outcome imported = check({QStringLiteral("--import-csv"), QStringLiteral("/dev/stdin")}, [&](QProcess &process) {
            process.write(results::resultsCsv({piped}, true));
            process.closeWriteChannel();
        });
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        QCOMPARE(runCount(), runsBefore + 1);
        results::ResultsStore store(m_env.path(results::resultsFileName));
        std::optional<results::RunRecord> stored = store.lastRun();
        QVERIFY(stored);
        // The stored run gets an ID of its own, so it is cleared before comparing the whole
        // record.
        stored->runId = 0;
        QCOMPARE(*stored, piped);
    }

    // The progress shown on a terminal and the import's lines escape the controls of
    // names and titles, and print a name holding %1 as written; the CSV keeps both
    // exact, for the program that reads it.
    void namesAndTitlesReachTheTerminalEscaped()
    {
        // With a pseudo-terminal as standard error, the program sees a terminal and draws its
        // progress line.
        test::PseudoTerminal terminal;
        // Site 6 is listed and site 10 cannot be reached, so the status is 1. The second title is
        // literally "%1 %2".
        const Outcome outcome = check({QStringLiteral("--check"), titleWithControls, QStringLiteral("--title"),
                                       QStringLiteral("%1 %2"), QStringLiteral("--sites"), QStringLiteral("6,10")},
                                      {}, {}, &terminal);
        QCOMPARE(outcome.exitCode, 1);
        const QByteArray said = terminal.written();
        // Each progress line starts with a carriage return and names the title escaped.
        QVERIFY2(said.contains(u"\r\u201c%1\u201d (title 1 of 2): 1 of 2 sites"_qs.arg(titleEscaped).toUtf8()), said.constData());
        // "%1 %2" comes out as written, not filled in by arg().
        QVERIFY2(said.contains(u"\r\u201c%1 %2\u201d (title 2 of 2): 2 of 2 sites"_qs.toUtf8()), said.constData());
        // The site in error, named under each title; each title's summary.
        for (const QString &title : {titleEscaped, u"%1 %2"_qs}) {
            QVERIFY2(said.contains(u"brambleworx --check: \u201c"_qs.toUtf8() + title.toUtf8() + u"\u201d on "_qs.toUtf8()
                                   + nameEscaped.toUtf8() + " gone: error ("),
                     said.constData());
            QVERIFY2(said.contains(u"brambleworx --check: \u201c"_qs.toUtf8() + title.toUtf8()
                                   + u"\u201d: Listed "_qs.toUtf8()),
                     said.constData());
        }
        QVERIFY2(steersNoTerminal(said), said.toPercentEncoding(" []/:\\").constData());
        // The progress line is taken away at the end.
        QVERIFY2(said.endsWith("\r\x1b[K"), said.right(80).constData());
        // Standard output, the CSV, keeps the name and title byte for byte.
        QVERIFY(outcome.out.contains(("\r\n6," + nameWithControls + ",").toUtf8()));
        QVERIFY(outcome.out.contains(("," + titleWithControls + "\r\n").toUtf8()));

        verdicts::PageVerdict page;
        page.verdict = verdicts::Verdict::Listed;
        page.address = QStringLiteral("https://site.example/?q=x");
        page.checked = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        // A one-site shard whose title and site name both carry controls.
        const QByteArray shard =
            results::resultsCsv({{0, titleWithControls, {}, {}, false, {{6, nameWithControls, page}}}}, true);
        // The file names carry controls too, so the import's messages about files must escape
        // them.
        const QString shardPath = m_workingFolder.filePath(QStringLiteral("controls\x1b[31m.csv"));
        QFile shardFile(shardPath);
        QVERIFY(shardFile.open(QIODevice::WriteOnly) && shardFile.write(shard) == shard.size());
        shardFile.close();
        const QString missing = m_workingFolder.filePath(QStringLiteral("missing\u202e.csv"));
        // One readable file and one missing file give status 1, and the missing one is named with
        // its mark escaped.
        const Outcome refused = check({QStringLiteral("--import-csv"), shardPath, missing});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("brambleworx --import-csv: %1: cannot be read: ")
                                          .arg(QString(missing).replace(QStringLiteral("\u202e"), QStringLiteral("\\u202e")))
                                          .toUtf8()),
                 refused.err.constData());
        QVERIFY2(steersNoTerminal(refused.err), refused.err.toPercentEncoding(" :/").constData());

        // The readable file alone imports, and its summary shows the title escaped.
        const Outcome imported = check({QStringLiteral("--import-csv"), shardPath});
        QCOMPARE(imported.exitCode, 0);
        QVERIFY2(imported.err.contains(QStringLiteral("\u201c%1\u201d: 1 site, run ").arg(titleEscaped).toUtf8()),
                 imported.err.constData());
        QVERIFY2(steersNoTerminal(imported.err), imported.err.toPercentEncoding(" :/").constData());
    }

    // What a page writes to its console reaches standard error with --verbose
    // only, escaped.
    void aPagesConsoleReachesTheTerminalWhenVerboseEscaped()
    {
        const QStringList arguments {QStringLiteral("--check"), term, QStringLiteral("--sites"), QStringLiteral("7")};
        // Without --verbose, no console line is printed.
        const Outcome quiet = check(arguments);
        QCOMPARE(quiet.exitCode, 0);
        QVERIFY2(!quiet.err.contains("js: "), quiet.err.constData());
        const Outcome verbose = check(arguments + QStringList {QStringLiteral("--verbose")});
        QCOMPARE(verbose.exitCode, 0);
        // Each console message comes through on a "js: " line of its own, with its controls
        // escaped.
        QVERIFY2(verbose.err.contains("js: \\x1b]0;owned\\x07 \\u202e error\n"), verbose.err.constData());
        QVERIFY2(verbose.err.contains("js: \\x1b[2J warning\n"), verbose.err.constData());
        QVERIFY2(steersNoTerminal(verbose.err), verbose.err.toPercentEncoding(" :/").constData());
    }

    // The same check as JSON lines: an object a verdict, keyed by the CSV's column
    // names, with the values a reader of the CSV gets; outside text escaped by the
    // JSON writer.
    void jsonLinesHoldTheValuesOfTheCsv()
    {
        // A shard of one: the CSV then carries the Term column that the import's reader takes.
        const QStringList arguments {QStringLiteral("--check"), term,  QStringLiteral("--sites"),
                                     QStringLiteral("1,2,3,6,9"),      QStringLiteral("--shard"),
                                     QStringLiteral("1/1")};
        const QString csvFile = m_workingFolder.filePath(QStringLiteral("verdicts.csv"));
        // The CSV goes to a file so its bytes can be replayed through ResultsCsvReader.
        const Outcome asCsv = check(arguments + QStringList {QStringLiteral("--csv"), csvFile});
        QCOMPARE(asCsv.exitCode, 1); // site 3 cannot be reached
        results::ResultsCsvReader reader;
        QFile csv(csvFile);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray csvBytes = csv.readAll();
        // Expects no result from readBytes, then one run of five sites from the replay.
        QCOMPARE(test::readBytes(reader, csvBytes), std::nullopt);
        const std::optional<QList<results::RunRecord>> csvRuns = test::replayedRuns(reader, {csvBytes});
        QVERIFY(csvRuns && csvRuns->size() == 1);
        const QList<results::SiteResult> &fromCsv = csvRuns->constFirst().results;
        QCOMPARE(fromCsv.size(), 5);

        const Outcome asJson = check(arguments + QStringList {QStringLiteral("--format"), QStringLiteral("json")});
        QCOMPARE(asJson.exitCode, 1);
        // The JSON writer escapes control characters, so no raw byte below 0x20 but the line break
        // is left.
        QVERIFY2(std::none_of(asJson.out.cbegin(), asJson.out.cend(), [](char c) { return uchar(c) < 0x20 && c != '\n'; }),
                 asJson.out.constData());
        const QList<QByteArray> lines = asJson.out.split('\n');
        // Five objects, then the empty piece after the final line break.
        QCOMPARE(lines.size(), fromCsv.size() + 1);
        QVERIFY(lines.constLast().isEmpty());
        results::ResultsStore store(m_env.path(results::resultsFileName));
        const std::optional<results::RunRecord> jsonRun = store.lastRun();
        QVERIFY(jsonRun && jsonRun->results.size() == fromCsv.size());
        // QJsonObject::keys() returns its keys sorted, so the column names are sorted to match.
        QStringList columns = results::resultsCsvColumns;
        columns.sort();
        for (qsizetype at = 0; at < fromCsv.size(); ++at) {
            QJsonParseError error;
            const QJsonObject object = QJsonDocument::fromJson(lines.at(at), &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, lines.at(at).constData());
            QCOMPARE(object.keys(), columns);
            const results::SiteResult &site = fromCsv.at(at);
            const verdicts::PageVerdict &page = site.page;
            QCOMPARE(object.value(u"SearchID"_qs).toInteger(), site.searchId);
            QCOMPARE(object.value(u"Site"_qs).toString(), site.siteName);
            QCOMPARE(object.value(u"Verdict"_qs).toString(), verdicts::verdictName(page.verdict));
            QCOMPARE(object.value(u"Matches"_qs).toInt(), page.matches);
            // A status of 0 or less, as for site 3 that cannot be reached, is null in the JSON.
            QCOMPARE(object.value(u"HttpStatus"_qs),
                     page.httpStatus > 0 ? QJsonValue(page.httpStatus) : QJsonValue(QJsonValue::Null));
            QCOMPARE(object.value(u"Address"_qs).toString(), page.address);
            QCOMPARE(object.value(u"Title"_qs).toString(), page.title);
            QCOMPARE(object.value(u"Reason"_qs).toString(), page.reason);
            QCOMPARE(object.value(u"Evidence"_qs).toString(), page.evidence);
            QCOMPARE(object.value(u"Term"_qs).toString(), term);
            // When it was judged, as the CSV writes the time: the JSON's own check's.
            const auto stored = std::find_if(jsonRun->results.cbegin(), jsonRun->results.cend(),
                                             [&](const results::SiteResult &result) { return result.searchId == site.searchId; });
            QVERIFY(stored != jsonRun->results.cend());
            // Checked differs between the two checks, so it is compared with the time stored by
            // the JSON run.
            QCOMPARE(object.value(u"Checked"_qs).toString(), stored->page.checked.toString(results::resultDateFormat));
        }
        // The fifth row by SearchID (1, 2, 3, 6, 9) is site 9.
        QCOMPARE(fromCsv.at(4).siteName, formulaName);
        // The CSV writes the formula name in quotes, after a leading apostrophe, with each inner
        // quote doubled.
        QVERIFY(csvBytes.contains(("\r\n9,\"'" + formulaName.toUtf8().replace("\"", "\"\"") + "\",")));
    }

    // Shards of two titles make a run for each; a file cut short anywhere stops
    // the import before anything is written.
    void importMergesPerTitleOrNotAtAll()
    {
        const QDateTime morning(QDate(2025, 3, 1), QTime(10, 0, 0));
        // Each verdict is checked a given number of seconds after morning.
        const auto verdict = [&](qint64 searchId, verdicts::Verdict verdict, int seconds) {
            verdicts::PageVerdict page;
            page.verdict = verdict;
            page.address = QStringLiteral("https://site.example/?q=x");
            page.checked = morning.addSecs(seconds);
            return results::SiteResult {searchId, QStringLiteral("Site %1").arg(searchId), page};
        };
        results::RunRecord notes {0, term, {}, {}, false, {verdict(1, verdicts::Verdict::Listed, 20)}};
        results::RunRecord other {0, QStringLiteral("Other Title"), {}, {}, false,
                                 {verdict(2, verdicts::Verdict::Blocked, 5)}};
        const QString first = m_workingFolder.filePath(QStringLiteral("first.csv"));
        const QString second = m_workingFolder.filePath(QStringLiteral("second.csv"));
        // writeOutput returns an empty string when the write succeeded.
        QCOMPARE(writeOutput(first, results::resultsCsv({notes, other}, true)), QString());
        notes.results = {verdict(4, verdicts::Verdict::NotListed, 0)};
        other.results = {verdict(5, verdicts::Verdict::Listed, 50)};
        const QByteArray secondBytes = results::resultsCsv({notes, other}, true);

        // chopped(2) drops the final CRLF, so the file's third line, Other Title's row, ends cut
        // short.
        QCOMPARE(writeOutput(second, secondBytes.chopped(2)), QString());
        const qint64 runsBefore = QFileInfo::exists(m_env.path(results::resultsFileName)) ? runCount() : 0;
        const Outcome refused = check({QStringLiteral("--import-csv"), first, second});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.startsWith(u"brambleworx --import-csv: %1:3: the file is cut short"_qs.arg(second).toUtf8()),
                 refused.err.constData());
        // The error in the second file comes before anything is written, so the first file's runs
        // are not stored either.
        QCOMPARE(QFileInfo::exists(m_env.path(results::resultsFileName)) ? runCount() : 0, runsBefore);

        QCOMPARE(writeOutput(second, secondBytes), QString());
        // The same two files, now whole, merge by title: Café Notes gets sites 1 and 4, Other
        // Title gets sites 2 and 5.
        const Outcome imported = check({QStringLiteral("--import-csv"), first, second});
        QCOMPARE(imported.exitCode, 0);
        results::ResultsStore store(m_env.path(results::resultsFileName));
        const std::optional<results::RunRecord> otherRun = store.lastRun();
        QVERIFY(otherRun);
        const std::optional<results::RunRecord> notesRun = store.run(otherRun->runId - 1);
        QVERIFY(notesRun);
        QCOMPARE(notesRun->term, term);
        // The merged results come in SearchID order, 1 then 4.
        QCOMPARE(notesRun->results, (QList<results::SiteResult> {verdict(1, verdicts::Verdict::Listed, 20),
                                                                verdict(4, verdicts::Verdict::NotListed, 0)}));
        // A merged run starts at its earliest verdict and finishes at its latest. For Café Notes
        // that is +0 s (site 4) and +20 s (site 1); for Other Title, +5 s and +50 s.
        QCOMPARE(notesRun->started, morning);
        QCOMPARE(notesRun->finished, morning.addSecs(20));
        QCOMPARE(otherRun->term, QStringLiteral("Other Title"));
        QCOMPARE(otherRun->results.size(), 2);
        QCOMPARE(otherRun->started, morning.addSecs(5));
        QCOMPARE(otherRun->finished, morning.addSecs(50));
    }
};

// QtTest builds main() and runs the private slots in declaration order, with initTestCase first.
QTEST_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
