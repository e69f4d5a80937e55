/*
 * Tests PageProbe, which watches a web page as it loads and reports a verdict, such as Listed,
 * Blocked or Unknown, for a search term. The main test is table driven. Each row of cases.tsv
 * names a page file, how a local server delivers it and the verdict expected. TestSites turns each
 * row into a URL on one of several local servers, and probes judge six pages at a time under short
 * timings. Targeted tests cover challenge pages, hint selectors, a stuck renderer, pages that
 * reload or refresh themselves, reading in pieces with pageFactsScript, a very large page, and a
 * probe whose page is destroyed.
 */
#include "http/ServerThread.h"
#include "search/PageProbe.h"
#include "search/PageScript.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <deque>
#include <memory>

using namespace bw::search;
using namespace bw::verdicts;
using bw::test::RawServer;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;
using bw::test::ThreadedHttpServer;

namespace {

// Contains a non-ASCII é, which matches the percent-encoded Caf%C3%A9 in the case paths and the
// UTF-8 bytes in the inline pages.
const QString term = QStringLiteral("Café Notes");

// Short waits, so that the whole test set is judged in seconds; the challenge
// pages that pass do so after about two seconds.
ProbeTimings testTimings()
{
    ProbeTimings timings;
    timings.quiet = std::chrono::milliseconds(1500);
    timings.look = std::chrono::milliseconds(300);
    timings.drawLimit = std::chrono::milliseconds(8000);
    timings.challengeRecheck = std::chrono::milliseconds(300);
    timings.challengeLimit = std::chrono::milliseconds(6000);
    timings.loadLimit = std::chrono::milliseconds(5000);
    timings.readLimit = std::chrono::milliseconds(3000);
    // The outer bound for one page; single tests lower it or other limits where they need to.
    timings.giveUp = std::chrono::milliseconds(30000);
    return timings;
}

QString pagesFolder()
{
    return TestEnvironment::sourcePath(QStringLiteral("tests/search/verdict-pages"));
}

QByteArray pageFile(const QString &name)
{
    // A missing page file aborts the whole run instead of failing a single case.
    QFile file(pagesFolder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test page %s", qPrintable(name));
    return file.readAll();
}

TestHttpServer::Reply reply(int status, const QByteArray &body,
                            const QByteArray &contentType = "text/html; charset=utf-8")
{
    TestHttpServer::Reply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

// A page of some ten thousand rows: the block between <!--repeat--> and
// <!--/repeat--> of the file, written that many times over with {n} numbering them.
QByteArray largePage(const QByteArray &file)
{
    const QByteArray open = "<!--repeat-->";
    const QByteArray close = "<!--/repeat-->";
    const qsizetype start = file.indexOf(open);
    const qsizetype end = file.indexOf(close);
    if (start < 0 || end < start)
        qFatal("a large test page needs a block to repeat");
    const QByteArray block = file.mid(start + open.size(), end - start - open.size());
    QByteArray page = file.left(start);
    for (int n = 1; n <= 10000; ++n)
        page += QByteArray(block).replace("{n}", QByteArray::number(n));
    return page + file.mid(end + close.size());
}

// One line of the test set's table, cases.tsv.
struct VerdictCase
{
    QString name;
    // Selects how TestSites::add delivers the page; kinds it does not name are served as a plain
    // page with the case's status and headers.
    QString kind;
    int status = 200;
    QString file;
    QString path;
    // readCases overwrites this with the table's verdict column.
    Verdict expected = Verdict::Unknown;
    SiteHints hints;
    QString redirectTo;
    TestHttpServer::HeaderList headers;
};

// Skips empty lines, '#' comments and the header row. Any other line must have exactly ten
// tab-separated fields or the run aborts. A verdict name that is not recognised becomes Pending,
// and a non-numeric status reads as 0. Headers are space-separated name=value pairs, split at the
// first '='. An empty path becomes /<name>/search?q=Caf%C3%A9+Notes.
QList<VerdictCase> readCases()
{
    QList<VerdictCase> cases;
    const QStringList lines = QString::fromUtf8(pageFile(QStringLiteral("cases.tsv"))).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("Name\t")))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 10)
            qFatal("bad line in cases.tsv: %s", qPrintable(line));
        VerdictCase c {f[0], f[1], f[2].toInt(), f[3], f[4], verdictFromName(f[5]).value_or(Verdict::Pending),
                       {f[6], f[7], {}}, f[8], {}};
        for (const QString &header : f[9].split(QLatin1Char(' '), Qt::SkipEmptyParts))
            c.headers.append({header.section(QLatin1Char('='), 0, 0).toUtf8(), header.section(QLatin1Char('='), 1).toUtf8()});
        if (c.path.isEmpty())
            c.path = QLatin1Char('/') + c.name + QStringLiteral("/search?q=Caf%C3%A9+Notes");
        cases.append(c);
    }
    return cases;
}

