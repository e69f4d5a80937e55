#pragma once

#include <QList>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

namespace bw::shell {

// The main window's menus: File, My sites, Useful links and Help in the menu bar, and the
// tab pop-up menu outside it. Every entry is named as the menu it stands for.
struct MainMenus
{
    QAction *mnuCheckForUpdate = nullptr;
    QAction *mnuAlways_on_Top = nullptr;
    QAction *mnuPopUpStopper = nullptr;
    QAction *mnuOptions = nullptr;
    QAction *mnuSaveAs = nullptr;
    QAction *mnuResultsReport = nullptr;
    QAction *mnuExportResults = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuAddMySite = nullptr;
    QAction *mnuAddThisSitesSearch = nullptr;
    QAction *mnuImportOpenSearch = nullptr;
    QAction *mnuEditMySite = nullptr;
    QAction *mnuRemoveMySite = nullptr;
    QAction *mnuExportMySites = nullptr;
    QAction *mnuImportMySites = nullptr;
    QMenu *mnuUseful_links = nullptr;
    QAction *mnuHelpDoc = nullptr;
    QAction *mnuShowScriptErrors = nullptr;
    QAction *mnuReinitialize_Settings = nullptr;
    QAction *mnuAbout = nullptr;
    // Holds "mnuClose", "mnuCloseAll", "mnuGoto_First_Tab" and "mnuGoto_Last_Tab".
    QMenu *mnuPopupMainTab = nullptr;
    QAction *mnuClose = nullptr;
};

MainMenus createMenus(QMainWindow &window);

struct UsefulLink
{
    QString caption;
    QString address;
};

// The Useful links entries by element.
QList<UsefulLink> usefulLinks();

// Fills the Useful links menu afresh, one "mnuUseful_links_SubMenu" entry per
// element, each carrying its element number as data.
void fillUsefulLinks(QMenu *mnuUseful_links, const QList<UsefulLink> &links);

} // namespace bw::shell
