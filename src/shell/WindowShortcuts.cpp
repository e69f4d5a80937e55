/*
 * Builds a View menu of find, zoom, tab and search-box entries, then gives those entries and
 * existing menu and toolbar commands their keys from one table, adding each action to the main
 * window so its keys work even while its menu is not on screen. Ctrl with 1 to 8 jumps to a tab by
 * position, and stepping past either end of the strip wraps round. A window-wide Esc action closes
 * the find bar or else triggers Stop. updateEscape keeps it enabled only while one of those has
 * something to do: it reruns when the find bar opens or closes, when the front tab changes and
 * when any tab's Stop action changes. The constructor reads the menus, toolbars and tab strip
 * directly, so they must exist before it runs.
 */
#include "shell/WindowShortcuts.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/FindBar.h"
#include "browser/PageZoom.h"
#include "browser/TabbedBrowser.h"
#include "shell/MainMenus.h"
#include "shell/MainToolbars.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QWebEngineView>

namespace bw::shell {

namespace {

// The keys of one command.
struct KeyBinding
{
    // The command that receives the keys; bindKeys also adds it to the window.
    QAction *action;
    // Handed to setShortcuts, so the first sequence is the primary one, the one a menu entry
    // shows.
    QList<QKeySequence> keys;
};

// Joins the platform's texts for the keys with commas: F5 and Ctrl+R give "F5, Ctrl+R", and an
// empty list gives an empty text.
QString keysText(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &key : keys)
        texts += key.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(", "));
}

// A toolbar button shows no shortcut of its own: its tooltip names the keys.
void showKeysInToolTip(QAction *button, const QList<QKeySequence> &keys)
{
    // A button named X bound to F5 and Ctrl+R gets the tooltip "X (F5, Ctrl+R)".
    button->setToolTip(button->objectName() + QStringLiteral(" (") + keysText(keys) + QLatin1Char(')'));
}

// The entry gets an object name, so it can be looked up by name as the NewHome button is in
// bindKeys.
QAction *addEntry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *entry = menu->addAction(caption);
    entry->setObjectName(name);
    return entry;
}

} // namespace

// The window is the parent, so this object and its connections last as long as the window does.
WindowShortcuts::WindowShortcuts(QMainWindow &window, const MainMenus &menus, const MainToolbars &toolbars,
                                 browser::TabbedBrowser &browser, QLineEdit *txtSearch)
    : QObject(&window)
    , m_window(window)
    , m_menus(menus)
    , m_toolbars(toolbars)
    , m_browser(browser)
    , m_txtSearch(txtSearch)
    , m_findBar(new browser::FindBar(browser))
    , m_zoom(new browser::PageZoom(browser, this))
{
    // The find bar is placed in the browser before any key can open it.
    m_browser.addBarBelowStrip(m_findBar);
    QMenu *mnuView = createViewMenu();
    bindKeys(mnuView);
    addTabNumberKeys(mnuView);

    // The close keys work whenever a tab other than the first is in front; the
    // tab menu's own set-up still decides what its entry shows when it opens.
    QTabBar *strip = m_browser.TabStrip1();
    // currentIndex is -1 when the strip is empty, so the close entry is off then as well as on the
    // first tab.
    connect(strip, &QTabBar::currentChanged, this,
            [this, strip] { m_menus.mnuClose->setEnabled(strip->currentIndex() > 0); });

    // As an action of the window, Esc works from any of its controls while the action is enabled.
    m_escape = new QAction(this);
    m_escape->setObjectName(QStringLiteral("Escape"));
    m_escape->setShortcut(Qt::Key_Escape);
    m_window.addAction(m_escape);
    connect(m_escape, &QAction::triggered, this, &WindowShortcuts::escape);
    connect(m_findBar, &browser::FindBar::openChanged, this, &WindowShortcuts::updateEscape);
    // Queued, so the check runs once control is back in the event loop, after every direct handler
    // of the same change has run.
    connect(strip, &QTabBar::currentChanged, this, &WindowShortcuts::updateEscape, Qt::QueuedConnection);
    // Stop's changed signal fires when its enabled state flips, which is when a tab starts or
    // stops loading.
    const auto followLoading = [this](const browser::BrowserTab *tab) {
        connect(tab->page()->action(QWebEnginePage::Stop), &QAction::changed, this, &WindowShortcuts::updateEscape);
    };
    // Tab positions start at 1; this loop covers tabs already open, and tabOpened covers later
    // ones.
    for (qint32 position = 1; position <= strip->count(); ++position)
        followLoading(m_browser.tab(position));
    connect(&m_browser, &browser::TabbedBrowser::tabOpened, this, followLoading);
    // Sets the first state, before any of the signals above has fired.
    updateEscape();
}

