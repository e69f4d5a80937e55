/*
 * Drives the main window's keyboard shortcuts against pages served by a local test server. Fixture
 * writes a one-site catalogue for that server and saves today as the last update, so no update
 * question takes the focus, then opens the window, shows it and waits until it is active. Its
 * helpers open tabs and load pages, and wait for each page by its title. keysActOnTheFrontTab is
 * data-driven: each row starts from the same three tabs and gives one key, where the focus is, and
 * what should follow. The other tests cover closing, saving, the find bar and its text for each
 * tab, the order in which Esc acts, tracking of Ctrl, zoom for each site, and how the keys show in
 * menus.
 */
#include "SearchFixture.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "common/CDialog.h"
#include "common/Clock.h"
#include "settings/RegistryStore.h"
#include "shell/UpdatePrompt.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace bw;
using browser::TabTarget;

namespace {

QByteArray titledPage(const QByteArray &title, const QByteArray &body = QByteArray())
{
    // The title is in both <title> and <h1>: showsTitle waits on the first, and the saving test
    // looks for the second in the file.
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>";
}

// Twelve "apple" among other words; the last one in a script, which is not text.
QByteArray findPage()
{
    // Six paragraphs with two apple each give the 12 matches the find tests expect, and one day
    // each gives the 6 matches for day.
    QByteArray body;
    for (int paragraph = 1; paragraph <= 6; ++paragraph)
        body += "<p>An apple a day, pear " + QByteArray::number(paragraph) + ", one more apple.</p>";
    // The apple in the script is not page text, so it is not a thirteenth match.
    return titledPage("Fruit", body + "<script>var notText = 'apple';</script>");
}

// The main window shown and active on a one-site catalogue, with pages A, B, C, X
// and the fruit page on the local server.
struct Fixture : test::MainWindowFixture
{
    Fixture()
    {
        // Each page's title is its own name, so showsTitle can wait on the name that loaded it.
        for (const char *name : {"A", "B", "C", "X"})
            server.setPage(QStringLiteral("/%1.html").arg(QLatin1String(name)), titledPage(name));
        server.setPage(QStringLiteral("/fruit.html"), findPage());
        // The catalogue's one site is rooted at the server, and its last field is the fruit page
        // address, which the list opens in the search tab test.
        test::writeCatalogue({{1, QStringLiteral("Fruit Site"), server.url(QStringLiteral("/")).toString(), 1, {},
                               server.url(QStringLiteral("/fruit.html?q=NAKITA")).toString()}});
        // Today as the last update, so the window asks no update question that would take the
        // focus or the activation.
        registry::SaveSetting(QStringLiteral("MyLastUpdate"), shell::lastUpdateText(Clock::today()));
        // open has to come after the catalogue and the setting are written.
        open();
        // New tabs come to the front; closing one goes to the tab on its left.
        tabs().setNewWindow(false);
        tabs().setWhenClosingTab(false);
        window->show();
        window->activateWindow();
        // The shortcuts act only in the active window, so every test starts from one.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(showsTitle(firstView(), QStringLiteral("Start page")));
    }

    QUrl page(const char *name) const { return server.url(QStringLiteral("/%1.html").arg(QLatin1String(name))); }
    QWebEngineView *front() const { return tabs().frontBrowser(); }
    QTabBar *strip() const { return tabs().TabStrip1(); }
    QLineEdit *findText() const { return child<QLineEdit>(QStringLiteral("txtFind")); }
    QString findResult() const { return child<QLabel>(QStringLiteral("lblFindResult"))->text(); }

    // Polls for up to 20 s while events are processed, and returns false on timeout so that
    // callers can wrap it in QVERIFY.
    static bool showsTitle(const QWebEngineView *view, const QString &title)
    {
        return QTest::qWaitFor([view, &title] { return view->title() == title; }, 20000);
    }

