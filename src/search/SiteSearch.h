#pragma once

#include "search/SearchControls.h"

#include <QList>
#include <QString>

#include <optional>

class QTreeWidgetItem;

namespace bw::search {

class SiteRecords;
class frmWaitSearch;

// Sends the search requests of a list of sites: one new search tab per site,
// captioned with the site's name and showing the site's own result page for the
// search box's term.
class SiteSearch
{
public:
    SiteSearch(const SearchControls &controls, SearchFlags &flags);

    // strSites: 1-based list positions separated by commas ("3,7,12"). The sites'
    // records are read first, all together, while the events run; the sites then go
    // out a second apart, counted from the start, and the events run in between, so
    // tabs start loading and the wait dialog's Cancel works. wait is the dialog of a
    // batch search, nullptr for a single site searched from the list.
    void Actual_Search(const QString &strSites, frmWaitSearch *wait = nullptr);

private:
    const QTreeWidgetItem *itemAt(int position) const;
    std::optional<qint64> searchIdAt(int position) const;
    QList<qint64> searchIdsAt(const QList<int> &positions) const;
    void searchSite(int position, const QString &title, const SiteRecords &records, frmWaitSearch *wait);

    SearchControls m_controls;
    SearchFlags &m_flags;
};

} // namespace bw::search