// The local sites of the test set: one ordinary server for most pages, a slow
// one, one that never answers, and a port where nothing listens.
class TestSites
{
public:
    // Every .html file in the pages folder is served under /pages/ on the ordinary server, so
    // tests can load a page by file name.
    TestSites()
        : m_silent(RawServer::Behaviour::NeverReply)
        , m_refusedPort(bw::test::closedPort())
    {
        for (const QString &name : QDir(pagesFolder()).entryList({QStringLiteral("*.html")}))
            m_server.setPage(QStringLiteral("/pages/") + name, pageFile(name));
    }

    // Returns the URL to load for a case, first registering the handler its kind needs. "refused"
    // points at a port with no listener. "silent" uses the server that never replies, and "slow"
    // and "mirrors" use servers of their own. All other kinds are served by the ordinary server.
    QUrl add(const VerdictCase &c)
    {
        // Handlers are keyed by path alone, while the URL returned keeps the full path and query.
        const QString path = QUrl(c.path).path();
        if (c.kind == QLatin1String("refused"))
            return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_refusedPort).arg(c.path));
        if (c.kind == QLatin1String("silent"))
            return QUrl(m_silent.url(c.path));
        if (c.kind == QLatin1String("slow")) {
            const QByteArray body = pageFile(c.file);
            m_slow.setHandler(path, [body](const TestHttpServer::Request &) {
                QThread::msleep(1500); // the site takes its time to answer
                return reply(200, body);
            });
            return QUrl(m_slow.url(c.path));
        }
        if (c.kind == QLatin1String("mirrors")) {
            // Each mirror answers the page's request for its row after a while, from
            // a server of its own: rows are drawn as answers come, not by the page's
            // timers, which the engine runs at most once a second in a hidden page.
            m_mirrors.setPage(path, pageFile(c.file), "text/html; charset=utf-8");
            // For example, /mirrored/search gives /mirrored/mirror, the sibling address the page
            // asks for its rows.
            const QString mirror = path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("mirror");
            m_mirrors.setHandler(mirror, [](const TestHttpServer::Request &request) {
                static const QByteArrayList names {"jot-pad", "notes-plus", "scribe", "quill", "cafe-notes"};
                const int n = request.query.queryItemValue(QStringLiteral("n")).toInt();
                QThread::msleep(700);
                // An n from 0 to 4 gets a name and a larger n an empty body; a missing or
                // non-numeric n reads as 0.
                return reply(200, n < names.size() ? names[n] : QByteArray(), "text/plain");
            });
            return QUrl(m_mirrors.url(c.path));
        }
        if (c.kind == QLatin1String("redirect")) {
            const QByteArray body = pageFile(c.file);
            // The target path serves the case's file. The case path answers with the case's status
            // and a Location header holding redirectTo as written.
            m_server.setHandler(QUrl(c.redirectTo).path(), [body](const TestHttpServer::Request &) { return reply(200, body); });
            const QByteArray location = c.redirectTo.toUtf8();
            const int status = c.status;
            m_server.setHandler(path, [location, status](const TestHttpServer::Request &) {
                TestHttpServer::Reply moved = reply(status, {});
                moved.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
                return moved;
            });
        } else if (c.kind == QLatin1String("attachment")) {
            const QByteArray body = pageFile(c.file);
            m_server.setHandler(path, [body](const TestHttpServer::Request &) {
                TestHttpServer::Reply file = reply(200, body);
                file.headers.append(std::pair<QByteArray, QByteArray>("Content-Disposition", "attachment; filename=\"results.html\""));
                return file;
            });
        } else if (c.kind == QLatin1String("large")) {
            const QByteArray body = largePage(pageFile(c.file));
            m_server.setHandler(path, [body](const TestHttpServer::Request &) { return reply(200, body); });
        } else if (c.kind == QLatin1String("download")) {
            m_server.setHandler(path, [](const TestHttpServer::Request &) {
                // 2048 bytes of binary content with a non-HTML type, so the answer is a file
                // rather than a page.
                return reply(200, QByteArray(2048, '\x01'), "application/octet-stream");
            });
        } else if (c.kind == QLatin1String("challenge")) {
            const QByteArray challenge = pageFile(QStringLiteral("challenge-browser-check.html"));
            const QByteArray results = pageFile(c.file);
            const int status = c.status;
            // Answers with the challenge page and the case's status until a request carries the
            // clearance=granted cookie; only then are the results served.
            m_server.setHandler(path, [=](const TestHttpServer::Request &request) {
                return request.header("Cookie").contains("clearance=granted") ? reply(200, results)
                                                                               : reply(status, challenge);
            });
        } else {
            const QByteArray body = pageFile(c.file);
            const int status = c.status;
            const TestHttpServer::HeaderList headers = c.headers;
            m_server.setHandler(path, [=](const TestHttpServer::Request &) {
                TestHttpServer::Reply page = reply(status, body);
                page.headers = headers;
                return page;
            });
        }
        // Every kind that gets this far lives on the ordinary server.
        return m_server.url(c.path);
    }

    QUrl page(const QString &file) const { return m_server.url(QStringLiteral("/pages/") + file); }

