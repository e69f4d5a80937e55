/*
 * Checks that a tabbed browser wired to a PopupBlocker refuses pop-ups opened by page scripts and
 * shows a timed notice for each refusal. The fixture builds the blocker from a menu action, a
 * toolbar button, a timer and a status label, and serves pages from a local server. Refusal is
 * proved by the server never receiving a request for /popup. The red, bold notice is driven by the
 * timer for 26 ticks. Holding Ctrl or switching the blocker off lets the pop-up open as a new tab.
 * Toggling either the button or the menu item changes the state shown by both.
 */
#include "browser/PopupBlocker.h"
#include "browser/StatusNotice.h"
#include "browser/TabbedBrowser.h"
#include "support/RecordingWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace bw::browser;
using bw::test::TestHttpServer;

using bw::test::RecordingWindow;

namespace {

// Builds a minimal document whose inline script runs while the page loads, so window.open fires
// with no user gesture.
QByteArray page(const QByteArray &title, const QByteArray &script)
{
    return "<html><head><title>" + title + "</title></head><body><script>" + script + "</script></body></html>";
}

// The tabs, the blocker with its switch, button, timer and panel, and a local
// server with a page that opens a pop-up as soon as it loads.
struct Fixture
{
    bw::test::TestEnvironment env;
    TestHttpServer server;
    QWebEngineProfile profile;
    RecordingWindow window;
    QWidget mainWindow;
    TabbedBrowser browser {window, &profile};
    QAction mnuPopUpStopper {QStringLiteral("Popup Stopper")};
    QAction popupButton;
    QTimer tmrPopUpBlocker;
    QLabel *statusText = new QLabel(&mainWindow);
    // Members are built in declaration order, so the action, button, timer and label exist before
    // the blocker receives pointers to them.
    PopupBlocker blocker {&mnuPopUpStopper, &popupButton, &tmrPopUpBlocker, statusText};
    // Declared after the timer it watches; every test reads its count to see how many notice ticks
    // have run.
    QSignalSpy ticks {&tmrPopUpBlocker, &QTimer::timeout};

    Fixture()
    {
        // Called on the profile before any page loads; scriptDialogsBecomeOrdinaryWindows depends
        // on it for showModalDialog and showModelessDialog.
        installDialogAliases(&profile);
        browser.setPopupBlocker(&blocker);
        auto *layout = new QVBoxLayout(&mainWindow);
        layout->addWidget(&browser);
        layout->addWidget(statusText);
        // Every fixture serves /popup, so a pop-up that gets through loads with the title "Popup",
        // and a request count of zero proves it was refused.
        server.setPage(QStringLiteral("/popup"), page("Popup", ""));
        mainWindow.resize(800, 600);
        mainWindow.show();
    }

    int tabCount() const { return browser.TabStrip1()->count(); }
    void open(const QString &path) { browser.Browse_To_URL(server.url(path).toString(), TabTarget::First); }
    int requestsFor(const QString &path) const { return int(server.requestsFor(path).size()); }

    // The opener has loaded and its script has run.
    bool opened(const QString &path) const
    {
        // Waits up to 20 s until tab 1 is at the path and no longer loading; by then the page's
        // inline script has run.
        return QTest::qWaitFor([&] {
            return browser.WebBrowser(1)->url().path() == path && !browser.WebBrowser(1)->page()->isLoading();
        }, 20000);
    }

    bool noticeShown() const
    {
        // All three must hold: the notice text, a bold font and pure red window text.
        return statusText->text() == popupNoticeText && statusText->font().bold()
            && statusText->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    }
};

} // namespace

