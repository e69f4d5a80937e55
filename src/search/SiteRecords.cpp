/*
 * Reads the catalogue records of a batch of SearchIDs in one call, on the calling thread or a pool
 * thread. It answers lookups from that batch, and falls back to catalogue::GetSearchSite for any
 * other id, or for every id when the batch read threw AppError.
 */
#include "search/SiteRecords.h"

#include "common/AppError.h"

#include <QtConcurrent/QtConcurrentRun>

namespace bw::search {

SiteRecords SiteRecords::read(const QList<qint64> &searchIds)
{
    std::optional<QHash<qint64, catalogue::SearchSite>> sites;
    try {
        sites = catalogue::readSearchSites(searchIds);
    } catch (const AppError &) {
        // Left to the reads of the single sites, which report it on the window's thread.
    }
    // The asked ids are kept so that an id read with the batch but missing from the map gives
    // nothing instead of a second read.
    return SiteRecords(QSet<qint64>(searchIds.cbegin(), searchIds.cend()), std::move(sites));
}

QFuture<SiteRecords> SiteRecords::readAside(const QList<qint64> &searchIds)
{
    return QtConcurrent::run(&SiteRecords::read, searchIds);
}

std::optional<catalogue::SearchSite> SiteRecords::site(qint64 searchId) const
{
    if (!m_sites || !m_searchIds.contains(searchId))
        return catalogue::GetSearchSite(searchId);
    const auto found = m_sites->constFind(searchId);
    return found == m_sites->cend() ? std::nullopt : std::make_optional(*found);
}

} // namespace bw::search
