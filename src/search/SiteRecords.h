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

    // The site with that SearchID, nothing when the catalogue has none. When the
    // records could not be read together, the site is read now, and a failure is
    // shown and logged as for any single site.
    std::optional<catalogue::SearchSite> site(qint64 searchId) const;

private:
    explicit SiteRecords(std::optional<QHash<qint64, catalogue::SearchSite>> sites)
        : m_sites(std::move(sites))
    {
    }

    std::optional<QHash<qint64, catalogue::SearchSite>> m_sites;
};

} // namespace bw::search
