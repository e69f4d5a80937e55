/*
 * Exercises TabbedBrowser: its tab strip, its stacked views and the records returned by
 * colBrowsers, which keep a browser index that stops matching the tab's position once tabs close.
 * A Fixture pairs the widget with a RecordingWindow that captures the caption, panels and buttons.
 * It also holds a local HTTP server, an off-the-record profile and a LoadTracker that lets tests
 * wait for a tab's load to finish. The tests cover index gaps, choosing a neighbour when the front
 * tab closes, the tabs chosen by Browse_To_URL and search requests. They also cover pop-ups, pages
 * closing themselves, history buttons, panels shown only for the front tab, certificate errors,
 * logged handler errors and crashed pages.
 */
#include "browser/BrowserPage.h"
#include "browser/BrowserRules.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "common/AppError.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QChildEvent>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace bw::browser;
using bw::test::TestHttpServer;

using bw::test::RecordingWindow;

namespace {

// The body is inserted unescaped, so tests can pass script tags through it.
QByteArray titledPage(const QByteArray &title, const QByteArray &body = QByteArray())
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// Notes the address of every finished load of each browser view, so that tests can
// wait until a tab has finished loading an address and its handlers have run.
class LoadTracker : public QObject
{
public:
    // Keyed by view pointer; nothing removes an entry, so a view's last finished address stays
    // until the tracker goes.
    QHash<const QWebEngineView *, QUrl> finishedUrl;

    void track(QWebEngineView *view)
    {
        // The tracker is the connection's context, so the lambda is dropped when either the
        // tracker or the view is destroyed.
        connect(view, &QWebEngineView::loadFinished, this, [this, view] { finishedUrl[view] = view->url(); });
    }

protected:
    // Views are announced while they are still being built: connect once they are.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded arrives while the child is still being constructed, so a qobject_cast to
        // BrowserTab would fail now. The queued call retries once control returns to the event
        // loop, and the QPointer becomes null if the child was deleted first, which makes the cast
        // skip it.
        if (event->type() == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto *tab = qobject_cast<BrowserTab *>(child.data()))
                        track(tab->view());
                },
                Qt::QueuedConnection);
        }
        // The filter only observes and never consumes the event.
        return QObject::eventFilter(watched, event);
    }
};

// A browser widget with its window, profile and a local web server.
struct Fixture
{
    bw::test::TestEnvironment env;
    TestHttpServer server;
    QWebEngineProfile profile; // off the record
    RecordingWindow window;
    LoadTracker loads;
    TabbedBrowser browser {window, &profile};

    Fixture()
    {
        // Tab 1 already exists, so it is tracked directly; tabs added later reach the tracker
        // through ChildAdded on the stacked widget.
        loads.track(browser.WebBrowser(1));
        browser.findChild<QStackedWidget *>()->installEventFilter(&loads);
        browser.resize(800, 600);
        browser.show();
    }

    QTabBar *tabs() const { return browser.TabStrip1(); }
    // Returns null when no tab exists at that 1-based position.
    QWebEngineView *viewAt(int position) const
    {
        const BrowserTab *tab = browser.tab(position);
        return tab ? tab->view() : nullptr;
    }
    // Positions are 1-based while QTabBar indexes from 0: captionAt(2) reads tabText(1).
    QString captionAt(int position) const { return tabs()->tabText(position - 1); }
    QWidget *shownView() const
    {
        // The view actually shown by the stacked widget, which may differ from the tab selected in
        // the strip if the two fall out of step.
        const auto *shown = qobject_cast<BrowserTab *>(browser.findChild<QStackedWidget *>()->currentWidget());
        return shown ? shown->view() : nullptr;
    }
    void select(int position) { tabs()->setCurrentIndex(position - 1); }
    QUrl url(const QString &path) const { return server.url(path); }
    QString address(const QString &path) const { return server.url(path).toString(); }

    // Scans positions from 1 until browser.tab returns null, because after closures a browser
    // index no longer equals its position.
    BrowserTab *tabOfBrowser(qint32 browserIndex) const
    {
        for (qint32 position = 1; BrowserTab *candidate = browser.tab(position); ++position) {
            if (candidate->browserIndex() == browserIndex)
                return candidate;
        }
        return nullptr;
    }

    // browserIndexes follows the order of the records and tags follows the order of the strip;
    // tests compare the two to prove they stay aligned.
    QList<qint32> browserIndexes() const
    {
        QList<qint32> result;
        for (const BrowserRecord &record : browser.colBrowsers().NewEnum())
            result.append(record->Current_Index());
        return result;
    }
    QList<qint32> tags() const
    {
        QList<qint32> result;
        for (int position = 1; position <= tabs()->count(); ++position)
            result.append(browser.tab(position)->browserIndex());
        return result;
    }
    // As the tests assert, Add returns the new tab's position; Remove returns the number of tabs
    // left, or 0 when only the first tab exists.
    qint32 openBlankTab() { return browser.Add_Remove_Tab(TabAction::Add, NewTabKind::BlankPage); }
    qint32 closeFrontTab() { return browser.Add_Remove_Tab(TabAction::Remove); }

    // True once the tab has finished loading url.
    bool loaded(int position, const QUrl &url) const
    {
        // qWaitFor's default 5 s limit applies. Both checks are needed: the tracker proves
        // loadFinished ran for that address, and isLoading rules out a newer load that has already
        // started.
        return QTest::qWaitFor([&] {
            const QWebEngineView *view = viewAt(position);
            return view && loads.finishedUrl.value(view) == url && !view->page()->isLoading();
        });
    }
    // The tabs opened after the first have finished loading the blank page.
    bool blankTabsLoaded() const
    {
        // Starts at position 2 because tab 1 is not opened on the blank page, and stops at the
        // first tab that fails.
        for (int position = 2; position <= tabs()->count(); ++position) {
            if (!loaded(position, blankPageUrl()))
                return false;
        }
        return true;
    }
};

