#pragma once

#include "catalogue/SearchSite.h"

#include <QHash>
#include <QList>

#include <optional>

namespace bw::search {

// The catalogue records of the sites a search is about to send. Opening the
// catalogue derives its key, tens of milliseconds of work that would hold up the
// window for every site; the records are read through one connection on a thread
// of their own while the window's events run.
class SiteRecords
{
public:
    // Returns once the records of those SearchIDs are read.
    static SiteRecords read(const QList<qint64> &searchIds);

    // The site with that SearchID, nothing when the catalogue has none. A site not
    // read with the others, or all of them when they could not be read together, is
    // read now, and a failure is shown and logged as for any single site.
    std::optional<catalogue::SearchSite> site(qint64 searchId) const;

private:
    SiteRecords(const QList<qint64> &searchIds, std::optional<QHash<qint64, catalogue::SearchSite>> sites)
        : m_searchIds(searchIds)
        , m_sites(std::move(sites))
    {
    }

    QList<qint64> m_searchIds;
    std::optional<QHash<qint64, catalogue::SearchSite>> m_sites;
};

} // namespace bw::search
