/*
 * Connects the File, Useful links and Help menu actions to handlers that act on the main window
 * and the tab in front. Every handler except the Useful links one is wrapped by reportingErrors
 * under its handler name. About relies on the Always on top action itself: triggering it sends the
 * window flag off and back on through the same handler.
 */
#include "shell/MainCommands.h"

#include "browser/SavePage.h"
#include "browser/TabbedBrowser.h"
#include "common/AppPaths.h"
#include "common/OpenLink.h"
#include "common/SlotGuard.h"
#include "common/frmAbout.h"
#include "shell/MainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QWebEngineView>

namespace bw::shell {

namespace {

constexpr long normalWindow = 1;
constexpr long maximisedWindow = 3;

} // namespace

// Parented to the window, so these commands live as long as it does.
MainCommands::MainCommands(QMainWindow &window, const MainMenus &menus, const browser::TabbedBrowser &browser)
    : QObject(&window)
    , m_window(window)
    , m_browser(browser)
    , m_mnuAlways_on_Top(menus.mnuAlways_on_Top)
{
    connect(menus.mnuAlways_on_Top, &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuAlways_on_Top_Click"), [this](bool checked) { mnuAlways_on_Top_Click(checked); }));
    connect(menus.mnuAbout, &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuAbout_Click"), [this] { mnuAbout_Click(); }));
    connect(menus.mnuSaveAs, &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuSaveAs_Click"), [this] { mnuSaveAs_Click(); }));
    connect(menus.mnuHelpDoc, &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuHelpDoc_Click"), [this] { mnuHelpDoc_Click(); }));
    // One connection serves the whole submenu: each entry's data is its element number, set by
    // fillUsefulLinks, and it indexes usefulLinks().
    connect(menus.mnuUseful_links, &QMenu::triggered, this,
            [this](QAction *entry) { mnuUseful_links_SubMenu_Click(entry->data().toInt()); });
}

void MainCommands::mnuAlways_on_Top_Click(bool checked)
{
    // A window changing its flags is hidden by the window system until shown again.
    const bool shown = m_window.isVisible();
    m_window.setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    if (shown)
        m_window.show();
}

void MainCommands::mnuAbout_Click()
{
    // The About box must not open underneath a window that stays on top.
    const bool wasOnTop = m_mnuAlways_on_Top->isChecked();
    // trigger() flips the check and emits triggered, so mnuAlways_on_Top_Click drops the flag; the
    // second trigger after exec() puts it back.
    if (wasOnTop)
        m_mnuAlways_on_Top->trigger();
    frmAbout about(&m_window);
    about.exec();
    if (wasOnTop)
        m_mnuAlways_on_Top->trigger();
}

void MainCommands::mnuSaveAs_Click()
{
    // With no tab in front there is nothing to save, and the command does nothing.
    if (const QWebEngineView *front = m_browser.frontBrowser())
        browser::SavePageAs(front->page(), &m_window);
}

void MainCommands::mnuUseful_links_SubMenu_Click(int index)
{
    const QList<UsefulLink> links = usefulLinks();
    // An index outside the list, such as 5 when there are five links, opens nothing.
    if (index >= 0 && index < links.size())
        openLink(links[index].address, true, normalWindow);
}

void MainCommands::mnuHelpDoc_Click()
{
    openLink(paths::helpDocument(), false, maximisedWindow);
}

} // namespace bw::shell
