#pragma once

#include <QObject>

class QAction;
class QLineEdit;
class QMainWindow;
class QMenu;

namespace bw::browser {
class FindBar;
class PageZoom;
class TabbedBrowser;
}

namespace bw::shell {

struct MainMenus;
struct MainToolbars;

// The browser keys of the main window, with the meanings Firefox and Chromium give
// them on Linux, all acting on the front tab: tabs, history, reload and stop,
// saving, zoom, find in page and the search box. Existing commands carry their
// keys; the others are entries of the View menu. Keys show in the menu entries and
// in the toolbar buttons' tooltips.
class WindowShortcuts : public QObject
{
public:
    WindowShortcuts(QMainWindow &window, const MainMenus &menus, const MainToolbars &toolbars,
                    browser::TabbedBrowser &browser, QLineEdit *txtSearch);

    browser::FindBar *findBar() const { return m_findBar; }

private:
    QMenu *createViewMenu();
    void bindKeys(QMenu *mnuView);
    void addTabNumberKeys(QMenu *mnuView);
    void goToTab(qint32 position);
    void stepTab(qint32 step);
    void focusSearchBox();
    // Esc closes the find bar, or else stops the front tab's loading; otherwise the
    // key is the page's.
    void escape();
    void updateEscape();

    QMainWindow &m_window;
    const MainMenus &m_menus;
    const MainToolbars &m_toolbars;
    browser::TabbedBrowser &m_browser;
    QLineEdit *m_txtSearch;
    browser::FindBar *m_findBar;
    browser::PageZoom *m_zoom;
    QAction *m_escape = nullptr;
};

} // namespace bw::shell