    // Opens a tab on a page and waits until it shows.
    bool openTab(const char *name, const QString &title = QString())
    {
        // A new tab comes to the front, and its number is then the count of tabs, since tab
        // numbers start at 1.
        tabs().Browse_To_URL(page(name).toString(), TabTarget::New);
        return showsTitle(tabs().tab(strip()->count())->view(), title.isEmpty() ? QLatin1String(name) : title);
    }
    bool load(const char *name)
    {
        // Loads in the front tab, which adds the page to that tab's history.
        front()->load(page(name));
        return showsTitle(front(), QLatin1String(name));
    }

    // Tab 1 on the start page; tab 2 in front on B, with A behind and C ahead in its
    // history; tab 3 on X.
    void openThreeTabs()
    {
        QVERIFY(openTab("A"));
        QVERIFY(load("B"));
        QVERIFY(load("C"));
        // Going back from C to B leaves C in the forward history.
        front()->back();
        QVERIFY(showsTitle(front(), QStringLiteral("B")));
        QVERIFY(openTab("X"));
        // Index 1 of the strip is tab 2, which puts B in front.
        strip()->setCurrentIndex(1);
        // Waits until Back and Forward both follow tab 2's history.
        QTRY_VERIFY(child<QAction>(QStringLiteral("Back"))->isEnabled());
        QTRY_VERIFY(child<QAction>(QStringLiteral("Forward"))->isEnabled());
    }

    // The key as the user presses it with the focus in the front page.
    void pressInPage(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The view passes the focus on to a widget inside it, so the key goes to whatever widget
        // ends up with the focus, not to the view.
        front()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() && front()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
};

} // namespace

class TestWindowShortcuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every row starts from openThreeTabs: three tabs, with tab 2 in front on B. front is the tab
    // number expected afterwards, counted from 1.
    void keysActOnTheFrontTab_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("focusIn");   // "page" or a control's name
        QTest::addColumn<int>("tabCount");
        QTest::addColumn<int>("front");
        QTest::addColumn<QString>("title");     // of the front page
        QTest::addColumn<double>("zoom");       // of the front page
        QTest::addColumn<QString>("focus");     // control with the focus afterwards; empty: not checked
        QTest::addColumn<bool>("reloaded");     // B was asked for once more

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const QString page = QStringLiteral("page");
        const QString search = QStringLiteral("txtSearch");
        const QString start = QStringLiteral("Start page");

