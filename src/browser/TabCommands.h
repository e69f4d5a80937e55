#pragma once

#include "browser/TabbedBrowser.h"

#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QTimer;
class QToolBar;

namespace bw::browser {

// The user's commands on the browser side of the main window: the tbMain buttons
// and the New button's menu, clicks on the tab strip (two within the period of
// tmrDouble_Click_Tabs close the tab, never the first), the right-click tab menu
// and its entries. Every command acts on the front tab.
class TabCommands : public QObject
{
    Q_OBJECT

public:
    // tbMain: buttons are actions named by their keys, "New" carrying the menu with
    // "NewCurrent", "NewHome", "NewBlank". mnuPopupMainTab holds "mnuClose",
    // "mnuCloseAll", "mnuGoto_First_Tab", "mnuGoto_Last_Tab". All belong to the main
    // window and outlive this.
    TabCommands(TabbedBrowser &browser, QToolBar *tbMain, QMenu *mnuPopupMainTab, QTimer *tmrDouble_Click_Tabs,
                QObject *parent = nullptr);

    // A tbMain button by key, letter case ignored: back, forward, refresh, stop, new.
    void tbMain_ButtonClick(const QString &key);
    // An entry of the New button's menu: newcurrent, newhome, newblank.
    void tbMain_ButtonMenuClick(const QString &key);

    void mnuClose_Click();
    void mnuCloseAll_Click();
    void mnuGoto_First_Tab_Click();
    void mnuGoto_Last_Tab_Click();

    // A right click on the tab strip at pos (strip coordinates): selects the tab
    // there, sets up the tab menu's entries and shows it.
    void TabStrip1_RightClick(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TabStrip1_Click();
    void tmrDouble_Click_Tabs_Timer();
    QAction *menuEntry(const char *name) const;

    TabbedBrowser &m_browser;
    QMenu *m_mnuPopupMainTab;
    QTimer *m_tmrDouble_Click_Tabs;
    // Tabs of the plain "New" command show the front tab's page.
    NewTabKind m_defaultNewKind = NewTabKind::FrontPage;
    // 1: a double click on a tab closes it.
    quint8 m_doubleClickMode = 1;
    qint32 m_tabClicks = 0;
};

} // namespace bw::browser
