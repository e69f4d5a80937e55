/*
 * Runs the program's self-check as a child process against sites served by an in-process HTTP
 * server, and checks its summary, CSV, JSON lines, HTML report, terminal escaping and argument
 * errors. initTestCase hard-links the built program into a folder beside a site-hints file,
 * registers one handler per search path and writes a catalogue of nine sites. Each test then calls
 * selfCheck, which keeps the test's event loop turning so the server can answer while the child
 * runs. Every site host ends in .test and reaches the server only through the resolver rule
 * selfCheck passes to the browser engine. The server's recorded requests persist across tests, so
 * the wall's count is taken as a difference.
 */
#include "SearchFixture.h"

#include "health/HealthReport.h"

#include "support/PseudoTerminal.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <unistd.h>

using namespace bw;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;

namespace {

// The title each hinted host lists as known; the works handler returns a result only for this
// term.
const QString knownTitle = QStringLiteral("Cafe Notes");

// The term as a site's form sends it: its blanks may come as "+".
QString searched(const TestHttpServer::Request &request)
{
    // Fully decoded, the query keeps a form's plus signs, so they are turned into blanks:
    // q=Cafe+Notes yields "Cafe Notes".
    return request.query.queryItemValue(u"q"_qs, QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' '));
}

// The single result link sits under .results, the selector hinted for works.test, and /app/item-1
// becomes the Evidence address checked in the CSV and JSON. The name is HTML-escaped, so an echoed
// term stays text.
QByteArray resultsPage(const QString &name)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>Packages</title></head><body><h1>Packages</h1>"
                          "<ul class=\"results\"><li><a href=\"/app/item-1\">%1</a> \u2014 version 2.1</li></ul>"
                          "<p><a href=\"/\">Home</a> <a href=\"/about\">About</a></p></body></html>")
        .arg(name.toHtmlEscaped())
        .toUtf8();
}

// A page without result links, served for any other term on works, for every term on nothing and
// for the controls site.
const QByteArray nothingFound = "<!DOCTYPE html><html><head><title>Packages</title></head><body><h1>Packages</h1>"
                                "<p>No results: nothing matched your query.</p>"
                                "<p><a href=\"/\">Home</a> <a href=\"/about\">About</a></p></body></html>";

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 makes the system choose a free port; the listener closes when probe is destroyed on
    // return, so the returned port has nothing listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// `brambleworx --self-check` as a child process over sites served by the test, one