        // Ctrl+T adds a fourth tab on the start page and brings it to the front.
        QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl << page << 4 << 4 << start << 1.0 << QString() << false;
        // Closing tab 2 goes to the tab on its left, tab 1, and leaves two tabs.
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << ctrl << page << 2 << 1 << start << 1.0 << QString() << false;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << ctrl << page << 2 << 1 << start << 1.0 << QString() << false;
        // The close key also works from the search box, and the focus stays there.
        QTest::newRow("Ctrl+W in the search box") << int(Qt::Key_W) << ctrl << search << 2 << 1 << start << 1.0 << search
                                        << false;
        // Next tab: from 2 to 3.
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << page << 3 << 3 << u"X"_qs << 1.0 << QString() << false;
        QTest::newRow("Ctrl+PgDown") << int(Qt::Key_PageDown) << ctrl << page << 3 << 3 << u"X"_qs << 1.0 << QString() << false;
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Tab) << ctrlShift << page << 3 << 1 << start << 1.0 << QString()
                              << false;
        // X11 sends Backtab for Shift+Tab, and that form has to go to the previous tab as well.
        QTest::newRow("Ctrl+Shift+Tab as X11 sends it") << int(Qt::Key_Backtab) << ctrlShift << page << 3 << 1 << start << 1.0
                                              << QString() << false;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << ctrl << search << 3 << 1 << start << 1.0 << search << false;
        // Ctrl with a digit picks a tab by its number.
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << page << 3 << 1 << start << 1.0 << QString() << false;
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << ctrl << page << 3 << 3 << u"X"_qs << 1.0 << QString() << false;
        // There is no eighth tab, so the front tab stays 2.
        QTest::newRow("Ctrl+8 without an eighth tab") << int(Qt::Key_8) << ctrl << page << 3 << 2 << u"B"_qs << 1.0
                                            << QString() << false;
        // Ctrl+9 goes to the last tab, here 3, even with the focus in the search box.
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << ctrl << search << 3 << 3 << u"X"_qs << 1.0 << search << false;
        // F5 and Ctrl+R reload B, which the server sees as one more request.
        QTest::newRow("F5") << int(Qt::Key_F5) << none << page << 3 << 2 << u"B"_qs << 1.0 << QString() << true;
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << search << 3 << 2 << u"B"_qs << 1.0 << search << true;
        // Alt+Left and Alt+Right walk the history set up by openThreeTabs: A behind, C ahead.
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << alt << page << 3 << 2 << u"A"_qs << 1.0 << QString() << false;
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << alt << page << 3 << 2 << u"C"_qs << 1.0 << QString() << false;
        // One step in from 100 % gives 1.1, whether from Plus, = or the keypad Plus.
        QTest::newRow("Ctrl+Plus") << int(Qt::Key_Plus) << ctrl << page << 3 << 2 << u"B"_qs << 1.1 << QString() << false;
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << page << 3 << 2 << u"B"_qs << 1.1 << QString() << false;
        QTest::newRow("Ctrl+Plus on the keypad") << int(Qt::Key_Plus) << (ctrl | Qt::KeypadModifier) << page << 3 << 2
                                       << u"B"_qs << 1.1 << QString() << false;
        QTest::newRow("Ctrl+Minus") << int(Qt::Key_Minus) << ctrl << search << 3 << 2 << u"B"_qs << 0.9 << search << false;
        // Ctrl+L and F6 move the focus into the search box.
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << page << 3 << 2 << u"B"_qs << 1.0 << search << false;
        QTest::newRow("F6") << int(Qt::Key_F6) << none << page << 3 << 2 << u"B"_qs << 1.0 << search << false;
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << page << 3 << 2 << u"B"_qs << 1.0 << u"txtFind"_qs << false;
    }
    void keysActOnTheFrontTab()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, focusIn);
        QFETCH(int, tabCount);
        QFETCH(int, front);
        QFETCH(QString, title);
        QFETCH(double, zoom);
        QFETCH(QString, focus);
        QFETCH(bool, reloaded);

        Fixture f;
        f.openThreeTabs();
        // A failed QVERIFY inside openThreeTabs returns only from that helper, so the test checks
        // here and stops.
        if (QTest::currentTestFailed())
            return;
        // Counted before the key, so a reload shows as exactly one more request.
        const qsizetype requestsOfB = f.server.requestsFor(QStringLiteral("/B.html")).size();
        if (focusIn == QLatin1String("page")) {
            f.pressInPage(key, modifiers);
        } else {
            auto *control = f.child<QWidget>(focusIn);
            control->setFocus();
            QTRY_VERIFY(control->hasFocus());
            QTest::keyClick(control, static_cast<Qt::Key>(key), modifiers);
        }

        QTRY_COMPARE(f.strip()->count(), tabCount);
        QTRY_COMPARE(f.tabs().lngCurrentBrowser(), front);
        // lngCurrentBrowser counts from 1 and the strip's index from 0.
        QCOMPARE(f.strip()->currentIndex(), front - 1);
        QVERIFY(Fixture::showsTitle(f.front(), title));
        // On failure the message gives the actual zoom factor.
        QTRY_VERIFY2(qFuzzyCompare(f.front()->zoomFactor(), zoom), qPrintable(QString::number(f.front()->zoomFactor())));
        if (!focus.isEmpty())
            QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
        // A reload may take a while to reach the server; when no reload is expected the count has
        // to be unchanged at once.
        if (reloaded)
            QTRY_COMPARE_WITH_TIMEOUT(f.server.requestsFor(QStringLiteral("/B.html")).size(), requestsOfB + 1, 20000);
        else
            QCOMPARE(f.server.requestsFor(QStringLiteral("/B.html")).size(), requestsOfB);
    }

    void closeKeysNeverCloseTheFirstTab()
    {
        Fixture f;
        QVERIFY(f.openTab("A"));
        // Closes tab 2, which leaves tab 1 alone.
        f.pressInPage(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(f.strip()->count(), 1);
        // Once a tab is open again its close key works again.
        QVERIFY(f.openTab("B"));
        f.pressInPage(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(f.strip()->count(), 1);
        // With only the first tab left, Ctrl+W does nothing, so the count is checked at once.
        f.pressInPage(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.strip()->count(), 1);
        QCOMPARE(f.front(), f.firstView());
    }

    void ctrlSSavesTheFrontPage()
    {
        Fixture f;
        QVERIFY(f.openTab("A"));
        const QString target = f.env.path(QStringLiteral("saved.html"));
        // The next file name is given in advance, so saving picks it without a dialog.
        CDialog::setNextFileName(target);
        f.pressInPage(Qt::Key_S, Qt::ControlModifier);
        // Waits up to 20 s for the saved file to have content.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() > 0, 20000);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("<h1>A</h1>"));
    }

    void findCountsAndStepsThroughTheMatches()
    {
        Fixture f;
        // The title to wait for is Fruit, not the page's name.
        QVERIFY(f.openTab("fruit", QStringLiteral("Fruit")));
        f.pressInPage(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(f.findText()->hasFocus());
        QVERIFY(f.findText()->isVisible());
        QTest::keyClicks(f.findText(), QStringLiteral("apple"));
        // Typing finds all 12 matches and selects the first one.
        QTRY_COMPARE(f.findResult(), QStringLiteral("1 of 12"));

        // Return, keypad Enter and F3, in the bar or in the page, step forward; with Shift they
        // step back, so the count goes 2, 3, 4, 5 and then back down to 2.
        const struct
        {
            bool inPage;
            int key;
            Qt::KeyboardModifiers modifiers;
            const char *result;
        } steps[] = {
            {false, Qt::Key_Return, Qt::NoModifier, "2 of 12"},
            {false, Qt::Key_Enter, Qt::KeypadModifier, "3 of 12"},
            {false, Qt::Key_F3, Qt::NoModifier, "4 of 12"},
            {true, Qt::Key_F3, Qt::NoModifier, "5 of 12"},
            {false, Qt::Key_Return, Qt::ShiftModifier, "4 of 12"},
            {true, Qt::Key_F3, Qt::ShiftModifier, "3 of 12"},
            {false, Qt::Key_F3, Qt::ShiftModifier, "2 of 12"},
        };
        for (const auto &step : steps) {
            if (step.inPage)
                f.pressInPage(step.key, step.modifiers);
            else
                QTest::keyClick(f.findText(), static_cast<Qt::Key>(step.key), step.modifiers);
            QTRY_COMPARE(f.findResult(), QLatin1String(step.result));
        }

        f.findText()->selectAll();
        QTest::keyClicks(f.findText(), QStringLiteral("plum"));
        // With no match the label reads Not found, and no count is shown.
        QTRY_COMPARE(f.findResult(), QStringLiteral("Not found"));

        // Esc in the bar closes it and gives the page back its focus; the tabs stay.
        QTest::keyClick(f.findText(), Qt::Key_Escape);
        QTRY_VERIFY(!f.findText()->isVisible());
        QTRY_VERIFY(f.front()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(f.strip()->count(), 2);
    }

    void eachTabKeepsItsFindTextAndASearchTabStartsFromTheTitle()
    {
        Fixture f;
        auto *txtSearch = f.child<QLineEdit>(QStringLiteral("txtSearch"));
        auto *list = f.window->lstvSearch();
        // The blanks around apple are expected to be trimmed when the text is handed on to find.
        txtSearch->setText(QStringLiteral(" apple "));
        const QPoint site = list->visualItemRect(list->topLevelItem(0)).center();
        // A click selects the site, and a double-click opens its search page in a new tab.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, site);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, site);
        QTRY_COMPARE(f.strip()->count(), 2);
        QVERIFY(Fixture::showsTitle(f.tabs().tab(2)->view(), QStringLiteral("Fruit")));
        // Find looks at what the page holds when it is asked: the title comes
        // before the body.
        QTRY_VERIFY(!f.tabs().tab(2)->view()->page()->isLoading());
        // Index 1 is tab 2, the search tab.
        f.strip()->setCurrentIndex(1);

        f.pressInPage(Qt::Key_F, Qt::ControlModifier);
        // The search tab's find text starts as the trimmed search text.
        QTRY_COMPARE(f.findText()->text(), QStringLiteral("apple"));
        QTRY_COMPARE(f.findResult(), QStringLiteral("1 of 12"));
        f.findText()->selectAll();
        QTest::keyClicks(f.findText(), QStringLiteral("day"));
        // day appears once in each of the six paragraphs.
        QTRY_COMPARE(f.findResult(), QStringLiteral("1 of 6"));

        // The start page's tab has a find text of its own, empty at first.
        f.pressInPage(Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(f.tabs().lngCurrentBrowser(), 1);
        QTRY_COMPARE(f.findText()->text(), QString());
        QTest::keyClicks(f.findText(), QStringLiteral("Welcome"));
        QTRY_COMPARE(f.findResult(), QStringLiteral("1 of 1"));

        // Back on the search tab its own text goes on to the next match.
        QTest::keyClick(f.findText(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(f.findText()->text(), QStringLiteral("day"));
        QTRY_COMPARE(f.findResult(), QStringLiteral("2 of 6"));

        // Closed and opened again, the bar goes on with the front tab's last text.
        QTest::keyClick(f.findText(), Qt::Key_Escape);
        QTRY_VERIFY(!f.findText()->isVisible());
        // Closing the bar also clears the result label.
        QCOMPARE(f.findResult(), QString());
        f.pressInPage(Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(f.findText()->text(), QStringLiteral("day"));
        // The bar comes back with the front tab's last text, and searching again moves on to the
        // third match.
        QTRY_COMPARE(f.findResult(), QStringLiteral("3 of 6"));
    }

    void escapeClosesTheFindBarThenStopsLoadingElseStaysThePages()
    {
        Fixture f;
        // With nothing to close or stop, the window leaves Esc to the page.
        QVERIFY(f.openTab("A"));
        // With no find bar and nothing loading, the window's Escape action is off, so Esc reaches
        // the page.
        auto *escape = f.child<QAction>(QStringLiteral("Escape"));
        QTRY_VERIFY(!escape->isEnabled());

        // A server that takes the connection and never answers: the page keeps loading.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        f.front()->load(QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.serverPort())));
        QAction *engineStop = f.front()->page()->action(QWebEnginePage::Stop);
        // The engine's Stop action is enabled only while the page is loading.
        QTRY_VERIFY(engineStop->isEnabled());

        f.pressInPage(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(f.findText()->isVisible());
        // The first Esc closes only the find bar, and the page goes on loading.
        f.pressInPage(Qt::Key_Escape);
        QTRY_VERIFY(!f.findText()->isVisible());
        QVERIFY(engineStop->isEnabled());

        // The second Esc stops the loading, and the tabs stay as they were.
        f.pressInPage(Qt::Key_Escape);
        QTRY_VERIFY(!engineStop->isEnabled());
        QCOMPARE(f.strip()->count(), 2);
    }

    void ctrlDoesNotStayDownAfterTheKeys()
    {
        Fixture f;
        QVERIFY(f.openTab("A"));
        f.front()->setFocus();
        QTRY_VERIFY(f.front()->isAncestorOf(QApplication::focusWidget()));
        // ctrlDown tracks whether Ctrl is held.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(f.window->ctrlDown());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(f.tabs().lngCurrentBrowser(), 1);
        // The release reaches whatever has the focus now.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get();
        QTest::keyRelease(focus, Qt::Key_Control);
        QVERIFY(!f.window->ctrlDown());

        // Ctrl released while another window is active is never seen here.
        QTest::keyPress(focus, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(f.window->ctrlDown());
        // Once another window is active the release never arrives, so the main window has to drop
        // its Ctrl state when it loses the activation.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f.window->ctrlDown());
    }

    void zoomIsKeptPerSiteForTheRun()
    {
        Fixture f;
        QVERIFY(f.openTab("A"));
        f.pressInPage(Qt::Key_Plus, Qt::ControlModifier);
        f.pressInPage(Qt::Key_Plus, Qt::ControlModifier);
        // Two steps in give 1.25, by way of the 1.1 of a single step.
        QTRY_VERIFY(qFuzzyCompare(f.front()->zoomFactor(), 1.25));
        // Another page of the site, in a new tab and after loading in this one.
        QVERIFY(f.openTab("B"));
        QTRY_VERIFY(qFuzzyCompare(f.front()->zoomFactor(), 1.25));
        QVERIFY(f.load("C"));
        QTRY_VERIFY(qFuzzyCompare(f.front()->zoomFactor(), 1.25));

        // Another site ("localhost" is a name of its own) keeps 100 %.
        QUrl elsewhere = f.page("X");
        // The same server and port under another host name count as another site.
        elsewhere.setHost(QStringLiteral("localhost"));
        f.front()->load(elsewhere);
        QVERIFY(Fixture::showsTitle(f.front(), QStringLiteral("X")));
        QTRY_VERIFY(qFuzzyCompare(f.front()->zoomFactor(), 1.0));
        f.pressInPage(Qt::Key_Minus, Qt::ControlModifier);
        QTRY_VERIFY(qFuzzyCompare(f.front()->zoomFactor(), 0.9));
        // Tab 2, on the first site, keeps its 1.25.
        QVERIFY(qFuzzyCompare(f.tabs().tab(2)->view()->zoomFactor(), 1.25));

        // Back on the first site, and Ctrl+0 for every open page of it.
        f.front()->back();
        QVERIFY(Fixture::showsTitle(f.front(), QStringLiteral("C")));
        QTRY_VERIFY(qFuzzyCompare(f.front()->zoomFactor(), 1.25));
        f.pressInPage(Qt::Key_0, Qt::ControlModifier);
        QTRY_VERIFY(qFuzzyCompare(f.front()->zoomFactor(), 1.0));
        // Ctrl+0 resets every open page of the site, tab 2 included.
        QTRY_VERIFY(qFuzzyCompare(f.tabs().tab(2)->view()->zoomFactor(), 1.0));
    }

    void keysShowInMenusAndTooltips()
    {
        Fixture f;
        QCOMPARE(f.child<QAction>(QStringLiteral("Back"))->toolTip(), QStringLiteral("Back (Alt+Left)"));
        QCOMPARE(f.child<QAction>(QStringLiteral("Refresh"))->toolTip(), QStringLiteral("Refresh (F5, Ctrl+R)"));
        QCOMPARE(f.child<QAction>(QStringLiteral("Stop"))->toolTip(), QStringLiteral("Stop (Esc)"));
        QCOMPARE(f.child<QAction>(QStringLiteral("NewHome"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        QCOMPARE(f.child<QAction>(QStringLiteral("mnuSaveAs"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(f.child<QAction>(QStringLiteral("mnuClose"))->shortcuts(),
                 (QList<QKeySequence> {QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+F4"))}));
        QCOMPARE(f.child<QAction>(QStringLiteral("mnuFind"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QCOMPARE(f.child<QAction>(QStringLiteral("mnuHelpDoc"))->shortcut(), QKeySequence(QStringLiteral("F1")));
        // The tab number keys are entries of View > Go to tab.
        const QList<QAction *> goToTab = f.child<QMenu>(QStringLiteral("mnuGoToTab"))->actions();
        // Eight entries, Ctrl+1 to Ctrl+8; Ctrl+9 is not among them, although the key test shows
        // that it works.
        QCOMPARE(goToTab.size(), 8);
        QCOMPARE(goToTab.first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
        QCOMPARE(goToTab.last()->shortcut(), QKeySequence(QStringLiteral("Ctrl+8")));
    }
};

QTEST_MAIN(TestWindowShortcuts)
#include "tst_windowshortcuts.moc"
