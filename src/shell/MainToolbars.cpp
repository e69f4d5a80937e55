/*
 * Builds the three toolbars of the main window's top row and returns the actions that other code
 * switches or connects. Each button is an action named by its key, with its icon taken from the
 * toolbar's style. The four browser buttons start disabled, and browserButton finds them by that
 * key. The New button carries a drop-down of three named entries.
 */
#include "shell/MainToolbars.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace bw::shell {

namespace {

QToolBar *namedToolbar(const QString &name, Qt::ToolButtonStyle buttonStyle, QWidget *parent)
{
    // Parented to the given widget, which deletes it; placing it in a window is not done here.
    auto *toolbar = new QToolBar(parent);
    toolbar->setObjectName(name);
    toolbar->setToolButtonStyle(buttonStyle);
    return toolbar;
}

QAction *addButton(QToolBar *toolbar, const QString &key, QStyle::StandardPixmap icon, const QString &caption,
                   const QString &toolTip)
{
    // Icons come from the toolbar's own style, so they follow the platform look.
    QAction *action = toolbar->addAction(toolbar->style()->standardIcon(icon), caption);
    action->setObjectName(key);
    action->setToolTip(toolTip);
    return action;
}

// A browser button: disabled until the tab in front allows it.
QAction *addBrowserButton(QToolBar *toolbar, const QString &key, QStyle::StandardPixmap icon)
{
    // The key serves as both caption and tooltip, for example "Back" for both.
    QAction *button = addButton(toolbar, key, icon, key, key);
    button->setEnabled(false);
    return button;
}

void addMenuEntry(QMenu *menu, const QString &name, const QString &caption)
{
    auto *entry = new QAction(caption, menu);
    entry->setObjectName(name);
    menu->addAction(entry);
}

} // namespace

QAction *MainToolbars::browserButton(const QString &key) const
{
    // Only the four browser buttons are searched, so "New" or "Google" gives null; all four must
    // be set, as createToolbars does.
    for (QAction *button : {Back, Forward, Stop, Refresh}) {
        if (button->objectName() == key)
            return button;
    }
    return nullptr;
}

MainToolbars createToolbars(QWidget *parent)
{
    MainToolbars bars;
    bars.tbMain = namedToolbar(QStringLiteral("tbMain"), Qt::ToolButtonTextUnderIcon, parent);
    QAction *newTab = addButton(bars.tbMain, QStringLiteral("New"), QStyle::SP_FileIcon, QStringLiteral("New"),
                                QStringLiteral("New"));
    // Parented to the toolbar, so it lives as long as the toolbar does.
    auto *newMenu = new QMenu(bars.tbMain);
    newMenu->setObjectName(QStringLiteral("NewMenu"));
    addMenuEntry(newMenu, QStringLiteral("NewCurrent"), QStringLiteral("New Current"));
    addMenuEntry(newMenu, QStringLiteral("NewHome"), QStringLiteral("New Home"));
    addMenuEntry(newMenu, QStringLiteral("NewBlank"), QStringLiteral("New Blank"));
    newTab->setMenu(newMenu);
    // MenuButtonPopup splits the button, so its face triggers New and its arrow opens the menu;
    // the cast guards against the action having no tool button.
    if (auto *newButton = qobject_cast<QToolButton *>(bars.tbMain->widgetForAction(newTab)))
        newButton->setPopupMode(QToolButton::MenuButtonPopup);
    bars.Back = addBrowserButton(bars.tbMain, QStringLiteral("Back"), QStyle::SP_ArrowBack);
    bars.Forward = addBrowserButton(bars.tbMain, QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    bars.Stop = addBrowserButton(bars.tbMain, QStringLiteral("Stop"), QStyle::SP_BrowserStop);
    bars.Refresh = addBrowserButton(bars.tbMain, QStringLiteral("Refresh"), QStyle::SP_BrowserReload);

    bars.tbGoogle = namedToolbar(QStringLiteral("tbGoogle"), Qt::ToolButtonTextUnderIcon, parent);
    bars.Google = addButton(bars.tbGoogle, QStringLiteral("Google"), QStyle::SP_FileDialogContentsView,
                            QStringLiteral("Google"), QStringLiteral("Search Google"));

    bars.tbPopUp = namedToolbar(QStringLiteral("tbPopUp"), Qt::ToolButtonIconOnly, parent);
    // An empty caption and the icon-only style leave just the icon, with the tooltip as its only
    // text.
    bars.popup_button = addButton(bars.tbPopUp, QStringLiteral("popup_button"), QStyle::SP_DialogApplyButton,
                                  QString(), QStringLiteral("PopUp Blocker Active"));
    return bars;
}

} // namespace bw::shell
