#pragma once

#include "catalogue/SearchSite.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace bw::search {

// The catalogue records of the sites a search is about to send, read together
// through one connection.
class SiteRecords
{
public:
    // Reads the records of those SearchIDs now. Shows nothing, so it may run on any
    // thread.
    static SiteRecords read(const QList<qint64> &searchIds);
    // The same on a thread of the pool, while the event loop runs: opening the
    // catalogue derives its key, which takes long enough to stall the window, and a
    // catalogue that another connection holds keeps the reader waiting.
    static QFuture<SiteRecords> readAside(const QList<qint64> &searchIds);

    // The site with that SearchID, nothing when the catalogue has none. A site not
    // read with the others, or all of them when they could not be read together, is
    // read now, and a failure is shown and logged as for any single site: on the
    // window's thread only.
    std::optional<catalogue::SearchSite> site(qint64 searchId) const;

private:
    SiteRecords(QSet<qint64> searchIds, std::optional<QHash<qint64, catalogue::SearchSite>> sites)
        : m_searchIds(std::move(searchIds))
        , m_sites(std::move(sites))
    {
    }

    QSet<qint64> m_searchIds;
    std::optional<QHash<qint64, catalogue::SearchSite>> m_sites;
};

} // namespace bw::search
