#pragma once

#include <QObject>

class QAction;
class QMainWindow;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw::shell {

struct MainMenus;

// The File, Useful links and Help commands that need no more of the main window
// than its menus and the tab in front: Always on top, Save current window as,
// the Useful links pages, Contents and About.
class MainCommands : public QObject
{
public:
    MainCommands(QMainWindow &window, const MainMenus &menus, const browser::TabbedBrowser &browser);

private:
    void mnuAlways_on_Top_Click(bool checked);
    void mnuAbout_Click();
    void mnuSaveAs_Click();
    void mnuUseful_links_SubMenu_Click(int index);
    void mnuHelpDoc_Click();

    QMainWindow &m_window;
    const browser::TabbedBrowser &m_browser;
    QAction *m_mnuAlways_on_Top;
};

} // namespace bw::shell
