/*
 * Drives the tab commands of a tabbed browser through the same actions, menu entries, mouse clicks
 * and timer a main window would give them, and checks the page saving that goes with them. Each
 * test builds a fresh Fixture, so no tabs, pages or files carry over between tests. Tab positions
 * and browser indexes are 1-based throughout, while QTabBar counts from 0. Pages come from a local
 * HTTP server, and the save tests answer the file dialog in advance and read back prompts from a
 * ScriptedPrompt.
 */
#include "browser/BrowserPage.h"
#include "browser/BrowserRules.h"
#include "browser/BrowserTab.h"
#include "browser/SavePage.h"
#include "browser/TabCommands.h"
#include "browser/TabbedBrowser.h"
#include "common/CDialog.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace bw::browser;
using bw::test::TestHttpServer;

using bw::test::RecordingWindow;

namespace {

// The title goes into both the title element and the body heading, so the saved copy of the page
// holds it as text.
QByteArray titledPage(const QByteArray &title)
{
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>";
}

// The object name equals the text so findChild can look it up, and adding it to the owner makes it
// a toolbar button or a menu entry.
QAction *namedAction(QWidget *owner, const QString &name)
{
    auto *action = new QAction(name, owner);
    action->setObjectName(name);
    owner->addAction(action);
    return action;
}

// The tabs with the toolbar, tab menu and timer the commands drive, and a server.
struct Fixture
{
    // The save tests expect paths built with env.path to turn up in the listing of
    // env.programFolder.
    bw::test::TestEnvironment env;
    TestHttpServer server;
    QWebEngineProfile profile;
    RecordingWindow window;
    QWidget mainWindow;
    // Members are built in declaration order, so the profile and window already exist here. The
    // views are children of mainWindow, which is destroyed before the profile they use.
    TabbedBrowser *browser = new TabbedBrowser(window, &profile, &mainWindow);
    QToolBar *tbMain = new QToolBar(&mainWindow);
    QMenu *mnuPopupMainTab = new QMenu(&mainWindow);
    // Owned by the fixture so tests can spy on its timeout and check whether it is still running.
    QTimer tmrDouble_Click_Tabs;
    TabCommands *commands = nullptr;

    Fixture()
    {
        QAction *newButton = namedAction(tbMain, QStringLiteral("New"));
        auto *newMenu = new QMenu(tbMain);
        for (const char *key : {"NewCurrent", "NewHome", "NewBlank"})
            namedAction(newMenu, QLatin1String(key));
        newButton->setMenu(newMenu);
        for (const char *key : {"Back", "Forward", "Stop", "Refresh"})
            namedAction(tbMain, QLatin1String(key));
        for (const char *name : {"mnuClose", "mnuCloseAll", "mnuGoto_First_Tab", "mnuGoto_Last_Tab"})
            namedAction(mnuPopupMainTab, QLatin1String(name));
        // By now every named action exists; the tests trigger them by name and expect TabCommands
        // to act on them.
        commands = new TabCommands(*browser, tbMain, mnuPopupMainTab, &tmrDouble_Click_Tabs, &mainWindow);

        auto *layout = new QVBoxLayout(&mainWindow);
        layout->addWidget(tbMain);
        layout->addWidget(browser);
        mainWindow.resize(900, 600);
        mainWindow.show();
        // Mouse clicks need an exposed window with laid-out tab rectangles. On failure QVERIFY
        // returns from the constructor, and the test is marked failed.
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    }

