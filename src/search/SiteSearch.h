#pragma once

#include "search/SearchControls.h"
#include "search/SearchRun.h"

#include <QList>

#include <functional>

namespace bw::search {

class Searching;
class SearchTabs;
class SearchTerm;
class frmWaitSearch;

// Sends the search requests of a list of sites: one new search tab per site,
// captioned with the site's name and showing the site's own result page for the
// term.
class SiteSearch
{
public:
    // searching and tabs must outlive every search made here.
    SiteSearch(const SearchControls &controls, SearchFlags &flags, Searching &searching, SearchTabs &tabs);

    // Searches the sites with those SearchIDs, taken from the list when the search
    // began, for the term read from the search box at that moment; the run sends
    // them a second apart from the event loop, and the wait dialog's Cancel stops
    // it. wait is the dialog of a batch search, nullptr for a single site searched
    // from the list; it is unloaded once every site is sent. Returns the run, which
    // deletes itself when its last page is judged; nullptr when there is no site.
    SearchRun *Actual_Search(const SearchTerm &term, const QList<qint64> &searchIds, frmWaitSearch *wait = nullptr);

    // Told of every run as it is made, before its first site is sent.
    void setRunWatcher(std::function<void(SearchRun &)> watcher) { m_runWatcher = std::move(watcher); }

private:
    SearchControls m_controls;
    SearchFlags &m_flags;
    Searching &m_searching;
    SearchTabs &m_tabs;
    std::function<void(SearchRun &)> m_runWatcher;
};

} // namespace bw::search