class TestPopupBlocker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // StatusNotice alone: start succeeds only when the notice is idle. tick returns Show until the
    // run ends, and afterwards every field is back at its starting value.
    void noticeLastsTwentySixTicks()
    {
        StatusNotice notice;
        QVERIFY(notice.start());
        QVERIFY(!notice.start());
        int ticks = 0;
        int highest = 0;
        while (notice.tick() == StatusNotice::Tick::Show) {
            ++ticks;
            highest = std::max(highest, notice.counter());
            // A refusal while the notice stands does not start it again.
            QVERIFY(!notice.start());
        }
        // The loop counts only the ticks that return Show, so 25 of them plus the closing tick
        // make the 26 ticks of one notice.
        QCOMPARE(ticks + 1, 26);
        QCOMPARE(highest, 50);
        QVERIFY(!notice.running());
        QCOMPARE(notice.counter(), 0);
        QVERIFY(!notice.countingDown());
        QVERIFY(notice.start());
    }

    // With the 25 ms interval checked below, 26 ticks keep the notice up for about 26 × 25 = 650
    // ms.
    void refusedPopupShowsTheNoticeForTwentySixTicks()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/opener"), page("Opener", "window.open('/popup');"));
        f.open(QStringLiteral("/opener"));
        QTRY_VERIFY_WITH_TIMEOUT(f.noticeShown(), 20000);
        QVERIFY(f.tmrPopUpBlocker.isActive());
        QCOMPARE(f.tmrPopUpBlocker.interval(), 25);

        // Another refusal half-way through does not restart the notice.
        QTRY_VERIFY(f.ticks.count() >= 10);
        QVERIFY(f.noticeShown());
        // refuses(false) answers true while the blocker is active; the final count of exactly 26
        // ticks shows this mid-run call did not reset the countdown.
        QVERIFY(f.blocker.refuses(false));
        QTRY_VERIFY(!f.tmrPopUpBlocker.isActive());
        QCOMPARE(f.ticks.count(), 26);
        QCOMPARE(f.statusText->text(), QString());
        QVERIFY(!f.statusText->font().bold());
        QCOMPARE(f.tabCount(), 1);
        QCOMPARE(f.requestsFor(QStringLiteral("/popup")), 0);
    }

    // Four calls to window.open in one script; the title change to 'done' shows the script ran
    // past all of them while each was refused.
    void popupsInALoopAreAllRefused()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/opener"),
                         page("Opener", "for (var i = 0; i < 4; ++i) window.open('/popup?n=' + i);"
                                        "document.title = 'done';"));
        f.open(QStringLiteral("/opener"));
        QTRY_COMPARE_WITH_TIMEOUT(f.browser.WebBrowser(1)->title(), QStringLiteral("done"), 20000);
        // The window kept running meanwhile: the notice ticked.
        QVERIFY(f.ticks.count() > 0);
        QCOMPARE(f.tabCount(), 1);
        QCOMPARE(f.requestsFor(QStringLiteral("/popup")), 0);
        QTRY_VERIFY(!f.tmrPopUpBlocker.isActive());
        QCOMPARE(f.statusText->text(), QString());
    }

    // Both rows expect the pop-up to open: Ctrl held with the blocker on, or no Ctrl with the
    // blocker off.
    void popupOpensAsATab_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("active");
        QTest::newRow("Ctrl held") << true << true;
        QTest::newRow("blocker off") << false << false;
    }
    void popupOpensAsATab()
    {
        QFETCH(bool, ctrl);
        QFETCH(bool, active);
        Fixture f;
        // Sets the recorded window's Ctrl flag, which the "Ctrl held" row relies on to let the
        // pop-up through while the blocker stays active.
        f.window.ctrl = ctrl;
        f.blocker.setActive(active);
        f.server.setPage(QStringLiteral("/opener"), page("Opener", "window.open('/popup');"));
        f.open(QStringLiteral("/opener"));
        QTRY_COMPARE(f.tabCount(), 2);
        QTRY_COMPARE(f.browser.WebBrowser(2)->url(), f.server.url(QStringLiteral("/popup")));
        QTRY_COMPARE(f.browser.WebBrowser(2)->title(), QStringLiteral("Popup"));
        // A pop-up that opens never starts the notice, so the timer never ticked.
        QCOMPARE(f.ticks.count(), 0);
        QCOMPARE(f.statusText->text(), QString());
    }

    void scriptDialogsBecomeOrdinaryWindows_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::newRow("modal") << QByteArray("showModalDialog('/popup', null, 'dialogWidth:300px');");
        QTest::newRow("modeless") << QByteArray("window.showModelessDialog('/popup');");
    }
    void scriptDialogsBecomeOrdinaryWindows()
    {
        QFETCH(QByteArray, call);
        Fixture f;
        f.server.setPage(QStringLiteral("/dialog"), page("Dialog", call));

        // Refused like any pop-up while the blocker is active...
        f.open(QStringLiteral("/dialog"));
        QVERIFY(f.opened(QStringLiteral("/dialog")));
        QTRY_VERIFY(f.noticeShown());
        QCOMPARE(f.tabCount(), 1);

        // ...and opened in a tab when it is off.
        f.blocker.setActive(false);
        // Reloading runs the dialog call again, now with the blocker off.
        f.browser.WebBrowser(1)->reload();
        QTRY_COMPARE(f.tabCount(), 2);
        QTRY_COMPARE(f.browser.WebBrowser(2)->title(), QStringLiteral("Popup"));
    }

    // The button's data and tooltip and the menu check mark must change together whichever of the
    // two is triggered, and refuses follows the same state.
    void buttonAndMenuShowTheSameState()
    {
        Fixture f;
        const auto state = [&f] {
            return QStringList {f.popupButton.data().toString(), f.popupButton.toolTip(),
                                f.mnuPopUpStopper.isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked")};
        };
        const QStringList start {QStringLiteral("popup_active"), QStringLiteral("PopUp Blocker Active"),
                                 QStringLiteral("checked")};
        const QStringList off {QStringLiteral("popup_not_active"), QStringLiteral("PopUp Blocker NOT Active"),
                               QStringLiteral("unchecked")};
        QCOMPARE(state(), start);
        QVERIFY(f.blocker.isActive());

        f.popupButton.trigger();
        QCOMPARE(state(), off);
        QVERIFY(!f.blocker.isActive());
        QVERIFY(!f.blocker.refuses(false));
        f.popupButton.trigger();
        QCOMPARE(state(), start);

        f.mnuPopUpStopper.trigger();
        QCOMPARE(state(), off);
        f.mnuPopUpStopper.trigger();
        QCOMPARE(state(), start);
        QVERIFY(f.blocker.refuses(false));
    }
};

QTEST_MAIN(TestPopupBlocker)
#include "tst_popupblocker.moc"
