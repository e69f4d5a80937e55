#pragma once

#include <QString>

class QAction;
class QToolBar;
class QWidget;

namespace bw::shell {

// The toolbars of the main window's top row. Each button is an action named by
// its key; "New" of tbMain carries the menu with "NewCurrent", "NewHome" and
// "NewBlank".
struct MainToolbars
{
    QToolBar *tbMain = nullptr;
    QAction *Back = nullptr;
    QAction *Forward = nullptr;
    QAction *Stop = nullptr;
    QAction *Refresh = nullptr;
    QToolBar *tbGoogle = nullptr;
    QAction *Google = nullptr;
    QToolBar *tbPopUp = nullptr;
    QAction *popup_button = nullptr;

    // The tbMain button the browser switches by key: "Back", "Forward", "Stop" or
    // "Refresh"; null for any other key.
    QAction *browserButton(const QString &key) const;
};

MainToolbars createToolbars(QWidget *parent);

} // namespace bw::shell