// of each group. The sites have host names of their own, mapped to 127.0.0.1 for the
// browser engine, so that the hints beside the program give each its known titles.
class TestSelfCheck : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    // Given to the child as XDG_RUNTIME_DIR, so its runtime files land in a temporary folder.
    QTemporaryDir m_runtime;
    // The child's working directory and the home of every CSV, JSON and report file the tests
    // write.
    QTemporaryDir m_work;
    // The program linked into a folder of its own, beside the test's site hints.
    QTemporaryDir m_programFolder {TestEnvironment::buildPath(QStringLiteral("selfcheck-XXXXXX"))};
    // Serves all sites by path; hosts differ only in name, so several catalogue entries can share
    // one handler.
    TestHttpServer m_server;

    struct Outcome
    {
        // Stays -1 when the child fails to start, times out or does not exit normally.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // terminal: its standard error, instead of a pipe.
    Outcome selfCheck(const QStringList &arguments, test::PseudoTerminal *terminal = nullptr)
    {
        QProcess process;
        // Set up before start, since a QProcess fixes its channels when it starts.
        if (terminal)
            terminal->becomeStandardErrorOf(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // Dropped so the child does not inherit the test's platform plugin choice.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_work.path());
        // The engine's flags split at blanks in its environment variable, not as arguments.
        process.start(m_programFolder.filePath(QStringLiteral("brambleworx")),
                      QStringList {u"--self-check"_qs} + arguments
                          + QStringList {u"--webEngineArgs"_qs, u"--host-resolver-rules=MAP *.test 127.0.0.1"_qs});
        // The test's server answers from this event loop while the check runs.
        QSignalSpy finished(&process, &QProcess::finished);
        // A failed start or a 240-second timeout kills and reaps the child and returns a default
        // Outcome, so the caller's exit-code check fails instead of the test hanging.
        if (!process.waitForStarted() || !finished.wait(240000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        // A crash reports -1 rather than whatever exitCode holds.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QString at(const QString &host, const QString &pathAndQuery) const
    {
        return QStringLiteral("http://%1.test:%2%3").arg(host).arg(m_server.port()).arg(pathAndQuery);
    }

    static QString readText(const QString &path)
    {
        QFile file(path);
        // An unreadable or missing file yields an empty string, so later contains checks fail
        // rather than abort.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid() && m_work.isValid() && m_programFolder.isValid());
        const QByteArray program = TestEnvironment::buildPath(QStringLiteral("brambleworx")).toLocal8Bit();
        // A hard link needs one file system; m_programFolder is made under the build path for that
        // reason, and link returns 0 on success.
        QCOMPARE(::link(program.constData(), QFile::encodeName(m_programFolder.filePath(u"brambleworx"_qs)).constData()),
                 0);
        QFile hints(m_programFolder.filePath(QStringLiteral("site-hints.tsv")));
        QVERIFY(hints.open(QIODevice::WriteOnly));
        // Only works.test has a result-link selector; controls.test's known title carries an
        // escape sequence that clears a screen, to test escaping. The moved, wall2 and wall3 hosts
        // have no hints.
        hints.write("Host\tResultLinks\tNoResults\tKnownTitles\n"
                    "works.test\t.results a\t\tCafe Notes\n"
                    "everything.test\t\t\tCafe Notes\n"
                    "nothing.test\t\t\tCafe Notes\n"
                    "wall.test\t\t\tCafe Notes\n"
                    "controls.test\t\t\tTidy\x1b[2J Notes\n");
        hints.close();

        // Lists the known title and nothing else.
        m_server.setHandler(QStringLiteral("/works/search"), [](const TestHttpServer::Request &request) {
            TestHttpServer::Reply reply;
            // For the known title the works site shows one result; any made-up term finds nothing,
            // which puts the site in the works group.
            reply.body = searched(request) == knownTitle ? resultsPage(knownTitle) : nothingFound;
            return reply;
        });
        // Lists whatever it is asked for.
        m_server.setHandler(QStringLiteral("/everything/search"), [](const TestHttpServer::Request &request) {
            TestHttpServer::Reply reply;
            // Echoing every term means the made-up term is listed too, so the check cannot tell a
            // hit from a miss.
            reply.body = resultsPage(searched(request));
            return reply;
        });
        m_server.setPage(QStringLiteral("/nothing/search"), nothingFound);
        m_server.setHandler(QStringLiteral("/wall/search"), [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            // Every request is refused with 403, which the self-check reports as blocked.
            reply.status = 403;
            reply.body = "<html><head><title>Forbidden</title></head><body><h1>Forbidden</h1></body></html>";
            return reply;
        });
        // Moved points at /old/search, which has no handler, giving 404; Gone uses a closed port;
        // Walled too and Walled three reuse the wall handler under other hosts; site 9's name
        // holds a title-setting escape, a bell, %1 %2 and a right-to-left override.
        test::writeCatalogue({
            {1, u"Works"_qs, at(u"works"_qs, u"/"_qs), 1, {}, at(u"works"_qs, u"/works/search?q=NAKITA"_qs)},
            {2, u"Lists everything"_qs, at(u"everything"_qs, u"/"_qs), 1, {},
             at(u"everything"_qs, u"/everything/search?q=NAKITA"_qs)},
            {3, u"Lists nothing"_qs, at(u"nothing"_qs, u"/"_qs), 1, {}, at(u"nothing"_qs, u"/nothing/search?q=NAKITA"_qs)},
            {4, u"Walled"_qs, at(u"wall"_qs, u"/"_qs), 1, {}, at(u"wall"_qs, u"/wall/search?q=NAKITA"_qs)},
            {5, u"Moved"_qs, at(u"moved"_qs, u"/"_qs), 1, {}, at(u"moved"_qs, u"/old/search?q=NAKITA"_qs)},
            {6, u"Gone"_qs, u"http://127.0.0.1/"_qs, 1, {},
             QStringLiteral("http://127.0.0.1:%1/search?q=NAKITA").arg(closedPort())},
            {7, u"Walled too"_qs, at(u"wall2"_qs, u"/"_qs), 1, {}, at(u"wall2"_qs, u"/wall/search?q=NAKITA"_qs)},
            {8, u"Walled three"_qs, at(u"wall3"_qs, u"/"_qs), 1, {}, at(u"wall3"_qs, u"/wall/search?q=NAKITA"_qs)},
            {9, u"Evil\x1b]0;owned\x07 %1 %2 \u202e"_qs, at(u"controls"_qs, u"/"_qs), 1, {},
             at(u"controls"_qs, u"/nothing/search?q=NAKITA"_qs)},
        });
    }

    void eachSiteInItsGroup()
    {
        const QString csvPath = m_work.filePath(u"health.csv"_qs);
        const QString reportPath = m_work.filePath(u"health.html"_qs);
        // A baseline, since /wall/search also serves sites 7 and 8 and other tests ask it.
        const qsizetype wallAskedBefore = m_server.requestsFor(u"/wall/search"_qs).size();
        const Outcome outcome = selfCheck({u"--sites"_qs, u"1,2,3,4,5,6"_qs, u"--csv"_qs, csvPath, u"--report"_qs,
                                           reportPath});
        // Exit code 1 when sites fail the check; argument errors give 2, as badRequests shows.
        QVERIFY2(outcome.exitCode == 1, outcome.err.constData());
        const QString summary = QString::fromUtf8(outcome.out);
        for (const QString &line : {u"works: Works (1)"_qs, u"the made-up term is listed too: the rule cannot tell: "
                                                            u"Lists everything (2)"_qs,
                                    u"the known title is not found: Lists nothing (3)"_qs, u"blocked: Walled (4)"_qs,
                                    u"broken (404, error): Moved (5)"_qs, u"site down: Gone (6)"_qs})
            QVERIFY2(summary.contains(line + QLatin1Char('\n')), qPrintable(summary));
        // Only one of six sites is blocked, so nothing blames the network, unlike
        // everySiteForbiddenBlamesTheNetwork.
        QVERIFY2(!summary.contains(u"network"_qs), qPrintable(summary));

        // The works site was asked for the known title and for a fresh made-up term.
        const QList<TestHttpServer::Request> works = m_server.requestsFor(u"/works/search"_qs);
        // The made-up term is searched first, then the known title.
        QCOMPARE(works.size(), 2);
        const QString madeUp = searched(works.at(0));
        QCOMPARE(searched(works.at(1)), knownTitle);
        QVERIFY(madeUp != knownTitle && !madeUp.isEmpty());

        const QStringList csv = readText(csvPath).split(u"\r\n"_qs, Qt::SkipEmptyParts);
        // 11 = 1 header + 6 made-up searches + 4 known-title searches; sites 5 and 6 fail the
        // made-up search, so no known title is asked.
        QCOMPARE(csv.size(), 1 + 6 + 4); // the header, a made-up term each, a known title for four
        QVERIFY(csv.contains(u"1,Works,works,no,known title,Cafe Notes,listed,200,"_qs
                             + at(u"works"_qs, u"/works/search?q=Cafe+Notes"_qs) + u",result link,"_qs
                             + u"Cafe Notes \u2014 "_qs + at(u"works"_qs, u"/app/item-1"_qs)));
        QVERIFY(std::any_of(csv.cbegin(), csv.cend(), [](const QString &line) {
            return line.startsWith(u"5,Moved,broken template,yes,made-up term,"_qs) && line.contains(u",404,"_qs);
        }));
        // The wall refused the made-up term's search: its host is left alone for
        // the known title's, which is reported as held.
        QCOMPARE(m_server.requestsFor(u"/wall/search"_qs).size() - wallAskedBefore, 1);
        QVERIFY(std::any_of(csv.cbegin(), csv.cend(), [](const QString &line) {
            return line.startsWith(u"4,Walled,blocked,no,known title,Cafe Notes,blocked,,"_qs)
                && line.contains(u",host asked to wait until "_qs);
        }));

        const QString report = readText(reportPath);
        QVERIFY(report.contains(u"<h2>site down (1)</h2>"_qs));
        QVERIFY(report.contains(u"<b>Lists everything</b> (SearchID 2)"_qs));
        // The report shows the made-up term actually used, taken from the server's first works
        // request.
        QVERIFY(report.contains(madeUp));
        QVERIFY(!report.contains(u"network looks at fault"_qs));

        // The help document's picture of the report (help/self-check-report.png), when asked for.
        if (qEnvironmentVariableIsSet("BW_SCREENSHOT")) {
            QWebEngineView view;
            view.resize(900, 760);
            QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
            view.load(QUrl::fromLocalFile(reportPath));
            view.show();
            QVERIFY(loaded.wait(20000));
            // A short pause after loading lets the page paint before the grab.
            QTest::qWait(500);
            view.grab().save(qEnvironmentVariable("BW_SCREENSHOT"));
        }
    }

    // --format json writes the searches as JSON lines, the CSV's columns their keys.
    void searchesAsJsonLines()
    {
        const QString jsonPath = m_work.filePath(u"health.json"_qs);
        // With --format json the --csv path receives JSON lines instead of CSV rows.
        const Outcome outcome =
            selfCheck({u"--sites"_qs, u"1,5"_qs, u"--csv"_qs, jsonPath, u"--format"_qs, u"json"_qs});
        QVERIFY2(outcome.exitCode == 1, outcome.err.constData());
        QList<QJsonObject> searches;
        for (const QString &line : readText(jsonPath).split(u'\n', Qt::SkipEmptyParts)) {
            QJsonParseError error;
            searches << QJsonDocument::fromJson(line.toUtf8(), &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
            // One key per CSV column in every object, so JSON and CSV stay in step.
            QCOMPARE(searches.constLast().keys().size(), health::healthCsvColumns.size());
        }
        // 3 = the made-up term for sites 1 and 5, plus the known title for site 1 alone.
        QCOMPARE(searches.size(), 3); // the made-up term for each, the known title for the one that has it
        QVERIFY(searches.contains(QJsonObject {
            {u"SearchID"_qs, 1},
            {u"Site"_qs, u"Works"_qs},
            {u"Group"_qs, u"works"_qs},
            {u"PartlyChecked"_qs, u"no"_qs},
            {u"Search"_qs, u"known title"_qs},
            {u"Term"_qs, knownTitle},
            {u"Verdict"_qs, u"listed"_qs},
            {u"HttpStatus"_qs, 200},
            {u"Address"_qs, at(u"works"_qs, u"/works/search?q=Cafe+Notes"_qs)},
            {u"Reason"_qs, u"result link"_qs},
            {u"Evidence"_qs, u"Cafe Notes \u2014 "_qs + at(u"works"_qs, u"/app/item-1"_qs)},
        }));
        QVERIFY(std::any_of(searches.cbegin(), searches.cend(), [](const QJsonObject &search) {
            return search.value(u"SearchID"_qs) == QJsonValue(5) && search.value(u"Group"_qs) == u"broken template"_qs
                && search.value(u"HttpStatus"_qs) == QJsonValue(404);
        }));
    }

    void everySiteForbiddenBlamesTheNetwork()
    {
        const Outcome outcome = selfCheck({u"--sites"_qs, u"4,7,8"_qs});
        QCOMPARE(outcome.exitCode, 1);
        const QString summary = QString::fromUtf8(outcome.out);
        // All three sites answer 403, so the summary blames the network instead of listing each as
        // blocked.
        QVERIFY2(summary.contains(u"The network looks at fault rather than each site: 3 of 3 sites: blocked; "
                                  u"3 of 3 sites answered HTTP 403."_qs),
                 qPrintable(summary));
    }

    // A name and a known title that would retitle, clear and turn around a terminal
    // reach it escaped, in the progress and the summary, and the name's %1 %2 as
    // written; the CSV keeps them exact.
    void namesAndTitlesReachTheTerminalEscaped()
    {
        test::PseudoTerminal terminal;
        const QString csvPath = m_work.filePath(u"controls.csv"_qs);
        const Outcome outcome = selfCheck({u"--sites"_qs, u"9"_qs, u"--csv"_qs, csvPath}, &terminal);
        QCOMPARE(outcome.exitCode, 1);
        // The expected printed name: ESC, BEL and U+202E appear as backslash escapes, while %1 %2
        // stay literal, proving no argument substitution took place.
        const QString name = u"Evil\\x1b]0;owned\\x07 %1 %2 \\u202e"_qs;
        QVERIFY2(outcome.out.contains((u"the known title is not found: "_qs + name + u" (9)\n"_qs).toUtf8()),
                 outcome.out.constData());
        // The progress line names the term searched; its own return and clearing aside.
        const QByteArray progress = terminal.written().replace("\x1b[K", "").replace('\r', '\n');
        // Two searches: the made-up term and the known title, named with its escape shown as text.
        QVERIFY2(progress.contains(u"\n\u201cTidy\\x1b[2J Notes\u201d: 2 of 2 searches"_qs.toUtf8()),
                 progress.constData());
        for (const QByteArray &printed : {outcome.out, progress}) {
            const QString text = QString::fromUtf8(printed);
            QVERIFY2(std::none_of(text.cbegin(), text.cend(),
                                  [](QChar c) {
                                      // Any C0 control but newline, DEL, the C1 CSI U+009B or the
                                      // right-to-left override fails; the message percent-encodes
                                      // the text so such characters become visible.
                                      return (c < u' ' && c != u'\n') || c == u'\x7f' || c == u'\x9b' || c == u'\u202e';
                                  }),
                     printed.toPercentEncoding(" :/").constData());
        }
        // The CSV keeps the name's raw control characters, unescaped.
        QVERIFY(readText(csvPath).contains(u"\r\n9,Evil\x1b]0;owned\x07 %1 %2 \u202e,"_qs));
    }

    void badRequests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        // SearchID 99 is not in the catalogue, so the run stops before searching.
        QTest::newRow("no such site") << QStringList {u"--sites"_qs, u"1,99"_qs}
                                      << QByteArray("brambleworx --self-check: no site has the SearchID 99\n");
        QTest::newRow("no sites of your own") << QStringList {u"--sites"_qs, u"mine"_qs}
                                              << QByteArray("brambleworx --self-check: no sites of your own yet\n");
        QTest::newRow("the ticked sites") << QStringList {u"--sites"_qs, u"checked"_qs}
                                          << QByteArray("brambleworx: '--sites checked' goes only with --check.\n");
    }
    void badRequests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        const Outcome outcome = selfCheck(arguments);
        // Argument errors exit with 2 and leave standard output empty; the message goes to
        // standard error.
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY(outcome.out.isEmpty());
        QVERIFY2(outcome.err.startsWith(error), outcome.err.constData());
    }
};

QTEST_MAIN(TestSelfCheck)
#include "tst_selfcheck.moc"
