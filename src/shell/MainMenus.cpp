/*
 * Builds the main window's menu bar and tab pop-up menu, and hands back pointers to the entries
 * that other code connects to. It also supplies the Useful links list that fills one of those
 * menus. The order of the add calls is the order on screen. Each entry is parented to its menu and
 * carries an object name, so the menu owns it and code holding no pointer can still find it by
 * name. The Useful links menu starts empty; fillUsefulLinks puts one entry per element of a list
 * in it, and the element number stored as data is how the click handler finds the address again.
 */
#include "shell/MainMenus.h"

#include "common/MakerAddresses.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace bw::shell {

namespace {

QAction *addEntry(QMenu *menu, const QString &name, const QString &caption)
{
    // The menu is the parent, so the entry is deleted along with the menu.
    auto *entry = new QAction(caption, menu);
    entry->setObjectName(name);
    menu->addAction(entry);
    return entry;
}

QAction *addCheckEntry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *entry = addEntry(menu, name, caption);
    entry->setCheckable(true);
    return entry;
}

void addSeparator(QMenu *menu, const QString &name)
{
    // Separators are actions too; naming them lets them be found like the entries.
    menu->addSeparator()->setObjectName(name);
}

QMenu *addMenu(QMainWindow &window, const QString &name, const QString &caption)
{
    // The menu bar owns the new menu.
    QMenu *menu = window.menuBar()->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

} // namespace

MainMenus createMenus(QMainWindow &window)
{
    MainMenus menus;
    QMenu *mnuFile = addMenu(window, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    menus.mnuCheckForUpdate =
        addEntry(mnuFile, QStringLiteral("mnuCheckForUpdate"), QStringLiteral("Check for an &update"));
    menus.mnuAlways_on_Top =
        addCheckEntry(mnuFile, QStringLiteral("mnuAlways_on_Top"), QStringLiteral("Always on &top"));
    menus.mnuPopUpStopper = addCheckEntry(mnuFile, QStringLiteral("mnuPopUpStopper"), QStringLiteral("Popup Stopper"));
    // Popup Stopper starts out checked, while Always on top and Show Critical Errors start
    // unchecked.
    menus.mnuPopUpStopper->setChecked(true);
    menus.mnuOptions = addEntry(mnuFile, QStringLiteral("mnuOptions"), QStringLiteral("Options"));
    addSeparator(mnuFile, QStringLiteral("mnuDash0"));
    menus.mnuSaveAs = addEntry(mnuFile, QStringLiteral("mnuSaveAs"), QStringLiteral("Save current window as"));
    menus.mnuResultsReport = addEntry(mnuFile, QStringLiteral("mnuResultsReport"), QStringLiteral("Results report"));
    menus.mnuExportResults =
        addEntry(mnuFile, QStringLiteral("mnuExportResults"), QStringLiteral("Export results..."));
    addSeparator(mnuFile, QStringLiteral("mnuDash1"));
    menus.mnuExit = addEntry(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"));

    QMenu *mnuMySites = addMenu(window, QStringLiteral("mnuMySites"), QStringLiteral("&My sites"));
    menus.mnuAddMySite = addEntry(mnuMySites, QStringLiteral("mnuAddMySite"), QStringLiteral("&Add site..."));
    menus.mnuAddThisSitesSearch =
        addEntry(mnuMySites, QStringLiteral("mnuAddThisSitesSearch"), QStringLiteral("Add &this site's search"));
    menus.mnuImportOpenSearch = addEntry(mnuMySites, QStringLiteral("mnuImportOpenSearch"),
                                         QStringLiteral("Import &OpenSearch description..."));
    addSeparator(mnuMySites, QStringLiteral("mnuMySitesDash0"));
    menus.mnuEditMySite = addEntry(mnuMySites, QStringLiteral("mnuEditMySite"), QStringLiteral("&Edit my site..."));
    menus.mnuRemoveMySite = addEntry(mnuMySites, QStringLiteral("mnuRemoveMySite"), QStringLiteral("&Remove my site"));
    addSeparator(mnuMySites, QStringLiteral("mnuMySitesDash1"));
    menus.mnuExportMySites =
        addEntry(mnuMySites, QStringLiteral("mnuExportMySites"), QStringLiteral("E&xport my sites..."));
    menus.mnuImportMySites =
        addEntry(mnuMySites, QStringLiteral("mnuImportMySites"), QStringLiteral("&Import my sites..."));

    // Left empty here; fillUsefulLinks adds its entries.
    menus.mnuUseful_links = addMenu(window, QStringLiteral("mnuUseful_links"), QStringLiteral("Useful links"));

    QMenu *mnuHelp = addMenu(window, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    menus.mnuHelpDoc = addEntry(mnuHelp, QStringLiteral("mnuHelpDoc"), QStringLiteral("Contents"));
    // F1 triggers Contents.
    menus.mnuHelpDoc->setShortcut(Qt::Key_F1);
    menus.mnuShowScriptErrors = addCheckEntry(mnuHelp, QStringLiteral("mnuShowScriptErrors"),
                                              QStringLiteral("Show Critical Errors and Security Alerts "));
    menus.mnuReinitialize_Settings =
        addEntry(mnuHelp, QStringLiteral("mnuReinitialize_Settings"), QStringLiteral("Restore Default Settings"));
    menus.mnuAbout = addEntry(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About"));

    // Parented to the window but kept out of the menu bar, so it appears only where code pops it
    // up.
    menus.mnuPopupMainTab = new QMenu(QStringLiteral("PopupMainTab"), &window);
    menus.mnuPopupMainTab->setObjectName(QStringLiteral("mnuPopupMainTab"));
    menus.mnuClose = addEntry(menus.mnuPopupMainTab, QStringLiteral("mnuClose"), QStringLiteral("Close"));
    // MainMenus keeps only Close; this entry and the next two are reachable only through the menu,
    // by their object names.
    addEntry(menus.mnuPopupMainTab, QStringLiteral("mnuCloseAll"), QStringLiteral("Close all"));
    addEntry(menus.mnuPopupMainTab, QStringLiteral("mnuGoto_First_Tab"), QStringLiteral("Go to first tab"));
    addEntry(menus.mnuPopupMainTab, QStringLiteral("mnuGoto_Last_Tab"), QStringLiteral("Go to last tab"));
    return menus;
}

QList<UsefulLink> usefulLinks()
{
    // Element numbers follow this order, so the FAQ entry is element 3; the click handler indexes
    // usefulLinks() itself, so the menu must be filled from this same list.
    return {
        {QStringLiteral("PAD File Validation Tool"), maker::padValidationPage},
        {maker::articlesSiteName + QStringLiteral(" - articles for authors"), maker::articlesSite},
        {QStringLiteral("PAD General Information"), maker::padInformationPage},
        {QStringLiteral("Thornvale FAQ"), maker::faqPage},
        {QStringLiteral("About Thornvale"), maker::aboutPage},
    };
}

void fillUsefulLinks(QMenu *mnuUseful_links, const QList<UsefulLink> &links)
{
    // Clearing first stops repeated fills from stacking entries; QMenu::clear deletes the actions
    // the menu owns.
    mnuUseful_links->clear();
    // All entries share one object name and differ only in their data, which runs from 0 to
    // links.size() - 1.
    for (int element = 0; element < links.size(); ++element)
        addEntry(mnuUseful_links, QStringLiteral("mnuUseful_links_SubMenu"), links[element].caption)->setData(element);
}

} // namespace bw::shell
