/*
 * Wires the main window's toolbar actions, the New button's menu, the tab menu's entries and the
 * double-click timer to the commands, and watches the tab strip's mouse events through an event
 * filter. A left click on a tab starts the timer on the first click and only counts later ones.
 * When the timer fires, the front tab closes if exactly two clicks arrived, and the count is
 * reset. A right click selects the tab under the pointer, enables the menu entries that fit that
 * selection and pops the menu up.
 */
#include "browser/TabCommands.h"

#include "common/SlotGuard.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>

namespace bw::browser {

namespace {

// Period of the double-click timer in milliseconds: clicks counted before it fires form one
// series.
constexpr int doubleClickMs = 300;

// Case-insensitive key match, so "Back", "BACK" and "back" all select the same command.
bool isKey(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TabCommands::TabCommands(TabbedBrowser &browser, QToolBar *tbMain, QMenu *mnuPopupMainTab,
                         QTimer *tmrDouble_Click_Tabs, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_mnuPopupMainTab(mnuPopupMainTab)
    , m_tmrDouble_Click_Tabs(tmrDouble_Click_Tabs)
{
    // Each action is routed by its objectName, so the names must be the keys that
    // tbMain_ButtonClick and tbMain_ButtonMenuClick compare.
    for (QAction *button : tbMain->actions()) {
        // A failing command is logged; the commands go on.
        connect(button, &QAction::triggered, this, loggingErrors(QStringLiteral("tbMain_ButtonClick"), [this, button] {
                    tbMain_ButtonClick(button->objectName());
                }));
        if (QMenu *menu = button->menu()) {
            for (QAction *entry : menu->actions()) {
                connect(entry, &QAction::triggered, this,
                        loggingErrors(QStringLiteral("tbMain_ButtonMenuClick"),
                                      [this, entry] { tbMain_ButtonMenuClick(entry->objectName()); }));
            }
        }
    }

    connect(menuEntry("mnuClose"), &QAction::triggered, this,
            loggingErrors(QStringLiteral("mnuClose_Click"), [this] { mnuClose_Click(); }));
    connect(menuEntry("mnuCloseAll"), &QAction::triggered, this,
            loggingErrors(QStringLiteral("mnuCloseAll_Click"), [this] { mnuCloseAll_Click(); }));
    connect(menuEntry("mnuGoto_First_Tab"), &QAction::triggered, this, &TabCommands::mnuGoto_First_Tab_Click);
    connect(menuEntry("mnuGoto_Last_Tab"), &QAction::triggered, this, &TabCommands::mnuGoto_Last_Tab_Click);

    // The timer stays idle until the first tab click of a series starts it.
    m_tmrDouble_Click_Tabs->setInterval(doubleClickMs);
    m_tmrDouble_Click_Tabs->stop();
    connect(m_tmrDouble_Click_Tabs, &QTimer::timeout, this,
            loggingErrors(QStringLiteral("tmrDouble_Click_Tabs_Timer"), [this] { tmrDouble_Click_Tabs_Timer(); }));
    m_browser.TabStrip1()->installEventFilter(this);
}

QAction *TabCommands::menuEntry(const char *name) const
{
    return m_mnuPopupMainTab->findChild<QAction *>(QLatin1String(name));
}

void TabCommands::tbMain_ButtonClick(const QString &key)
{
    // A failing step is passed over: the commands simply do nothing then.
    QWebEngineView *front = m_browser.frontBrowser();
    // "new" is tested before the front view, so a tab can be added even when no front view exists;
    // the other keys need one.
    if (isKey(key, "new")) {
        m_browser.Add_Remove_Tab(TabAction::Add, m_defaultNewKind);
    } else if (!front) {
        return;
    } else if (isKey(key, "back")) {
        front->back();
    } else if (isKey(key, "forward")) {
        front->forward();
    } else if (isKey(key, "refresh")) {
        front->reload();
    } else if (isKey(key, "stop")) {
        front->stop();
    }
}

void TabCommands::tbMain_ButtonMenuClick(const QString &key)
{
    if (isKey(key, "newcurrent"))
        m_browser.Add_Remove_Tab(TabAction::Add, NewTabKind::FrontPage);
    else if (isKey(key, "newhome"))
        m_browser.Add_Remove_Tab(TabAction::Add, NewTabKind::HomePage);
    else if (isKey(key, "newblank"))
        m_browser.Add_Remove_Tab(TabAction::Add, NewTabKind::BlankPage);
}

void TabCommands::mnuClose_Click()
{
    // Index 0 is the first tab, which stays open.
    if (m_browser.TabStrip1()->currentIndex() != 0)
        m_browser.Add_Remove_Tab(TabAction::Remove);
}

void TabCommands::mnuCloseAll_Click()
{
    m_browser.closeAllButFirst();
}

void TabCommands::mnuGoto_First_Tab_Click()
{
    m_browser.TabStrip1()->setCurrentIndex(0);
}

void TabCommands::mnuGoto_Last_Tab_Click()
{
    // With a single tab, count() - 1 is 0 and the first tab is selected.
    m_browser.TabStrip1()->setCurrentIndex(m_browser.TabStrip1()->count() - 1);
}

// Only the first click of a series starts the timer; later ones just raise the count, so three
// quick clicks leave the count at 3 and the tab open.
void TabCommands::TabStrip1_Click()
{
    // The strip itself brings the clicked tab to the front.
    if (++m_tabClicks == 1)
        m_tmrDouble_Click_Tabs->start();
}

void TabCommands::tmrDouble_Click_Tabs_Timer()
{
    // Closes only when exactly two clicks came within the period and the first tab is not
    // selected; the timer stops and the count resets in every case, so the next click starts a new
    // series.
    if (m_doubleClickMode == 1 && m_tabClicks == 2 && m_browser.TabStrip1()->currentIndex() != 0)
        m_browser.Add_Remove_Tab(TabAction::Remove);
    m_tmrDouble_Click_Tabs->stop();
    m_tabClicks = 0;
}

void TabCommands::TabStrip1_RightClick(const QPoint &pos)
{
    QTabBar *tabs = m_browser.TabStrip1();
    // tabAt gives -1 beside the tabs; then the selection stays and the menu acts on the current
    // tab.
    const int under = tabs->tabAt(pos);
    if (under >= 0 && under != tabs->currentIndex())
        tabs->setCurrentIndex(under);

    // Close and Go to first do nothing useful while the first tab is selected.
    const bool firstSelected = tabs->currentIndex() == 0;
    menuEntry("mnuClose")->setEnabled(!firstSelected);
    menuEntry("mnuGoto_First_Tab")->setEnabled(!firstSelected);
    const bool severalTabs = tabs->count() > 1;
    menuEntry("mnuCloseAll")->setEnabled(severalTabs);
    // lngCurrentBrowser is a 1-based position, updated through the strip's currentChanged when the
    // selection above changed; with 3 tabs and the third in front it equals count(), so Go to last
    // is disabled.
    menuEntry("mnuGoto_Last_Tab")->setEnabled(severalTabs && m_browser.lngCurrentBrowser() != tabs->count());

    // pos is in strip coordinates and popup needs screen coordinates.
    m_mnuPopupMainTab->popup(tabs->mapToGlobal(pos));
}

bool TabCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: the tab strip's own events while the browser is being
    // destroyed must not reach into the half-destroyed browser. The platform delivers
    // a double click as press, release, double-click, release: its second click
    // arrives as the double-click event, not as a second press.
    const bool click = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (click && watched == m_browser.TabStrip1()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        // Clicks on empty strip space are not counted. The event is passed on, so the strip still
        // selects the clicked tab.
        if (mouse->button() == Qt::LeftButton && m_browser.TabStrip1()->tabAt(pos) >= 0) {
            TabStrip1_Click();
        } else if (mouse->button() == Qt::RightButton) {
            TabStrip1_RightClick(pos);
            // Consumed, so the strip does not act on the right click itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bw::browser
