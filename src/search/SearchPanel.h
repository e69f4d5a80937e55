#pragma once

#include "search/BatchSearch.h"
#include "search/SearchControls.h"
#include "search/SearchTabs.h"
#include "search/Searching.h"
#include "search/SiteListControl.h"
#include "search/SiteSearch.h"
#include "settings/UserOptions.h"
#include "settings/WindowSettings.h"

#include <QObject>

namespace bw::search {

// Searching as the main window carries it: the site list, the Search button with
// its batch list, and the site search requests, wired to the window's controls.
class SearchPanel : public QObject
{
    Q_OBJECT

public:
    // options: the main window's, read when a search or the batch list needs them.
    SearchPanel(const SearchControls &controls, settings::UserOptions &options, QObject *parent = nullptr);

    SiteListControl &siteList() { return m_siteList; }
    BatchSearch &batchSearch() { return m_batchSearch; }
    SiteSearch &siteSearch() { return m_siteSearch; }
    SearchFlags &flags() { return m_flags; }
    // The results history every search of the window writes.
    results::ResultsStore &store() { return m_searching.store(); }

    // The parts of the window that the window settings save and load.
    settings::MainWindowSettings windowSettings();

    // The batch list for the sites checked now, with the saved choice selected.
    void restoreSearchParam();

private:
    SearchControls m_controls;
    settings::UserOptions &m_options;
    SearchFlags m_flags;
    // The window's searches, the care of their hosts with them, last as long as the window.
    Searching m_searching;
    SearchTabs *m_pageHost;
    SiteSearch m_siteSearch;
    SiteListControl m_siteList;
    BatchSearch m_batchSearch;
};

} // namespace bw::search
