#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabLifecycle.h"
#include "browser/TabbedBrowser.h"
#include "support/RecordingWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace bw::browser;
using bw::test::TestHttpServer;
using namespace std::chrono_literals;
using LifecycleState = QWebEnginePage::LifecycleState;

namespace {

QByteArray titledPage(const QByteArray &title)
{
    return "<html><head><title>" + title + "</title></head><body><p>" + title + " listed here</p></body></html>";
}

// Tabs in the back go as far as they may at once: frozen, and discarded beyond the
// one most recently visited.
TabLifecyclePolicy eagerPolicy()
{
    TabLifecyclePolicy policy;
    policy.freezeAfter = 0ms;
    policy.liveBackgroundTabs = 1;
    return policy;
}

// A new tab starts a renderer of its own, which takes seconds on a loaded machine.
constexpr int loadWaitMs = 30000;

struct Fixture
{
    bw::test::TestEnvironment env;
    TestHttpServer server;
    QWebEngineProfile profile; // off the record
    bw::test::RecordingWindow window;
    TabbedBrowser browser {window, &profile};

    Fixture()
    {
        for (const char *name : {"alpha", "beta", "gamma"})
            server.setPage(QStringLiteral("/%1").arg(QLatin1String(name)), titledPage(QByteArray(name).toUpper()));
        browser.resize(800, 600);
        browser.show();
    }

    QUrl url(const QString &path) const { return server.url(path); }
    BrowserPage *page(int position) const { return browser.tab(position)->page(); }
    LifecycleState state(int position) const { return page(position)->lifecycleState(); }
    int requests(const QString &path) const { return int(server.requestsFor(path).size()); }
    void select(int position) { browser.TabStrip1()->setCurrentIndex(position - 1); }

    // Opens a tab on path (a search tab, a POST with postData when given) and waits until it has loaded.
    bool open(const QString &path, const std::optional<QByteArray> &postData = std::nullopt)
    {
        browser.Browse_To_URL(url(path).toString(), TabTarget::NewSearch, false, path, postData,
                              QStringLiteral("Content-Type: application/x-www-form-urlencoded"), 0);
        QWebEnginePage *opened = page(browser.TabStrip1()->count());
        return QTest::qWaitFor([&] { return opened->url() == url(path) && !opened->isLoading(); }, loadWaitMs);
    }
    bool loaded(int position, const QString &path, const QString &title) const
    {
        return QTest::qWaitFor([&] {
            return page(position)->url() == url(path) && !page(position)->isLoading() && page(position)->title() == title;
        }, loadWaitMs);
    }
    int matches(int position, const QString &text) const
    {
        int found = -1;
        page(position)->findText(text, {}, [&](const QWebEngineFindTextResult &result) {
            found = result.numberOfMatches();
        });
        return QTest::qWaitFor([&] { return found >= 0; }, loadWaitMs) ? found : -1;
    }
};

} // namespace

class TestTabLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabsInTheBackAreFrozenOrDiscardedAndComeBackWithTheirPage()
    {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/alpha")));
        f.page(2)->setZoomFactor(1.5);
        QVERIFY(f.open(QStringLiteral("/beta")));
        QVERIFY(f.open(QStringLiteral("/gamma")));
        QCOMPARE(f.browser.lngCurrentBrowser(), 4);
        QCOMPARE(f.state(4), LifecycleState::Active);

        f.browser.lifecycle().setPolicy(eagerPolicy());
        QTRY_COMPARE(f.state(2), LifecycleState::Discarded);
        QTRY_COMPARE(f.state(3), LifecycleState::Frozen);
        QCOMPARE(f.state(4), LifecycleState::Active);
        // A discarded page has given up its renderer; a frozen one keeps it.
        QCOMPARE(f.page(2)->renderProcessPid(), 0);
        QVERIFY(f.page(3)->renderProcessPid() > 0);
        QCOMPARE(f.page(2)->url(), f.url(QStringLiteral("/alpha")));

        // The frozen tab goes on as it was, without loading anything.
        QSignalSpy betaLoads(f.page(3), &QWebEnginePage::loadStarted);
        f.select(3);
        QCOMPARE(f.state(3), LifecycleState::Active);
        QVERIFY(f.loaded(3, QStringLiteral("/beta"), QStringLiteral("BETA")));
        QCOMPARE(f.matches(3, QStringLiteral("BETA listed")), 1);
        QCOMPARE(betaLoads.size(), 0);
        QCOMPARE(f.requests(QStringLiteral("/beta")), 1);
        // The tab just left is now the one most recently visited in the back.
        QTRY_COMPARE(f.state(4), LifecycleState::Frozen);

        // The discarded tab loads its address again (from the cache, when it may), with
        // its zoom, in a renderer of its own; find works on it.
        QSignalSpy reloaded(f.page(2), &QWebEnginePage::loadFinished);
        f.select(2);
        QCOMPARE(f.state(2), LifecycleState::Active);
        QTRY_COMPARE_WITH_TIMEOUT(reloaded.size(), 1, loadWaitMs);
        QVERIFY(f.loaded(2, QStringLiteral("/alpha"), QStringLiteral("ALPHA")));
        QVERIFY(f.page(2)->renderProcessPid() > 0);
        QCOMPARE(f.page(2)->zoomFactor(), 1.5);
        QCOMPARE(f.matches(2, QStringLiteral("listed here")), 1);
        QTRY_COMPARE(f.browser.colBrowsers().Item(2)->Page_Title(), QStringLiteral("ALPHA"));
        QTRY_COMPARE(f.state(4), LifecycleState::Discarded);

        // A discarded tab navigated from the program loads the new address, and
        // keeps it when it is discarded again.
        f.browser.Browse_To_URL(f.url(QStringLiteral("/alpha")).toString(), TabTarget::at(4));
        QVERIFY(f.loaded(4, QStringLiteral("/alpha"), QStringLiteral("ALPHA")));
        QTRY_COMPARE(f.state(4), LifecycleState::Discarded);
        QCOMPARE(f.page(4)->url(), f.url(QStringLiteral("/alpha")));
    }

    // A page made by a POST would send it again when loaded anew: its tab is only
    // ever frozen, and comes back without a request.
    void closingTabsInTheBackLoadsNothing()
    {
        Fixture f;
        for (const QString &path : {QStringLiteral("/alpha"), QStringLiteral("/beta"), QStringLiteral("/gamma")})
            QVERIFY(f.open(path));
        f.select(1);
        f.browser.lifecycle().setPolicy(eagerPolicy());
        QTRY_COMPARE_WITH_TIMEOUT(f.state(2), LifecycleState::Discarded, loadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.state(3), LifecycleState::Discarded, loadWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.state(4), LifecycleState::Frozen, loadWaitMs);
        const QList<int> before {f.requests(QStringLiteral("/alpha")), f.requests(QStringLiteral("/beta")),
                                 f.requests(QStringLiteral("/gamma"))};

        f.browser.closeAllButFirst();

        QCOMPARE(f.browser.TabStrip1()->count(), 1);
        QCOMPARE(f.browser.lngCurrentBrowser(), 1);
        QTest::qWait(1000);
        const QList<int> after {f.requests(QStringLiteral("/alpha")), f.requests(QStringLiteral("/beta")),
                                f.requests(QStringLiteral("/gamma"))};
        QCOMPARE(after, before);
    }

    void aTabThatSentAPostIsNeverDiscardedAndNeverPostsAgain()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/find"), titledPage("FOUND"));
        QVERIFY(f.open(QStringLiteral("/find"), QByteArray("q=editor")));
        QVERIFY(f.open(QStringLiteral("/alpha")));
        QVERIFY(f.open(QStringLiteral("/beta")));
        QVERIFY(f.page(2)->hasSentPost());
        QVERIFY(!f.page(3)->hasSentPost());

        TabLifecyclePolicy policy = eagerPolicy();
        policy.liveBackgroundTabs = 0;
        f.browser.lifecycle().setPolicy(policy);
        QTRY_COMPARE(f.state(3), LifecycleState::Discarded);
        QCOMPARE(f.state(2), LifecycleState::Frozen);

        QSignalSpy postLoads(f.page(2), &QWebEnginePage::loadStarted);
        for (int round = 0; round < 2; ++round) {
            f.select(2);
            QVERIFY(f.loaded(2, QStringLiteral("/find"), QStringLiteral("FOUND")));
            QCOMPARE(f.matches(2, QStringLiteral("FOUND listed")), 1);
            f.select(3);
            QVERIFY(f.loaded(3, QStringLiteral("/alpha"), QStringLiteral("ALPHA")));
            QTRY_COMPARE(f.state(2), LifecycleState::Frozen);
        }
        QCOMPARE(postLoads.size(), 0);
        const QList<TestHttpServer::Request> posts = f.server.requestsFor(QStringLiteral("/find"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.constFirst().method, QByteArray("POST"));
    }

    // The verdict is read from the live page: until it is in, the tab stays active.
    void aTabAwaitingItsVerdictStaysActive()
    {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/alpha")));
        f.browser.tab(2)->setAwaitingVerdict(true);
        QVERIFY(f.open(QStringLiteral("/beta")));
        QVERIFY(f.open(QStringLiteral("/gamma")));

        TabLifecyclePolicy policy = eagerPolicy();
        policy.liveBackgroundTabs = 0;
        f.browser.lifecycle().setPolicy(policy);
        QTRY_COMPARE(f.state(3), LifecycleState::Discarded);
        QCOMPARE(f.state(2), LifecycleState::Active);

        f.browser.tab(2)->setAwaitingVerdict(false);
        QTRY_COMPARE(f.state(2), LifecycleState::Discarded);
    }
};

QTEST_MAIN(TestTabLifecycle)
#include "tst_tablifecycle.moc"
