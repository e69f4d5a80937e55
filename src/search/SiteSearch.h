#pragma once

#include "search/SearchControls.h"
#include "search/SearchRun.h"

#include <QList>
#include <QString>

#include <functional>

class QTreeWidgetItem;

namespace bw::search {

class frmWaitSearch;

// Sends the search requests of a list of sites: one new search tab per site,
// captioned with the site's name and showing the site's own result page for the
// search box's term.
class SiteSearch
{
public:
    // services: the window's page host, results store and hints, for every run.
    SiteSearch(const SearchControls &controls, SearchFlags &flags, const RunServices &services);

    // strSites: 1-based list positions separated by commas ("3,7,12"). The
    // positions are turned into sites, each with its SearchID, name and request for
    // the search box's term, at once, while nothing can move the list; the run then
    // sends them a second apart from the event loop, and the wait dialog's Cancel
    // stops it. wait is the dialog of a batch search, nullptr for a single site
    // searched from the list; it is unloaded once every site is sent. Returns the
    // run, which deletes itself when its last page is judged; nullptr when the
    // positions name no site.
    SearchRun *Actual_Search(const QString &strSites, frmWaitSearch *wait = nullptr);

    // Told of every run as it starts, before its first site is sent.
    void setRunWatcher(std::function<void(SearchRun &)> watcher) { m_runWatcher = std::move(watcher); }

private:
    QList<RunSite> sitesAt(const QList<int> &positions, const QString &term) const;

    SearchControls m_controls;
    SearchFlags &m_flags;
    RunServices m_services;
    std::function<void(SearchRun &)> m_runWatcher;
};

} // namespace bw::search