    QTabBar *tabs() const { return browser->TabStrip1(); }
    // Searches the popup menu's children by object name and returns null when no entry has that
    // name.
    QAction *entry(const char *name) const { return mnuPopupMainTab->findChild<QAction *>(QLatin1String(name)); }
    // Adds blank tabs until the strip holds total tabs and does nothing if it already holds that
    // many; openTabs(4) on a fresh fixture with one tab adds three.
    void openTabs(int total)
    {
        while (tabs()->count() < total)
            browser->Add_Remove_Tab(TabAction::Add, NewTabKind::BlankPage);
    }
    // The browser index of each tab in strip order shows which of the original tabs are left; {1,
    // 2, 4} means the third was closed.
    QList<qint32> tags() const
    {
        QList<qint32> result;
        for (int position = 1; position <= tabs()->count(); ++position)
            result.append(browser->tab(position)->browserIndex());
        return result;
    }
    void rightClickTab(int position)
    {
        QTest::mouseClick(tabs(), Qt::RightButton, {}, tabs()->tabRect(position - 1).center());
    }
    // Quick clicks on one tab as the platform delivers them: every second click of a
    // run arrives as a double-click event after the first click's press and release.
    void clickTabQuickly(int position, int clicks)
    {
        const QPoint at = tabs()->tabRect(position - 1).center();
        for (int click = 1; click <= clicks; ++click) {
            if (click % 2 == 0) {
                QTest::mouseDClick(tabs(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(tabs(), Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(tabs(), Qt::LeftButton, {}, at);
            }
        }
    }
    bool loaded(QWebEngineView *view, const QUrl &url) const
    {
        // Both conditions matter, because the URL changes before loading ends. The wait lasts up
        // to 20 seconds and returns false on timeout, so the caller's QVERIFY fails.
        return QTest::qWaitFor([&] { return view->url() == url && !view->page()->isLoading(); }, 20000);
    }
};

} // namespace

class TestTabCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Close all leaves a lone tab alone; with five tabs it closes the fifth down to the second and
    // leaves tab 1 in front.
    void closeAllClosesFromTheLastDownToTheSecond()
    {
        Fixture f;
        f.entry("mnuCloseAll")->trigger();
        QCOMPARE(f.tabs()->count(), 1);

        f.openTabs(5);
        QList<qint32> closed;
        for (qint32 index = 2; index <= 5; ++index) {
            // Each destroyed signal appends its own index, so the list records the order in which
            // the browsers went away. The mainWindow context drops the connection if that window
            // goes first.
            QObject::connect(f.browser->WebBrowser(index), &QObject::destroyed, &f.mainWindow,
                             [&closed, index] { closed.append(index); });
        }
        f.entry("mnuCloseAll")->trigger();
        QCOMPARE(f.tags(), QList<qint32> {1});
        QCOMPARE(f.browser->lngCurrentBrowser(), 1);
        QCOMPARE(f.browser->frontBrowser(), f.browser->WebBrowser(1));
        // QTRY waits because destruction can come later from the event loop.
        QTRY_COMPARE(closed, (QList<qint32> {5, 4, 3, 2}));
    }

    // Close does nothing while tab 1 is in front, and closes the tab in front when it is the last
    // one.
    void closeSparesTheFirstTab()
    {
        Fixture f;
        f.openTabs(3);
        f.entry("mnuGoto_First_Tab")->trigger();
        QCOMPARE(f.browser->lngCurrentBrowser(), 1);
        f.entry("mnuClose")->trigger();
        QCOMPARE(f.tabs()->count(), 3);

        f.entry("mnuGoto_Last_Tab")->trigger();
        QCOMPARE(f.browser->lngCurrentBrowser(), 3);
        f.entry("mnuClose")->trigger();
        QCOMPARE(f.tags(), (QList<qint32> {1, 2}));
    }

    // Only two quick clicks on a tab other than the first close it; one click, three clicks, or
    // two on tab 1 leave all four tabs.
    void clicksOnATab_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QList<qint32>>("tagsAfter");
        QTest::newRow("two on tab 3") << 3 << 2 << QList<qint32> {1, 2, 4};
        QTest::newRow("two on tab 1") << 1 << 2 << QList<qint32> {1, 2, 3, 4};
        QTest::newRow("one on tab 3") << 3 << 1 << QList<qint32> {1, 2, 3, 4};
        QTest::newRow("three on tab 3") << 3 << 3 << QList<qint32> {1, 2, 3, 4};
    }
    void clicksOnATab()
    {
        QFETCH(int, position);
        QFETCH(int, clicks);
        QFETCH(QList<qint32>, tagsAfter);
        Fixture f;
        f.openTabs(4);
        // Counts timeouts of the double-click timer; each run of clicks is expected to end in
        // exactly one.
        QSignalSpy ticks(&f.tmrDouble_Click_Tabs, &QTimer::timeout);
        f.clickTabQuickly(position, clicks);
        // Whatever the count, the clicked tab comes to the front at once.
        QCOMPARE(f.browser->lngCurrentBrowser(), position);
        QTRY_COMPARE(ticks.count(), 1);
        // Checked only after the timer fires, so it sees the outcome of the whole run of clicks.
        QCOMPARE(f.tags(), tagsAfter);
        QVERIFY(!f.tmrDouble_Click_Tabs.isActive());

        // The count starts afresh: a later double click closes the tab in front.
        f.clickTabQuickly(2, 2);
        QTRY_COMPARE(ticks.count(), 2);
        // Tab 2 is never the first tab, so the fresh double click closes it; after the row "two on
        // tab 3", three tabs drop to two.
        QCOMPARE(f.tabs()->count(), tagsAfter.size() - 1);
    }

