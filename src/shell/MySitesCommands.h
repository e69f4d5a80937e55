#pragma once

#include "catalogue/MySites.h"
#include "search/SiteOfPage.h"

#include <QObject>

#include <functional>

class QTreeWidget;
class QWidget;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw::shell {

struct MainMenus;

// The My sites menu: adding a site of the user's own by hand, from the page in
// front or from an OpenSearch description file; editing and removing the one
// chosen in the site list; exporting and importing them all as one file. After a
// change the site list is filled again through sitesChanged.
class MySitesCommands : public QObject
{
public:
    MySitesCommands(QWidget &window, const MainMenus &menus, const browser::TabbedBrowser &browser,
                    QTreeWidget &siteList, std::function<void()> sitesChanged);

    void mnuAddMySite_Click();
    void mnuAddThisSitesSearch_Click();
    void mnuImportOpenSearch_Click();
    void mnuEditMySite_Click();
    void mnuRemoveMySite_Click();
    void mnuExportMySites_Click();
    void mnuImportMySites_Click();

private:
    // Shows the site in the dialog; stored when the user accepts it.
    void propose(const catalogue::MySite &site);
    void addFromPage(const QString &address, const QString &title, const QByteArray &facts);
    // Asks which word was searched in the tab, and proposes the site made from it.
    void addFromSearchedWord(const QString &address, const QString &title, const search::SearchPageFacts &page);
    std::optional<catalogue::MySite> chosenMySite() const;
    QString chooseFile(bool open, const QString &title, const QString &fileName, const QString &filter) const;
    // The bytes of a file the user chooses to open; nothing when none is chosen or
    // it cannot be read, which is said.
    std::optional<QByteArray> readChosenFile(const QString &title, const QString &filter) const;

    QWidget &m_window;
    const browser::TabbedBrowser &m_browser;
    QTreeWidget &m_siteList;
    std::function<void()> m_sitesChanged;
};

} // namespace bw::shell