QMenu *WindowShortcuts::createViewMenu()
{
    auto *mnuView = new QMenu(QStringLiteral("&View"), &m_window);
    mnuView->setObjectName(QStringLiteral("mnuView"));
    // The View menu sits just before the Useful links menu in the menu bar.
    m_window.menuBar()->insertMenu(m_menus.mnuUseful_links->menuAction(), mnuView);
    return mnuView;
}

void WindowShortcuts::bindKeys(QMenu *mnuView)
{
    QAction *find = addEntry(mnuView, QStringLiteral("mnuFind"), QStringLiteral("&Find in page"));
    QAction *findNext = addEntry(mnuView, QStringLiteral("mnuFindNext"), QStringLiteral("Find &next"));
    QAction *findPrevious = addEntry(mnuView, QStringLiteral("mnuFindPrevious"), QStringLiteral("Find pre&vious"));
    mnuView->addSeparator();
    QAction *zoomIn = addEntry(mnuView, QStringLiteral("mnuZoomIn"), QStringLiteral("Zoom &in"));
    QAction *zoomOut = addEntry(mnuView, QStringLiteral("mnuZoomOut"), QStringLiteral("Zoom &out"));
    QAction *zoomReset = addEntry(mnuView, QStringLiteral("mnuZoomReset"), QStringLiteral("&Actual size"));
    mnuView->addSeparator();
    QAction *nextTab = addEntry(mnuView, QStringLiteral("mnuNextTab"), QStringLiteral("Ne&xt tab"));
    QAction *previousTab = addEntry(mnuView, QStringLiteral("mnuPreviousTab"), QStringLiteral("&Previous tab"));
    QAction *lastTab = addEntry(mnuView, QStringLiteral("mnuLastTab"), QStringLiteral("&Last tab"));
    mnuView->addSeparator();
    QAction *searchBox = addEntry(mnuView, QStringLiteral("mnuSearchBox"), QStringLiteral("&Search box"));

    connect(find, &QAction::triggered, m_findBar, &browser::FindBar::openBar);
    connect(findNext, &QAction::triggered, m_findBar, &browser::FindBar::findNext);
    connect(findPrevious, &QAction::triggered, m_findBar, &browser::FindBar::findPrevious);
    connect(zoomIn, &QAction::triggered, m_zoom, &browser::PageZoom::zoomIn);
    connect(zoomOut, &QAction::triggered, m_zoom, &browser::PageZoom::zoomOut);
    connect(zoomReset, &QAction::triggered, m_zoom, &browser::PageZoom::resetZoom);
    connect(nextTab, &QAction::triggered, this, [this] { stepTab(1); });
    connect(previousTab, &QAction::triggered, this, [this] { stepTab(-1); });
    // Ctrl+9 goes to the last tab, whatever the count; goToTab ignores an empty strip.
    connect(lastTab, &QAction::triggered, this, [this] { goToTab(m_browser.TabStrip1()->count()); });
    connect(searchBox, &QAction::triggered, this, &WindowShortcuts::focusSearchBox);

    // Each row pairs a command with its keys; existing commands come from the menus and toolbars,
    // and the rest are the View entries made above.
    const QList<KeyBinding> table = {
        {m_toolbars.tbMain->findChild<QAction *>(QStringLiteral("NewHome")), {QKeySequence(Qt::CTRL | Qt::Key_T)}},
        {m_menus.mnuClose, {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)}},
        {nextTab, {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}},
        {previousTab, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}},
        {lastTab, {QKeySequence(Qt::CTRL | Qt::Key_9)}},
        {m_toolbars.Refresh, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}},
        {m_toolbars.Back, {QKeySequence(Qt::ALT | Qt::Key_Left)}},
        {m_toolbars.Forward, {QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {m_menus.mnuSaveAs, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {zoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
        {zoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
        {zoomReset, {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {find, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
        {findNext, {QKeySequence(Qt::Key_F3)}},
        {findPrevious, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}},
        {searchBox, {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)}},
    };
    for (const KeyBinding &binding : table) {
        binding.action->setShortcuts(binding.keys);
        // Entries of menus that are not on screen (the tab menu, the New button's
        // menu) answer their keys only as actions of the window.
        m_window.addAction(binding.action);
    }
    // Runs after the table loop, so the tooltips show the keys just set.
    for (QAction *button : {m_toolbars.Refresh, m_toolbars.Back, m_toolbars.Forward})
        showKeysInToolTip(button, button->shortcuts());
    // Esc reaches Stop through the window's own Esc, which the find bar goes before.
    showKeysInToolTip(m_toolbars.Stop, {QKeySequence(Qt::Key_Escape)});
}

// Key_0 + position gives Key_1 to Key_8 because the digit key codes follow one another: position 3
// binds Ctrl+3, which selects index 2.
void WindowShortcuts::addTabNumberKeys(QMenu *mnuView)
{
    QMenu *mnuGoToTab = mnuView->addMenu(QStringLiteral("&Go to tab"));
    mnuGoToTab->setObjectName(QStringLiteral("mnuGoToTab"));
    for (qint32 position = 1; position <= 8; ++position) {
        QAction *goTo = mnuGoToTab->addAction(QStringLiteral("Tab &%1").arg(position));
        goTo->setObjectName(QStringLiteral("GoToTab%1").arg(position));
        goTo->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + position)));
        m_window.addAction(goTo);
        connect(goTo, &QAction::triggered, this, [this, position] { goToTab(position); });
    }
}

// Positions count from 1; one outside the strip does nothing, so Ctrl+5 with three tabs is
// ignored.
void WindowShortcuts::goToTab(qint32 position)
{
    QTabBar *strip = m_browser.TabStrip1();
    if (position >= 1 && position <= strip->count())
        strip->setCurrentIndex(position - 1);
}

// Treats lngCurrentBrowser as a position from 1. With 4 tabs and tab 4 in front, a step of 1 gives
// (3 + 1 + 4) % 4 + 1 = 1; with tab 1 in front, a step of -1 gives (0 - 1 + 4) % 4 + 1 = 4. Adding
// count keeps the left side of % from going negative.
void WindowShortcuts::stepTab(qint32 step)
{
    // Past either end the step wraps round, as in the browsers.
    const qint32 count = m_browser.TabStrip1()->count();
    goToTab((m_browser.lngCurrentBrowser() - 1 + step + count) % count + 1);
}

// Selecting the whole text lets typing replace the last expression at once.
void WindowShortcuts::focusSearchBox()
{
    m_txtSearch->setFocus(Qt::ShortcutFocusReason);
    m_txtSearch->selectAll();
}

// The find bar goes first: while it is open, Esc closes it and leaves loading alone.
void WindowShortcuts::escape()
{
    if (!m_findBar->isHidden())
        m_findBar->closeBar();
    else
        m_toolbars.Stop->trigger();
}

// A disabled action takes no shortcut, so while neither case holds, Esc reaches the page. No front
// view counts as not loading.
void WindowShortcuts::updateEscape()
{
    const QWebEngineView *front = m_browser.frontBrowser();
    const bool loading = front && front->page()->action(QWebEnginePage::Stop)->isEnabled();
    m_escape->setEnabled(!m_findBar->isHidden() || loading);
}

} // namespace bw::shell