    // For one tab, every entry is off. On the first of three, Close and Go to first are off. On
    // the last of three, only Go to last is off.
    void rightClickSetsUpTheTabMenu_data()
    {
        QTest::addColumn<int>("tabCount");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("enabled"); // Close, Close all, first, last as 1 or 0
        QTest::newRow("one tab") << 1 << 1 << QStringLiteral("0000");
        QTest::newRow("first of three") << 3 << 1 << QStringLiteral("0101");
        QTest::newRow("middle of three") << 3 << 2 << QStringLiteral("1111");
        QTest::newRow("last of three") << 3 << 3 << QStringLiteral("1110");
    }
    void rightClickSetsUpTheTabMenu()
    {
        QFETCH(int, tabCount);
        QFETCH(int, clicked);
        QFETCH(QString, enabled);
        Fixture f;
        f.openTabs(tabCount);
        // Moves the front tab away from the one to be clicked, so the check below proves the right
        // click brought it forward. With a single tab both are tab 1.
        f.entry("mnuGoto_First_Tab")->trigger();
        if (clicked == 1)
            f.entry("mnuGoto_Last_Tab")->trigger();

        f.rightClickTab(clicked);
        // The tab under the pointer came to the front before the menu opened.
        QCOMPARE(f.browser->lngCurrentBrowser(), clicked);
        QTRY_VERIFY(f.mnuPopupMainTab->isVisible());
        QString states;
        for (const char *name : {"mnuClose", "mnuCloseAll", "mnuGoto_First_Tab", "mnuGoto_Last_Tab"})
            states += f.entry(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(states, enabled);
        f.mnuPopupMainTab->hide();
        // A right click must not start the double-click timer.
        QVERIFY(!f.tmrDouble_Click_Tabs.isActive());
    }

    // Back, Forward and Refresh act on the front tab. The New button and its menu entries open
    // tabs that come to the front.
    void toolbarDrivesTheFrontTab()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/a"), titledPage("Page A"));
        f.server.setPage(QStringLiteral("/b"), titledPage("Page B"));
        f.server.setPage(QStringLiteral("/home"), titledPage("Home"));
        f.browser->setHomeUrl(f.server.url(QStringLiteral("/home")).toString());
        QWebEngineView *first = f.browser->WebBrowser(1);
        f.browser->Browse_To_URL(f.server.url(QStringLiteral("/a")).toString(), TabTarget::Front);
        QVERIFY(f.loaded(first, f.server.url(QStringLiteral("/a"))));
        f.browser->Browse_To_URL(f.server.url(QStringLiteral("/b")).toString(), TabTarget::Front);
        QVERIFY(f.loaded(first, f.server.url(QStringLiteral("/b"))));

        // The key "BACK" differs in case from the action name "Back" and still goes back.
        f.commands->tbMain_ButtonClick(QStringLiteral("BACK"));
        QVERIFY(f.loaded(first, f.server.url(QStringLiteral("/a"))));
        f.tbMain->findChild<QAction *>(QStringLiteral("Forward"))->trigger();
        QVERIFY(f.loaded(first, f.server.url(QStringLiteral("/b"))));
        // Counting server requests shows that Refresh fetched /b again rather than only showing it
        // again.
        const qsizetype fetched = f.server.requestsFor(QStringLiteral("/b")).size();
        f.tbMain->findChild<QAction *>(QStringLiteral("Refresh"))->trigger();
        QTRY_COMPARE(f.server.requestsFor(QStringLiteral("/b")).size(), fetched + 1);
        QVERIFY(f.loaded(first, f.server.url(QStringLiteral("/b"))));

        // New tabs: the front page (the plain button), the home page, the blank page.
        f.tbMain->findChild<QAction *>(QStringLiteral("New"))->trigger();
        QVERIFY(f.loaded(f.browser->WebBrowser(2), f.server.url(QStringLiteral("/b"))));
        // A lowercase key reaches the NewHome entry of the New menu.
        f.commands->tbMain_ButtonMenuClick(QStringLiteral("newhome"));
        QVERIFY(f.loaded(f.browser->WebBrowser(3), f.server.url(QStringLiteral("/home"))));
        f.tbMain->findChild<QAction *>(QStringLiteral("NewBlank"))->trigger();
        QVERIFY(f.loaded(f.browser->WebBrowser(4), blankPageUrl()));
        // Tab 4 holds the blank page and is in front, so a copy of the current page is blank as
        // well.
        f.commands->tbMain_ButtonMenuClick(QStringLiteral("NewCurrent"));
        QVERIFY(f.loaded(f.browser->WebBrowser(5), blankPageUrl()));
        QCOMPARE(f.browser->lngCurrentBrowser(), 5);
    }

