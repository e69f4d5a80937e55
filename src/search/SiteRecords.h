#pragma once

#include "catalogue/SearchSite.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace bw::search {

// The catalogue records of the sites a search is about to send, read through one
// connection on a thread of their own while the window's events run: a catalogue
// that is busy or slow to read holds up the batch, not the window.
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
    SiteRecords(QSet<qint64> searchIds, std::optional<QHash<qint64, catalogue::SearchSite>> sites)
        : m_searchIds(std::move(searchIds))
        , m_sites(std::move(sites))
    {
    }

    QSet<qint64> m_searchIds;
    std::optional<QHash<qint64, catalogue::SearchSite>> m_sites;
};

} // namespace bw::search