private:
    TestHttpServer m_server;
    ThreadedHttpServer m_slow;
    ThreadedHttpServer m_mirrors;
    RawServer m_silent;
    // A port from closedPort, where the refused cases expect no listener.
    quint16 m_refusedPort;
};

} // namespace

class TestPageProbe : public QObject
{
    Q_OBJECT

    QWebEngineProfile *m_profile = nullptr;
    std::unique_ptr<TestSites> m_sites;

    // A page of the test's own profile, whose cookies leave no trace behind.
    std::unique_ptr<QWebEnginePage> newPage() { return std::make_unique<QWebEnginePage>(m_profile); }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = new QWebEngineProfile(this);
        m_sites = std::make_unique<TestSites>();
    }

    // Releases the local servers; the profile stays until the test object goes.
    void cleanupTestCase() { m_sites.reset(); }

    // Runs every case with at most six pages in flight. Each finished probe records its verdict,
    // schedules its page for deletion and starts the next waiting case. No case may be falsely
    // Listed, and at least 97% must be right; for example, 60 cases need 59. Every miss is logged
    // with its reason and HTTP status.
    void theTestSetIsJudgedRight()
    {
        const QList<VerdictCase> cases = readCases();
        // Guards against a short or truncated table passing trivially.
        QVERIFY(cases.size() >= 50);

        // Several pages at once, as a batch of search tabs loads them.
        constexpr int pagesAtOnce = 6;
        std::deque<VerdictCase> waiting(cases.cbegin(), cases.cend());
        QList<std::pair<VerdictCase, PageVerdict>> judged;
        int running = 0;
        // Refills the free slots; the finished handler calls it again, so the queue drains as
        // pages finish.
        std::function<void()> startNext = [&] {
            while (running < pagesAtOnce && !waiting.empty()) {
                const VerdictCase c = waiting.front();
                waiting.pop_front();
                auto *page = new QWebEnginePage(m_profile, this);
                // The probe is a child of the page, so the deferred deletion of the page also
                // removes the probe.
                auto *probe = new PageProbe(page, term, c.hints, testTimings(), page);
                // Captures the case by value because it goes out of scope when the loop moves on;
                // judged and running are shared by reference.
                connect(probe, &PageProbe::finished, this, [&, c, page](const PageVerdict &verdict) {
                    judged.append({c, verdict});
                    page->deleteLater();
                    --running;
                    startNext();
                });
                ++running;
                // Handlers are registered by add before load, and the connection is made before
                // load, so no finished signal can be missed.
                page->load(m_sites->add(c));
            }
        };
        startNext();
        // One ceiling of 240 seconds covers the whole set.
        QTRY_VERIFY_WITH_TIMEOUT(judged.size() == cases.size(), 240000);

        int right = 0;
        int unknown = 0;
        int falseListed = 0;
        for (const auto &[c, verdict] : judged) {
            if (verdict.verdict == c.expected) {
                ++right;
                continue;
            }
            // The comparison yields 0 or 1, so each miss adds to at most one counter.
            unknown += verdict.verdict == Verdict::Unknown;
            falseListed += verdict.verdict == Verdict::Listed;
            qInfo("%s: %s where %s was right (%s; HTTP %d)", qPrintable(c.name), qPrintable(verdictName(verdict.verdict)),
                  qPrintable(verdictName(c.expected)), qPrintable(verdict.reason), verdict.httpStatus);
        }
        const int total = static_cast<int>(cases.size());
        qInfo("Test set: %d pages, %d right (%.1f%%), %d wrong, of which %d unknown and %d falsely listed", total, right,
              100.0 * right / total, total - right, unknown, falseListed);
        QCOMPARE(falseListed, 0);
        // Compared in integers so no rounding decides the 97% threshold.
        QVERIFY2(right * 100 >= total * 97, "fewer than 97% of the test set judged right");
    }

    // A 503 challenge page that later clears must be reported as Blocked, then Pending, then
    // Listed. The first verdict carries 503, and the final one carries 200, the results page's
    // title, one match and the case's own path.
    void aChallengeIsFollowedUntilItPasses()
    {
        VerdictCase challenge;
        challenge.name = QStringLiteral("followed-challenge");
        challenge.kind = QStringLiteral("challenge");
        challenge.status = 503;
        challenge.file = QStringLiteral("challenge-then-results.html");
        challenge.path = QStringLiteral("/followed/search?q=Caf%C3%A9+Notes");
        const std::unique_ptr<QWebEnginePage> page = newPage();
        PageProbe probe(page.get(), term, {}, testTimings());
        QSignalSpy changes(&probe, &PageProbe::verdictChanged);
        QSignalSpy finished(&probe, &PageProbe::finished);
        page->load(m_sites->add(challenge));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);

        QList<Verdict> seen;
        for (const QList<QVariant> &change : changes)
            seen.append(change[0].value<PageVerdict>().verdict);
        QCOMPARE(seen, QList<Verdict>({Verdict::Blocked, Verdict::Pending, Verdict::Listed}));
        QCOMPARE(changes[0][0].value<PageVerdict>().httpStatus, 503);
        const PageVerdict final = finished[0][0].value<PageVerdict>();
        QCOMPARE(final.verdict, Verdict::Listed);
        QCOMPARE(final.matches, 1);
        QCOMPARE(final.httpStatus, 200);
        QCOMPARE(final.title, QStringLiteral("Download Store"));
        // The address still ends with the case path, so the verdict stays tied to the search
        // address it was made for.
        QVERIFY(final.address.endsWith(challenge.path));
        QVERIFY(final.checked.isValid());
        QVERIFY(probe.isFinished());

        // What the tab does next is the user's browsing, not the search's verdict.
        QSignalSpy loaded(page.get(), &QWebEnginePage::loadFinished);
        // The probe is already finished, so a later load in the same tab must emit no further
        // signal and leave the verdict unchanged.
        page->load(m_sites->page(QStringLiteral("not-found.html")));
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(probe.verdict().verdict, Verdict::Listed);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(changes.size(), 3);
    }

    void aHintSelectorWithQuotesReachesThePage()
    {
        const std::unique_ptr<QWebEnginePage> page = newPage();
        // The hint's double quotes must survive the trip into the page's script for the page to be
        // judged Listed.
        PageProbe probe(page.get(), term, {QStringLiteral("a[href*=\"/project/\"]"), {}, {}}, testTimings());
        QSignalSpy finished(&probe, &PageProbe::finished);
        page->load(m_sites->page(QStringLiteral("pypi-index.html")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(probe.verdict().verdict, Verdict::Listed);

        // A selector the page's engine cannot read leaves the general rules.
        const std::unique_ptr<QWebEnginePage> other = newPage();
        // Its text ends the quoted selector early; the probe must still reach Listed from its
        // general rules.
        PageProbe broken(other.get(), term, {QStringLiteral("a[href*=\"/project/\"]\"); alert(1); ("), {}, {}},
                         testTimings());
        QSignalSpy brokenFinished(&broken, &PageProbe::finished);
        other->load(m_sites->page(QStringLiteral("pypi-index.html")));
        QTRY_COMPARE_WITH_TIMEOUT(brokenFinished.size(), 1, 20000);
        QCOMPARE(broken.verdict().verdict, Verdict::Listed);
    }

    void aPageThatHoldsItsRendererIsUnknown()
    {
        // A profile of its own keeps the stuck renderer away from the other pages.
        QWebEngineProfile profile;
        auto page = std::make_unique<QWebEnginePage>(&profile);
        page->setHtml(QStringLiteral("<title>Results</title><a href='https://x.example/cafe'>Café Notes</a>"
                                     "<script>addEventListener('load', () => setTimeout(() => { for (;;) {} }, 0));"
                                     "</script>"),
                      QUrl(QStringLiteral("https://stuck.example/search?q=cafe")));
        ProbeTimings timings = testTimings();
        // Shortened to one second so the reading gives up on the looping page well inside the
        // wait.
        timings.readLimit = std::chrono::milliseconds(1000);
        PageProbe probe(page.get(), term, {}, timings);
        QSignalSpy finished(&probe, &PageProbe::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(probe.verdict().verdict, Verdict::Unknown);
        page.reset();
    }

    // The handler counts loads and adds the product link from the third one on. giveUp is cut to 8
    // seconds, and the probe must reach Listed after at least three requests despite the reloads.
    void aPageThatReloadsItselfStillGetsAVerdict()
    {
        // The listing shows from the third load on; the page goes on reloading.
        TestHttpServer server;
        int loads = 0;
        server.setHandler(QStringLiteral("/search"), [&loads](const TestHttpServer::Request &) {
            const QByteArray entry = ++loads >= 3 ? "<a href='/app/cafe-notes'>Caf\xc3\xa9 Notes</a>" : "";
            return reply(200, "<title>Search</title><p>Results</p>" + entry
                                  + "<script>setTimeout(() => location.reload(), 300);</script>");
        });
        const std::unique_ptr<QWebEnginePage> page = newPage();
        ProbeTimings timings = testTimings();
        timings.giveUp = std::chrono::milliseconds(8000);
        PageProbe probe(page.get(), term, {}, timings);
        QSignalSpy finished(&probe, &PageProbe::finished);
        page->load(server.url(QStringLiteral("/search?q=Caf%C3%A9+Notes")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QVERIFY(server.requests().size() >= 3);
        QCOMPARE(probe.verdict().verdict, Verdict::Listed);
    }

    // The first answer refreshes after 3 seconds, longer than the 1-second challenge limit set
    // here. Exactly two loads and a Listed verdict show the probe waited for the refresh rather
    // than giving up.
    void aWallIsWaitedForUntilItsOwnRefresh()
    {
        // The wall refreshes after three seconds, longer than a challenge is given here.
        TestHttpServer server;
        int loads = 0;
        server.setHandler(QStringLiteral("/search"), [&loads](const TestHttpServer::Request &) {
            return ++loads == 1 ? reply(200, "<meta http-equiv='refresh' content='3'><title>Please wait</title><p>One moment.</p>")
                                : reply(200, pageFile(QStringLiteral("repository-list.html")));
        });
        const std::unique_ptr<QWebEnginePage> page = newPage();
        ProbeTimings timings = testTimings();
        timings.challengeLimit = std::chrono::milliseconds(1000);
        PageProbe probe(page.get(), term, {}, timings);
        QSignalSpy finished(&probe, &PageProbe::finished);
        page->load(server.url(QStringLiteral("/search?q=Caf%C3%A9+Notes")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(loads, 2);
        QCOMPARE(probe.verdict().verdict, Verdict::Listed);
    }

    void aReadingInPiecesEndsWhenTold()
    {
        // Far more links than one piece reads; the product's comes first.
        TestHttpServer server;
        QByteArray html = "<title>Search</title><main><p><a href='/app/cafe-notes'>Caf\xc3\xa9 Notes</a></p>";
        for (int i = 0; i < 50000; ++i)
            html += "<p><a href='/app/" + QByteArray::number(i) + "'>Another program " + QByteArray::number(i) + "</a></p>";
        server.setPage(QStringLiteral("/search"), html + "</main>");
        const std::unique_ptr<QWebEnginePage> page = newPage();
        QSignalSpy loaded(page.get(), &QWebEnginePage::loadFinished);
        page->load(server.url(QStringLiteral("/search?q=Caf%C3%A9+Notes")));
        // A page with 50001 links gets a full 60 seconds to load.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 60000);
        // Runs one reading step in the application world, isolated from the page's own scripts,
        // and blocks in a local event loop until the callback delivers the answer.
        const auto run = [&page](ReadStep step) {
            QVariant answer;
            QEventLoop answered;
            page->runJavaScript(pageFactsScript({}, step), QWebEngineScript::ApplicationWorld, [&](const QVariant &result) {
                answer = result;
                answered.quit();
            });
            answered.exec();
            return answer;
        };
        // A piece that leaves links to read answers with how many it has read.
        const auto isCount = [](const QVariant &answer) {
            return answer.typeId() == QMetaType::Int || answer.typeId() == QMetaType::Double;
        };
        QVERIFY(isCount(run(ReadStep::Start)));
        const QVariant second = run(ReadStep::Resume);
        QVERIFY(isCount(second));
        // Finish returns the facts as JSON, holding only the links read so far.
        const PageFacts facts = factsFromJson(run(ReadStep::Finish).toString().toUtf8());
        QVERIFY(facts.readable);
        // Finish ended the reading early: the link count equals what Resume reported and stays
        // below all 50001.
        QCOMPARE(facts.links.size(), second.toInt());
        QVERIFY(facts.links.size() < 50001);
        // The product's link came first, so the partial reading is still enough for a Listed
        // decision.
        QCOMPARE(decide(facts, term, {}).verdict, Verdict::Listed);
        // A finished reading is gone: the next piece starts over.
        QVERIFY(isCount(run(ReadStep::Resume)));
    }

    // Places 20000 other results before the product's link, with real default timings. The probe
    // must find exactly one match, whose evidence is the /app/cafe-notes link.
    void aResultAfterTenThousandsOfLinksIsFound()
    {
        // Megabytes of other results before the product's, in the main area, and a footer after it.
        TestHttpServer server;
        QByteArray html = "<title>Search</title><header><a href='/'>Home</a></header><main>";
        for (int i = 0; i < 20000; ++i)
            html += "<p><a href='/app/" + QByteArray::number(i) + "'>Another program " + QByteArray::number(i)
                + "</a> with a description long enough to make the page weigh megabytes.</p>";
        html += "<p><a href='/app/cafe-notes'>Caf\xc3\xa9 Notes</a></p></main><footer><a href='/about'>About</a></footer>";
        server.setPage(QStringLiteral("/search"), html);
        const std::unique_ptr<QWebEnginePage> page = newPage();
        // The real limits: such a page takes its time on a busy machine.
        PageProbe probe(page.get(), term, {}, ProbeTimings());
        QSignalSpy finished(&probe, &PageProbe::finished);
        page->load(server.url(QStringLiteral("/search?q=Caf%C3%A9+Notes")));
        // A 120-second ceiling, to allow for a busy machine with megabytes to lay out.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120000);
        QVERIFY2(probe.verdict().verdict == Verdict::Listed, qPrintable(probe.verdict().reason));
        QCOMPARE(probe.verdict().matches, 1);
        QVERIFY(probe.verdict().evidence.endsWith(QLatin1String("/app/cafe-notes")));
    }

    void aProbeStopsWhenItsPageGoesAway()
    {
        auto page = newPage();
        PageProbe probe(page.get(), term, {}, testTimings());
        QSignalSpy changes(&probe, &PageProbe::verdictChanged);
        QSignalSpy finished(&probe, &PageProbe::finished);
        QSignalSpy started(page.get(), &QWebEnginePage::loadStarted);
        page->load(m_sites->page(QStringLiteral("store-drawn-by-script.html")));
        // Waits only for loadStarted, so the page is destroyed while the probe is still working.
        QTRY_COMPARE(started.size(), 1);
        page.reset();
        // With its page gone the probe counts itself finished, yet it emits no finished signal.
        QVERIFY(probe.isFinished());
        QCOMPARE(finished.size(), 0);
    }
};

QTEST_MAIN(TestPageProbe)
#include "tst_pageprobe.moc"