    void savePageFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Results for hello" << "Results for hello.html";
        QTest::newRow("separators") << "a/b\\c: \"d\" <e>|f?*" << "a_b_c_ _d_ _e__f__.html";
        QTest::newRow("empty") << "  " << "page.html";
        QTest::newRow("hidden") << ".profile" << "page.profile.html";
    }
    void savePageFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(pageFileName(title), name);
    }

    // The file extension picks the format: .html gives markup starting with "<", and .mht gives a
    // web archive starting with "From:".
    void savePageAs_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("html") << QStringLiteral("saved.html") << QByteArray("<");
        QTest::newRow("web archive") << QStringLiteral("saved.mht") << QByteArray("From:");
    }
    void savePageAs()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, starts);
        Fixture f;
        bw::test::ScriptedPrompt prompt;
        f.server.setPage(QStringLiteral("/a"), titledPage("Page to keep"));
        QWebEngineView *first = f.browser->WebBrowser(1);
        f.browser->Browse_To_URL(f.server.url(QStringLiteral("/a")).toString(), TabTarget::Front);
        QVERIFY(f.loaded(first, f.server.url(QStringLiteral("/a"))));

        const QString target = f.env.path(fileName);
        // An older file of that name is replaced.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The next file dialog returns this path without user input.
        bw::CDialog::setNextFileName(target);
        SavePageAs(first->page(), &f.mainWindow);
        // More than 3 bytes means the three-byte "old" content was replaced; the wait allows 20
        // seconds for the asynchronous save.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() > 3, 20000);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray content = saved.readAll();
        QVERIFY(content.startsWith(starts));
        QVERIFY(content.contains("Page to keep"));
        // The folder holds only the target, so no temporary or extra files stay behind, hidden
        // ones included.
        QCOMPARE(QDir(f.env.programFolder()).entryList(QDir::Files | QDir::Hidden), QStringList {fileName});
        // A successful save shows no prompt.
        QVERIFY(prompt.shown().isEmpty());
    }

    // In the first row, taken.html/inside is a file and cannot be a folder. In the second, a
    // folder already has the target's name.
    void failedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a file for a folder") << QStringLiteral("taken.html/inside/saved.html");
        QTest::newRow("a folder in the way") << QStringLiteral("taken.html");
    }
    void failedSaveLeavesNothing()
    {
        QFETCH(QString, target);
        Fixture f;
        bw::test::ScriptedPrompt prompt;
        QVERIFY(QDir(f.env.programFolder()).mkpath(QStringLiteral("taken.html")));
        QFile inside(f.env.path(QStringLiteral("taken.html/inside")));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        f.server.setPage(QStringLiteral("/a"), titledPage("Page"));
        QWebEngineView *first = f.browser->WebBrowser(1);
        f.browser->Browse_To_URL(f.server.url(QStringLiteral("/a")).toString(), TabTarget::Front);
        QVERIFY(f.loaded(first, f.server.url(QStringLiteral("/a"))));

        bw::CDialog::setNextFileName(f.env.path(target));
        SavePageAs(first->page(), &f.mainWindow);
        // A failed save shows exactly one prompt with that text and caption.
        QTRY_COMPARE_WITH_TIMEOUT(prompt.shown().size(), 1, 20000);
        QVERIFY(prompt.shown().first().text.startsWith(QStringLiteral("The page could not be saved as")));
        QCOMPARE(prompt.shown().first().caption, QStringLiteral("Brambleworx"));
        // The listing, with hidden files included, is unchanged apart from the prepared folder,
        // and the file inside it survives.
        QCOMPARE(QDir(f.env.programFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {QStringLiteral("taken.html")});
        QVERIFY(QFileInfo::exists(f.env.path(QStringLiteral("taken.html/inside"))));
    }

    void aPageThatClosesWhileSaveAsIsOpenIsLeftAlone()
    {
        // The Save As dialog stays open until the page it was opened for is gone.
        struct SlowChooser : bw::FileChooser
        {
            // QPointer turns null once the page object is destroyed, which ends the wait in
            // chooseFile.
            QPointer<QObject> page;
            QString answer;
            QString chooseFile(const bw::CDialog &) override
            {
                // Cancelled when the page outlives the wait: the test then sees no file.
                return QTest::qWaitFor([this] { return !page; }, 20000) ? answer : QString();
            }
            // Folder choice plays no part here and is always cancelled.
            QString chooseFolder(const QString &, QWidget *, const QString &) override { return {}; }
        } chooser;

        Fixture f;
        bw::test::ScriptedPrompt prompt;
        // The page closes its own tab 300 ms after it runs, while the dialog is still open.
        f.server.setPage(QStringLiteral("/leaving"),
                         "<html><head><title>Leaving</title></head><body>"
                         "<script>setTimeout(() => window.close(), 300)</script></body></html>");
        f.browser->Browse_To_URL(f.server.url(QStringLiteral("/leaving")).toString(), TabTarget::New);
        QCOMPARE(f.tabs()->count(), 2);
        chooser.page = f.browser->tab(2)->page();
        chooser.answer = f.env.path(QStringLiteral("saved.html"));
        // The chooser must be installed before SavePageAs asks for a file name, and it is removed
        // straight after that call returns.
        bw::FileChooser::install(&chooser);

        SavePageAs(f.browser->tab(2)->page(), &f.mainWindow);
        bw::FileChooser::install(nullptr);

        // By the time SavePageAs returns, the page is gone, its tab has closed, one prompt has
        // explained why, and no file was written.
        QVERIFY(!chooser.page);
        QCOMPARE(f.tabs()->count(), 1);
        QCOMPARE(prompt.shown().size(), 1);
        QVERIFY(prompt.shown().first().text.contains(QStringLiteral("closed before it could be saved")));
        QVERIFY(!QFileInfo::exists(chooser.answer));
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc include is
// needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTabCommands)
#include "tst_tabcommands.moc"