// Every window caption checked below is this prefix, a title, and a closing "]".
const QString windowCaptionPrefix = QStringLiteral("Brambleworx - [");

// A server certificate that no browser trusts.
QSslConfiguration selfSignedTls()
{
    // The certificate and key come from the test data folder; qFatal stops the whole run if either
    // file cannot be opened.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QFile certFile(bw::test::TestEnvironment::sourcePath(QStringLiteral("tests/browser/data/selfsigned-cert.pem")));
    QFile keyFile(bw::test::TestEnvironment::sourcePath(QStringLiteral("tests/browser/data/selfsigned-key.pem")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        qFatal("The test certificate cannot be read");
    tls.setLocalCertificate(QSslCertificate(&certFile));
    // The key is read as an RSA key in QSslKey's default PEM encoding.
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    return tls;
}

} // namespace

class TestTabbedBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithTheFirstTabOnly()
    {
        Fixture f;
        QCOMPARE(f.tabs()->objectName(), QStringLiteral("TabStrip1"));
        QCOMPARE(f.tabs()->count(), 1);
        QCOMPARE(f.tags(), QList<qint32> {1});
        QCOMPARE(f.browserIndexes(), QList<qint32> {1});
        // Records can be looked up by position (an integer) or by a key made from the browser
        // index, which for browser 1 is "1_".
        QVERIFY(f.browser.colBrowsers().Item("1_"));
        QCOMPARE(f.browser.lngCurrentBrowser(), 1);
        QCOMPARE(f.browser.WebBrowser(1)->objectName(), QStringLiteral("WebBrowser_1"));
        QCOMPARE(f.browser.frontBrowser(), f.browser.WebBrowser(1));
    }

    // Trace: opening gives tabs 1–4. Closing position 2 leaves browsers 1, 3 and 4. Browser 3 then
    // sits at position 2, and closing it leaves 1 and 4, so browser 4 lives at position 2 with a
    // gap in the indexes.
    void closedTabsLeaveGapsAndEventsFindTheirTab()
    {
        Fixture f;
        for (int expected = 2; expected <= 4; ++expected)
            QCOMPARE(f.openBlankTab(), expected);
        QCOMPARE(f.browser.lngCurrentBrowser(), 4);

        f.select(2);
        QCOMPARE(f.closeFrontTab(), 3);
        f.select(2); // the old tab 3
        QCOMPARE(f.closeFrontTab(), 2);
        QCOMPARE(f.browserIndexes(), (QList<qint32> {1, 4}));
        QCOMPARE(f.tags(), (QList<qint32> {1, 4}));
        QCOMPARE(f.browser.colBrowsers().Item(2), f.browser.colBrowsers().Item("4_"));
        QVERIFY(!f.browser.WebBrowser(2));
        QVERIFY(!f.browser.WebBrowser(3));

        // Events of browser 4 now caption tab 2 and fill record 2.
        f.server.setPage(QStringLiteral("/four"), titledPage("Page in browser four"));
        f.select(2);
        f.browser.Browse_To_URL(f.address(QStringLiteral("/four")), TabTarget::Front);
        QVERIFY(f.loaded(2, f.url(QStringLiteral("/four"))));
        // Long titles are cut to 13 characters plus "...": "Page in browser four" becomes "Page in
        // brows...", while the tooltip and record keep the full title.
        QTRY_COMPARE(f.captionAt(2), QStringLiteral("Page in brows..."));
        QCOMPARE(f.tabs()->tabToolTip(1), QStringLiteral("Page in browser four"));
        QCOMPARE(f.browser.colBrowsers().Item(2)->Page_Title(), QStringLiteral("Page in browser four"));
        QCOMPARE(f.window.caption, windowCaptionPrefix + QStringLiteral("Page in browser four]"));

        // The next browser is 5: indexes grow past the gaps.
        QCOMPARE(f.openBlankTab(), 3);
        QCOMPARE(f.browserIndexes(), (QList<qint32> {1, 4, 5}));
        QVERIFY(f.browser.WebBrowser(5));
        QCOMPARE(f.browser.colBrowsers().Item("5_"), f.browser.colBrowsers().Item(3));
    }

    // Trace with the right-hand neighbour rule: closing position 3 leaves 1,2,4,5,6 with browser 4
    // moved to position 3. WindowClosing removes 5, then 2, leaving 1,4,6. The new tab becomes
    // browser 7 at position 4, in front.
    void stripViewsAndRecordsStayInStep()
    {
        Fixture f;
        f.browser.setWhenClosingTab(true);
        for (int expected = 2; expected <= 6; ++expected)
            QCOMPARE(f.openBlankTab(), expected);
        for (qint32 index = 1; index <= 6; ++index)
            f.browser.WebBrowser_TitleChange(f.tabOfBrowser(index), QStringLiteral("Title of browser %1").arg(index));

        // Closed in front, behind the front tab by its page, and in front by its page.
        f.select(3);
        QCOMPARE(f.closeFrontTab(), 5);
        QCOMPARE(f.shownView(), f.browser.WebBrowser(4));
        f.browser.WebBrowser_WindowClosing(f.tabOfBrowser(5));
        QCOMPARE(f.shownView(), f.browser.WebBrowser(4));
        f.select(2);
        f.browser.WebBrowser_WindowClosing(f.tabOfBrowser(2));
        QCOMPARE(f.openBlankTab(), 4);
        // Gives browser 7 a title so the tooltip check below also covers the tab opened last.
        f.browser.WebBrowser_TitleChange(f.tabOfBrowser(7), QStringLiteral("Title of browser 7"));

        QCOMPARE(f.tags(), (QList<qint32> {1, 4, 6, 7}));
        const colBrowser_Properties records = f.browser.colBrowsers();
        QCOMPARE(records.Count(), 4);
        for (int position = 1; position <= 4; ++position) {
            const BrowserTab *tab = f.browser.tab(position);
            // The record at a position, the record under that tab's browser key and the tab's own
            // record must be one and the same object.
            QCOMPARE(records.Item(position), tab->record());
            QCOMPARE(records.Item(browserKey(tab->browserIndex())), tab->record());
            QCOMPARE(f.tabs()->tabToolTip(position - 1),
                     QStringLiteral("Title of browser %1").arg(tab->browserIndex()));
        }
        // lngCurrentBrowser holds the front tab's position (4), not its browser index (7).
        QCOMPARE(f.browser.lngCurrentBrowser(), 4);
        QCOMPARE(f.tabs()->currentIndex(), 3);
        QCOMPARE(f.shownView(), f.browser.WebBrowser(7));
    }

    // The pause before a search tab navigates lets the window work; a tab closed
    // meanwhile sends nothing, and the next search tab still goes out.
    void searchTabClosedDuringItsPauseSendsNothing()
    {
        // The zero-delay timer fires inside that pause: it selects the new tab 2 and closes it,
        // and the assignment records whether closing left exactly one tab.
        Fixture f;
        f.server.setPage(QStringLiteral("/closed"), titledPage("Closed"));
        f.server.setPage(QStringLiteral("/kept"), titledPage("Kept"));
        bool closedDuringPause = false;
        QTimer::singleShot(0, &f.browser, [&] {
            f.select(2);
            closedDuringPause = f.closeFrontTab() == 1;
        });
        f.browser.Browse_To_URL(f.address(QStringLiteral("/closed")), TabTarget::NewSearch, false,
                                QStringLiteral("Alpha"), std::nullopt, QString(), 1);
        QTRY_VERIFY(closedDuringPause);
        QCOMPARE(f.tabs()->count(), 1);

        f.browser.Browse_To_URL(f.address(QStringLiteral("/kept")), TabTarget::NewSearch, false,
                                QStringLiteral("Beta"), std::nullopt, QString(), 2);
        QTRY_COMPARE(f.server.requestsFor(QStringLiteral("/kept")).size(), 1);
        // The closed search tab never sent its request, while the second search went out, so the
        // pause did not stop later searches.
        QVERIFY(f.server.requestsFor(QStringLiteral("/closed")).isEmpty());
        QCOMPARE(f.tabs()->count(), 2);
    }

    // The closed tab is still alive until deferred deletion. The new tab 3 reuses browser index 3,
    // so a handler that found its record by index alone would update the wrong tab.
    void aClosedTabsLateSignalsReachNothing()
    {
        Fixture f;
        f.openBlankTab();
        f.openBlankTab();
        QVERIFY(f.blankTabsLoaded());
        const QPointer<BrowserTab> closed = f.browser.tab(3);
        QCOMPARE(f.closeFrontTab(), 2);
        // The last tab closed, so the next one takes its browser index again.
        QCOMPARE(f.openBlankTab(), 3);
        QCOMPARE(f.tags(), (QList<qint32> {1, 2, 3}));
        QVERIFY(closed); // it goes once control is back in the event loop
        f.window.caption = QStringLiteral("unchanged");
        f.window.panels.clear();
        f.window.buttons.clear();

        // Emitting directly on the stale tab simulates signals queued before it closed; the
        // assertions below show none of them reached the new tab 3, its record or the window.
        Q_EMIT closed->titleChanged(QStringLiteral("Late title"));
        Q_EMIT closed->progressChanged(30, 60);
        Q_EMIT closed->statusTextChanged(QStringLiteral("http://late.test/"));
        Q_EMIT closed->commandStateChanged(HistoryCommand::Back, true);
        Q_EMIT closed->navigationStarting();
        Q_EMIT closed->documentCompleted();
        Q_EMIT closed->windowClosing();

        QCOMPARE(f.tags(), (QList<qint32> {1, 2, 3}));
        QCOMPARE(f.captionAt(3), QStringLiteral("Blank"));
        const BrowserRecord reopened = f.browser.tab(3)->record();
        QCOMPARE(reopened->Page_Title(), QString());
        QCOMPARE(reopened->Progress_Text(), QString());
        QVERIFY(!reopened->Back_Button() && !reopened->Refresh_Button());
        QCOMPARE(f.window.caption, QStringLiteral("unchanged"));
        QVERIFY(f.window.panels.isEmpty());
        QVERIFY(f.window.buttons.isEmpty());
        // Deletion happens on a later pass of the event loop.
        QTRY_VERIFY(!closed);
    }

    void closingTheFrontTabChoosesItsNeighbour_data()
    {
        QTest::addColumn<int>("closing");
        QTest::addColumn<bool>("goRight");
        QTest::addColumn<int>("front");
        QTest::addColumn<int>("frontBrowser");
        // Closing the last of four has no right neighbour, so both rows land on position 3
        // (browser 3). Closing position 2 moves browser 3 into position 2 for the right-hand rule,
        // or falls back to position 1 (browser 1) for the left-hand rule.
        QTest::newRow("last of four, right") << 4 << true << 3 << 3;
        QTest::newRow("last of four, left") << 4 << false << 3 << 3;
        QTest::newRow("second of four, right") << 2 << true << 2 << 3;
        QTest::newRow("second of four, left") << 2 << false << 1 << 1;
    }
    void closingTheFrontTabChoosesItsNeighbour()
    {
        QFETCH(int, closing);
        QFETCH(bool, goRight);
        QFETCH(int, front);
        QFETCH(int, frontBrowser);

        Fixture f;
        f.browser.setWhenClosingTab(goRight);
        for (int i = 0; i < 3; ++i)
            f.openBlankTab();
        QVERIFY(f.blankTabsLoaded());
        // Titles carry each record's index so the window caption shows which record came to the
        // front.
        for (const BrowserRecord &record : f.browser.colBrowsers().NewEnum())
            record->setPage_Title(QStringLiteral("page %1").arg(record->Current_Index()));

        f.select(closing);
        QCOMPARE(f.closeFrontTab(), 3);
        QCOMPARE(f.browser.lngCurrentBrowser(), front);
        QCOMPARE(f.tabs()->currentIndex(), front - 1);
        QCOMPARE(f.browser.frontBrowser(), f.browser.WebBrowser(frontBrowser));
        QCOMPARE(f.shownView(), f.browser.WebBrowser(frontBrowser));
        QCOMPARE(f.window.caption, windowCaptionPrefix + QStringLiteral("page %1]").arg(frontBrowser));
        QVERIFY(f.window.closeMenuEnabled);
    }

    void theFirstTabNeverCloses()
    {
        Fixture f;
        // With only the first tab, Remove returns 0 and switches the Close menu off.
        QCOMPARE(f.closeFrontTab(), 0);
        QVERIFY(!f.window.closeMenuEnabled);
        QCOMPARE(f.tabs()->count(), 1);

        f.window.closeMenuEnabled = true;
        f.openBlankTab();
        QVERIFY(f.blankTabsLoaded());
        f.select(1);
        f.browser.colBrowsers().Item(1)->setPage_Title(QStringLiteral("First"));
        f.browser.colBrowsers().Item(1)->setProgress_Text(QStringLiteral("7%"));
        f.window.caption.clear();
        f.window.panels.clear();
        // With the first tab in front nothing closes; the window is only refreshed.
        QCOMPARE(f.closeFrontTab(), 2);
        QCOMPARE(f.tabs()->count(), 2);
        QCOMPARE(f.window.caption, windowCaptionPrefix + QStringLiteral("First]"));
        QCOMPARE(f.window.panels.value(QStringLiteral("Progress")), QStringLiteral("7%"));
        QVERIFY(f.window.closeMenuEnabled);

        f.select(2);
        QCOMPARE(f.closeFrontTab(), 1);
        // Once only the first tab remains, the Close menu is switched off again.
        QVERIFY(!f.window.closeMenuEnabled);
        QCOMPARE(f.browserIndexes(), QList<qint32> {1});
    }

    void newTabKinds()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/first"), titledPage("First page"));
        f.server.setPage(QStringLiteral("/home"), titledPage("Home"));
        // The braces in the home address must reach the server unchanged, as the GID check below
        // shows.
        f.browser.setHomeUrl(f.address(QStringLiteral("/home?GID={1234}")));
        f.browser.Browse_To_URL(f.address(QStringLiteral("/first")), TabTarget::First);
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/first"))));
        // Short titles are padded with spaces to 16 characters: "First page" plus six spaces.
        QTRY_COMPARE(f.captionAt(1), QStringLiteral("First page      "));

        // FrontPage copies the front tab's caption and address into the new tab.
        QCOMPARE(f.browser.Add_Remove_Tab(TabAction::Add, NewTabKind::FrontPage), 2);
        QCOMPARE(f.captionAt(2), f.captionAt(1));
        QVERIFY(f.loaded(2, f.url(QStringLiteral("/first"))));
        QCOMPARE(f.browser.lngCurrentBrowser(), 2);

        // HomePage ignores the address passed and loads the home address. Its tab caption stays
        // "Blank" while the record's Tab_Title becomes the padded page title.
        QCOMPARE(f.browser.Add_Remove_Tab(TabAction::Add, NewTabKind::HomePage, QStringLiteral("ignored")), 3);
        QCOMPARE(f.captionAt(3), QStringLiteral("Blank"));
        QVERIFY(f.loaded(3, f.url(QStringLiteral("/home?GID={1234}"))));
        QCOMPARE(f.server.requestsFor(QStringLiteral("/home")).constLast().query.queryItemValue(QStringLiteral("GID")),
                 QStringLiteral("{1234}"));
        QCOMPARE(f.browser.colBrowsers().Item(3)->Tab_Title(), QStringLiteral("Home            "));

        QCOMPARE(f.openBlankTab(), 4);
        QCOMPARE(f.captionAt(4), QStringLiteral("Blank"));
        QVERIFY(f.loaded(4, blankPageUrl()));
        // The blank page shows makerSiteName() as its title.
        QTRY_COMPARE(f.viewAt(4)->title(), makerSiteName());

        // Staying on the current tab when one opens.
        f.browser.setNewWindow(true);
        QCOMPARE(f.openBlankTab(), 5);
        QCOMPARE(f.browser.lngCurrentBrowser(), 4);
        QCOMPARE(f.tabs()->currentIndex(), 3);
        QCOMPARE(f.shownView(), f.viewAt(4));
    }

    void searchTabsSendTheSiteRequest()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/search"), titledPage("Results for hello world"));

        // A body makes the search a POST. The header string is split on CRLF into separate
        // headers, and the last argument (3) is stored as the record's SiteIndexID.
        f.browser.Browse_To_URL(f.address(QStringLiteral("/search")), TabTarget::NewSearch, false,
                                QStringLiteral("Download Archive Central"), QByteArray("q=hello+world&lang=en"),
                                QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\nX-Site: three\r\n"), 3);
        QCOMPARE(f.tabs()->count(), 2);
        QTRY_COMPARE(f.server.requestsFor(QStringLiteral("/search")).size(), 1);
        const TestHttpServer::Request post = f.server.requestsFor(QStringLiteral("/search")).constFirst();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.body, QByteArray("q=hello+world&lang=en"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(post.header("X-Site"), QByteArray("three"));

        // The tab keeps the site's name; the page title goes to the tooltip and the record.
        QVERIFY(f.loaded(2, f.url(QStringLiteral("/search"))));
        QTRY_COMPARE(f.tabs()->tabToolTip(1), QStringLiteral("Results for hello world"));
        // A search tab's caption is the site name cut like a title: "Download Archive Central"
        // becomes "Download Arch...". A short name such as "Alpha" is left unpadded.
        QCOMPARE(f.captionAt(2), QStringLiteral("Download Arch..."));
        const BrowserRecord record = f.browser.colBrowsers().Item(2);
        QCOMPARE(record->SiteIndexID(), 3);
        QCOMPARE(record->Page_Title(), QStringLiteral("Results for hello world"));
        QCOMPARE(record->Tab_Title(), QStringLiteral("Results for h..."));

        // An address search: a GET with the headers and no body.
        f.browser.Browse_To_URL(f.address(QStringLiteral("/search?q=a%20b")), TabTarget::NewSearch, false,
                                QStringLiteral("Alpha"), std::nullopt, QStringLiteral("X-Site: one\r\n"), 1);
        QTRY_COMPARE(f.server.requestsFor(QStringLiteral("/search")).size(), 2);
        const TestHttpServer::Request get = f.server.requestsFor(QStringLiteral("/search")).constLast();
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.query.queryItemValue(QStringLiteral("q")), QStringLiteral("a b"));
        QCOMPARE(get.header("X-Site"), QByteArray("one"));
        QVERIFY(get.body.isEmpty());
        QVERIFY(f.loaded(3, f.url(QStringLiteral("/search?q=a%20b"))));
        // The server returns the same page for any query on /search, so tab 3's tooltip repeats
        // the first result title.
        QTRY_COMPARE(f.tabs()->tabToolTip(2), QStringLiteral("Results for hello world"));
        QCOMPARE(f.captionAt(3), QStringLiteral("Alpha"));
    }

    void browseToUrlChoosesTheTab_data()
    {
        QTest::addColumn<QString>("address"); // with {server}, {port} and {file} filled in
        QTest::addColumn<TabTarget>("tabTarget");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("tabsAfter");
        QTest::addColumn<int>("navigated"); // position of the tab sent there, 0 for none

        // Each row starts with three tabs; navigated is the position expected to load the address,
        // and 0 means no tab loads it.
        QTest::newRow("new tab") << QStringLiteral("{server}/page") << TabTarget::New << false << 4 << 4;
        QTest::newRow("prefix in capitals")
            << QStringLiteral("HTTP://127.0.0.1:{port}/page") << TabTarget::New << false << 4 << 4;
        QTest::newRow("front tab") << QStringLiteral("{server}/page") << TabTarget::Front << false << 3 << 3;
        QTest::newRow("first tab") << QStringLiteral("{server}/page") << TabTarget::First << false << 3 << 1;
        QTest::newRow("search tab") << QStringLiteral("{server}/page") << TabTarget::NewSearch << false << 4 << 4;
        QTest::newRow("tab 2 of three") << QStringLiteral("{server}/page") << TabTarget::at(2) << false << 3 << 2;
        QTest::newRow("tab 3 of three") << QStringLiteral("{server}/page") << TabTarget::at(3) << false << 3 << 3;
        // A position past the last tab falls back to opening a new tab, at position 4.
        QTest::newRow("tab 7 of three opens a new tab")
            << QStringLiteral("{server}/page") << TabTarget::at(7) << false << 4 << 4;
        QTest::newRow("file path refused") << QStringLiteral("{file}") << TabTarget::New << false << 3 << 0;
        // A local file path is refused unless force is true.
        QTest::newRow("file path forced") << QStringLiteral("{file}") << TabTarget::New << true << 4 << 4;
        QTest::newRow("ftp text file refused") << QStringLiteral("ftp://127.0.0.1:1/readme.txt") << TabTarget::New << false << 3 << 0;
        // The engine has no FTP: the download's tab opens, and shows nothing.
        QTest::newRow("ftp exe allowed") << QStringLiteral("ftp://127.0.0.1:1/setup.exe") << TabTarget::New << false << 4 << 0;
    }
    void browseToUrlChoosesTheTab()
    {
        QFETCH(QString, address);
        QFETCH(TabTarget, tabTarget);
        QFETCH(bool, force);
        QFETCH(int, tabsAfter);
        QFETCH(int, navigated);

        Fixture f;
        f.server.setPage(QStringLiteral("/page"), titledPage("Page"));
        QFile file(f.env.path(QStringLiteral("local.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(titledPage("Local file"));
        file.close();
        // Fills the placeholders from this fixture's server and from a file written in the test
        // environment's folder.
        address.replace(QStringLiteral("{server}"), f.address(QString()))
            .replace(QStringLiteral("{port}"), QString::number(f.server.port()))
            .replace(QStringLiteral("{file}"), file.fileName());

        f.openBlankTab();
        f.openBlankTab();
        QVERIFY(f.blankTabsLoaded());
        f.browser.Browse_To_URL(address, tabTarget, force);
        QCOMPARE(f.tabs()->count(), tabsAfter);
        // fromUserInput turns the bare file path into a file URL, so isLocalFile picks the
        // expected title.
        const QUrl target = QUrl::fromUserInput(address);
        if (navigated) {
            QVERIFY(f.loaded(navigated, target));
            QTRY_COMPARE(f.viewAt(navigated)->title(), target.isLocalFile() ? QStringLiteral("Local file") : QStringLiteral("Page"));
        }
        // /page is requested exactly once, and only in rows that actually navigated to it.
        QCOMPARE(f.server.requestsFor(QStringLiteral("/page")).size(), target.path() == QLatin1String("/page") && navigated ? 1 : 0);
        // No tab other than the navigated one may show the target, which proves only one tab was
        // used.
        for (int position = 1; position <= f.tabs()->count(); ++position) {
            if (position != navigated)
                QVERIFY(f.viewAt(position)->url() != target);
        }
    }

    void browseToUrlFailsForTabsThatDoNotExist()
    {
        Fixture f;
        try {
            // A negative position throws AppError naming Browse_To_URL, and no tab is added.
            f.browser.Browse_To_URL(QStringLiteral("http://127.0.0.1:1/"), TabTarget::at(-2));
            QFAIL("navigating tab -2 raised nothing");
        } catch (const bw::AppError &error) {
            QCOMPARE(error.source(), QStringLiteral("Browse_To_URL"));
        }
        QCOMPARE(f.tabs()->count(), 1);
    }

    void pagesClosingTheirOwnWindow()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/close"), titledPage("Closing", "<script>window.close()</script>"));
        f.server.setPage(QStringLiteral("/popup"), titledPage("Popup"));
        f.server.setPage(QStringLiteral("/opener"), titledPage("Opener", "<script>window.open('/popup')</script>"));

        // The first tab refuses.
        QSignalSpy firstAsked(f.viewAt(1)->page(), &QWebEnginePage::windowCloseRequested);
        f.browser.Browse_To_URL(f.address(QStringLiteral("/close")), TabTarget::First);
        QTRY_COMPARE(firstAsked.count(), 1);
        QCOMPARE(f.tabs()->count(), 1);
        QVERIFY(f.browser.WebBrowser(1));

        // Tab 2 opens the pop-up in tab 3; tab 4 opens in front of it.
        f.browser.Browse_To_URL(f.address(QStringLiteral("/opener")), TabTarget::New);
        QTRY_COMPARE(f.tabs()->count(), 3);
        QVERIFY(f.loaded(3, f.url(QStringLiteral("/popup"))));
        QCOMPARE(f.openBlankTab(), 4);
        QVERIFY(f.loaded(4, blankPageUrl()));
        f.browser.colBrowsers().Item(4)->setPage_Title(QStringLiteral("fourth"));

        // Tab 3, behind the front tab, closes itself: the same browser stays in front.
        f.viewAt(3)->page()->runJavaScript(QStringLiteral("window.close()"));
        QTRY_COMPARE(f.tabs()->count(), 3);
        QCOMPARE(f.browserIndexes(), (QList<qint32> {1, 2, 4}));
        QCOMPARE(f.tags(), (QList<qint32> {1, 2, 4}));
        QCOMPARE(f.browser.lngCurrentBrowser(), 3);
        QCOMPARE(f.tabs()->currentIndex(), 2);
        QCOMPARE(f.shownView(), f.browser.WebBrowser(4));

        // A pop-up in front (browser 5) that closes at once: the tab to its left comes
        // to the front, and the window shows that tab again.
        f.window.caption = QStringLiteral("stale");
        // Tab 1 already fetched /close once, so the wait below compares against this baseline.
        const qsizetype closeRequests = f.server.requestsFor(QStringLiteral("/close")).size();
        // The pop-up becomes browser 5 in front and closes as soon as it loads. Front goes back to
        // its left neighbour, browser 4, whose record title "fourth" replaces the stale caption.
        f.viewAt(2)->page()->runJavaScript(QStringLiteral("window.open('/close')"));
        QTRY_COMPARE(f.server.requestsFor(QStringLiteral("/close")).size(), closeRequests + 1);
        QTRY_VERIFY(!f.browser.WebBrowser(5));
        QCOMPARE(f.tabs()->count(), 3);
        QCOMPARE(f.browserIndexes(), (QList<qint32> {1, 2, 4}));
        QCOMPARE(f.browser.lngCurrentBrowser(), 3);
        QCOMPARE(f.shownView(), f.browser.WebBrowser(4));
        QCOMPARE(f.window.caption, windowCaptionPrefix + QStringLiteral("fourth]"));
    }

    void backAndForwardFollowTheHistory()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/a"), titledPage("A"));
        f.server.setPage(QStringLiteral("/b"), titledPage("B"));
        f.browser.Browse_To_URL(f.address(QStringLiteral("/a")), TabTarget::First);
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/a"))));
        f.browser.Browse_To_URL(f.address(QStringLiteral("/b")), TabTarget::First);
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/b"))));
        QTRY_COMPARE(f.window.buttons.value(QStringLiteral("Back")), true);
        // The default of true means the check passes only when the key was actually recorded as
        // false, not merely missing.
        QCOMPARE(f.window.buttons.value(QStringLiteral("Forward"), true), false);
        QCOMPARE(f.window.buttons.value(QStringLiteral("Refresh")), true);
        QCOMPARE(f.window.buttons.value(QStringLiteral("Stop")), true);
        const BrowserRecord first = f.browser.colBrowsers().Item(1);
        QVERIFY(first->Back_Button() && !first->Forward_Button() && first->Refresh_Button() && first->Stop_Button());

        f.viewAt(1)->back();
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/a"))));
        QTRY_COMPARE(f.window.buttons.value(QStringLiteral("Forward")), true);
        QTRY_COMPARE(f.window.buttons.value(QStringLiteral("Back"), true), false);

        // A fresh tab in front shows its own (empty) history; going back shows tab 1's again.
        f.openBlankTab();
        QVERIFY(f.loaded(2, blankPageUrl()));
        QCOMPARE(f.window.buttons.value(QStringLiteral("Forward")), false);
        QCOMPARE(f.window.buttons.value(QStringLiteral("Back")), false);
        f.select(1);
        // Selecting tab 1 repaints the buttons from its record, which still holds Forward on and
        // Back off.
        QCOMPARE(f.window.buttons.value(QStringLiteral("Forward")), true);
        QCOMPARE(f.window.buttons.value(QStringLiteral("Back")), false);
    }

    void progressAndStatusShowOnlyForTheFrontTab()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/p"), titledPage("P"));
        f.openBlankTab();
        QVERIFY(f.blankTabsLoaded());

        // Tab 1 loads in the background: its record follows, the panel does not.
        f.window.panels[QStringLiteral("Progress")] = QStringLiteral("untouched");
        f.browser.colBrowsers().Item(1)->setProgress_Text(QString());
        f.browser.Browse_To_URL(f.address(QStringLiteral("/p")), TabTarget::First);
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/p"))));
        QCOMPARE(f.window.panels.value(QStringLiteral("Progress")), QStringLiteral("untouched"));
        f.select(1);
        QCOMPARE(f.window.panels.value(QStringLiteral("Progress")), QStringLiteral("100%"));

        f.browser.WebBrowser_ProgressChange(f.tabOfBrowser(1), 30, 60);
        // 30 of 60 is shown as 50%; tab 1 is in front, so the panel shows it too.
        QCOMPARE(f.window.panels.value(QStringLiteral("Progress")), QStringLiteral("50%"));
        f.browser.WebBrowser_ProgressChange(f.tabOfBrowser(2), 1, 4);
        // Tab 2 is behind: 1 of 4 goes into its record as 25% and the panel keeps 50%.
        QCOMPARE(f.browser.colBrowsers().Item(2)->Progress_Text(), QStringLiteral("25%"));
        QCOMPARE(f.window.panels.value(QStringLiteral("Progress")), QStringLiteral("50%"));
        f.browser.WebBrowser_ProgressChange(f.tabOfBrowser(1), 0, 60);
        // A progress of 0 leaves the record at its previous 50%.
        QCOMPARE(f.browser.colBrowsers().Item(1)->Progress_Text(), QStringLiteral("50%"));

        f.browser.WebBrowser_StatusTextChange(f.tabOfBrowser(1), QStringLiteral("http://a.test/link"));
        QCOMPARE(f.window.panels.value(QStringLiteral("StatusText")), QStringLiteral("http://a.test/link"));
        f.browser.WebBrowser_StatusTextChange(f.tabOfBrowser(2), QStringLiteral("http://b.test/"));
        QCOMPARE(f.window.panels.value(QStringLiteral("StatusText")), QStringLiteral("http://a.test/link"));
        // Status text from a background tab is not even kept in its record, so switching to it
        // below clears the panel.
        QCOMPARE(f.browser.colBrowsers().Item(2)->Status_Text(), QString());
        f.select(2);
        QCOMPARE(f.window.panels.value(QStringLiteral("StatusText")), QString());
        QCOMPARE(f.window.panels.value(QStringLiteral("Progress")), QStringLiteral("25%"));
    }

    void navigationFollowsTheSecurityAlertsMenu()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/p"), titledPage("P"));
        BrowserPage *page = f.browser.tab(1)->page();

        f.browser.Browse_To_URL(f.address(QStringLiteral("/p")), TabTarget::First);
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/p"))));
        // With the window's criticalErrors flag off, a successful navigation leaves the page
        // silent.
        QVERIFY(page->isSilent());

        f.window.criticalErrors = true;
        page->triggerAction(QWebEnginePage::Reload);
        QTRY_VERIFY(!page->isSilent());

        // A failed navigation lifts the silence until the next navigation.
        f.window.criticalErrors = false;
        const QUrl unreachable(QStringLiteral("http://127.0.0.1:1/nothing-listens-here"));
        f.browser.Browse_To_URL(unreachable.toString(), TabTarget::First);
        // loadFinished fires for a failed load as well, so loaded() can wait on an address nobody
        // serves.
        QVERIFY(f.loaded(1, unreachable));
        QVERIFY(!page->isSilent());
        f.browser.Browse_To_URL(f.address(QStringLiteral("/p")), TabTarget::First);
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/p"))));
        QVERIFY(page->isSilent());
    }

    void invalidCertificatesAreRefusedOrAsked_data()
    {
        QTest::addColumn<bool>("alerts");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("answer"); // Prompt::Answer; ignored when no question is expected
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        // Alerts off refuses silently. Alerts on asks Yes/No, except while a batch runs, when the
        // page is refused with a notice in the tab's tooltip.
        QTest::newRow("alerts off: refused without a word")
            << false << false << int(bw::Prompt::Answer::Yes) << false << false;
        QTest::newRow("alerts on, No") << true << false << int(bw::Prompt::Answer::No) << true << false;
        QTest::newRow("alerts on, Yes") << true << false << int(bw::Prompt::Answer::Yes) << true << true;
        QTest::newRow("alerts on, batch running: refused with a notice")
            << true << true << int(bw::Prompt::Answer::Yes) << false << false;
    }
    void invalidCertificatesAreRefusedOrAsked()
    {
        QFETCH(bool, alerts);
        QFETCH(bool, batch);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opened);

        Fixture f;
        bw::test::ScriptedPrompt prompt;
        // Queued in every row; rows that expect no question leave it unused.
        prompt.queueAnswer(static_cast<bw::Prompt::Answer>(answer));
        TestHttpServer secure(selfSignedTls());
        secure.setPage(QStringLiteral("/secret"), titledPage("Behind a bad certificate"));

        f.window.criticalErrors = alerts;
        f.browser.setBatchRunning(batch);
        f.browser.Browse_To_URL(secure.url(QStringLiteral("/secret")).toString(), TabTarget::New);
        // A refused page still finishes loading in tab 2, so this wait succeeds in every row.
        QVERIFY(f.loaded(2, secure.url(QStringLiteral("/secret"))));
        QCOMPARE(f.tabs()->tabToolTip(1).endsWith(QStringLiteral("Invalid certificate, page refused: 127.0.0.1")),
                 batch);

        QCOMPARE(prompt.shown().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(prompt.shown().constFirst().buttons, bw::Prompt::Buttons::YesNo);
            QVERIFY(prompt.shown().constFirst().text.contains(QStringLiteral("127.0.0.1")));
        }
        // The server records a request only when the certificate was accepted.
        QCOMPARE(!secure.requestsFor(QStringLiteral("/secret")).isEmpty(), opened);
        if (opened)
            QTRY_COMPARE(f.viewAt(2)->title(), QStringLiteral("Behind a bad certificate"));
    }

    void aTabClosedBeforeItsCertificateQuestionAsksNothing()
    {
        Fixture f;
        bw::test::ScriptedPrompt prompt;
        TestHttpServer secure(selfSignedTls());
        f.window.criticalErrors = true;
        f.browser.Browse_To_URL(secure.url(QStringLiteral("/secret")).toString(), TabTarget::New);
        const QPointer<BrowserTab> closing = f.browser.tab(2);
        // Closed right after the engine reports the certificate, before any question.
        QObject::connect(closing->page(), &QWebEnginePage::certificateError, &f.browser,
                         [&f] { f.closeFrontTab(); });
        QTRY_VERIFY(!closing);
        QCOMPARE(f.tabs()->count(), 1);
        QVERIFY(prompt.shown().isEmpty());
        QVERIFY(secure.requestsFor(QStringLiteral("/secret")).isEmpty());
    }

    void aFailingEventHandlerIsLoggedAndTheTabsGoOn()
    {
        // A window whose caption cannot be set while a search tab shows its results.
        struct BrokenCaption : RecordingWindow
        {
            void setWindowCaption(const QString &text) override
            {
                if (text.contains(QStringLiteral("Results")))
                    throw bw::AppError(9, QStringLiteral("Subscript out of range"), QStringLiteral("frmMain"));
                RecordingWindow::setWindowCaption(text);
            }
        } window;
        bw::test::TestEnvironment env;
        TestHttpServer server;
        server.setPage(QStringLiteral("/results"), titledPage("Results"));
        server.setPage(QStringLiteral("/other"), titledPage("Other page"));
        QWebEngineProfile profile;
        // Built without Fixture because the window must be the throwing subclass; the environment
        // is still needed to read the error log.
        TabbedBrowser browser(window, &profile);

        browser.Browse_To_URL(server.url(QStringLiteral("/results")).toString(), TabTarget::NewSearch, false,
                              QStringLiteral("Site"), std::nullopt, QString(), 1);
        QTRY_VERIFY(!env.errorLogLines().isEmpty());
        for (const QString &record : env.errorLogLines()) {
            // Each logged line carries the error number, the description and a function name
            // starting with WebBrowser_, joined by "!#!".
            QVERIFY2(record.contains(QStringLiteral("!#!Error Number: 9!#!Error Description: Subscript out of range"
                                                    "!#!Function Name: WebBrowser_")),
                     qPrintable(record));
        }

        browser.Browse_To_URL(server.url(QStringLiteral("/other")).toString(), TabTarget::New);
        // A later tab still opens and gets its caption (position 3 is tab index 2), so the failing
        // handler did not stop the browser.
        QTRY_COMPARE(browser.TabStrip1()->tabText(2), QStringLiteral("Other page      "));
    }

    // Fixture has no PopupBlocker, so window.open opens the pop-up as tab 2 and puts it in front.
    void aPageOpeningAWindowGetsANewTab()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/popup"), titledPage("Popup"));
        f.server.setPage(QStringLiteral("/opener"), titledPage("Opener", "<script>window.open('/popup')</script>"));
        f.browser.Browse_To_URL(f.address(QStringLiteral("/opener")), TabTarget::First);
        QTRY_COMPARE(f.tabs()->count(), 2);
        QVERIFY(f.loaded(2, f.url(QStringLiteral("/popup"))));
        QCOMPARE(f.browserIndexes(), (QList<qint32> {1, 2}));
        QCOMPARE(f.browser.lngCurrentBrowser(), 2);
        QTRY_COMPARE(f.captionAt(2), QStringLiteral("Popup           "));
    }

    void aCrashedPageMarksOnlyItsTab()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/after"), titledPage("Still working"));
        f.openBlankTab();
        QVERIFY(f.blankTabsLoaded());
        const QString secondCaption = f.captionAt(2);

        // force is true so the internal crash address is accepted; it opens in a new tab at
        // position 3.
        f.browser.Browse_To_URL(QStringLiteral("chrome://crash"), TabTarget::New, true);
        QTRY_COMPARE(f.captionAt(3), QStringLiteral("Page crashed    "));
        QVERIFY(f.tabs()->tabToolTip(2).contains(QStringLiteral("stopped working")));
        QCOMPARE(f.window.caption, windowCaptionPrefix + QStringLiteral("The page in this tab has stopped working.]"));
        // Only the crashed tab changes; tab 2 keeps its caption.
        QCOMPARE(f.captionAt(2), secondCaption);

        f.browser.Browse_To_URL(f.address(QStringLiteral("/after")), TabTarget::First);
        QVERIFY(f.loaded(1, f.url(QStringLiteral("/after"))));
        QTRY_COMPARE(f.tabs()->tabToolTip(0), QStringLiteral("Still working"));
        // The crashed tab is still in front, so closing it leaves two tabs.
        QCOMPARE(f.closeFrontTab(), 2);
    }
};

QTEST_MAIN(TestTabbedBrowser)
#include "tst_tabbedbrowser.moc"
