/*
 * Builds the list of sites a self-check searches, each with the known titles its results are
 * judged against. Titles come from the user's own site entries when the site is theirs, otherwise
 * from the hints matched to the site's stored search address.
 */
#include "shell/SelfCheckSites.h"

#include "catalogue/MySites.h"
#include "search/SiteHints.h"
#include "search/SiteRecords.h"
#include "shell/HeadlessSites.h"

#include <QHash>
#include <QUrl>

namespace bw::shell {

SelfCheckSites selfCheckSites(const CheckRequest &request, const search::SiteHintsTable &hints)
{
    QString unknown;
    const QList<HeadlessSite> named = catalogueSites(request, unknown);
    // One unknown SearchID refuses the whole request and leaves the site list empty.
    if (!unknown.isEmpty())
        return {{}, QStringLiteral("no site has the SearchID %1").arg(unknown)};
    if (named.isEmpty()) {
        return {{}, request.sites == CheckRequest::Sites::Mine ? QStringLiteral("no sites of your own yet")
                                                               : QStringLiteral("no sites to check")};
    }
    // Sharding comes after the emptiness check, so a shard that holds no sites is not refused.
    const QList<HeadlessSite> chosen = shardSites(named, request);
    QList<qint64> searchIds;
    for (const HeadlessSite &site : chosen)
        searchIds << site.searchId;
    const search::SiteRecords records = search::SiteRecords::read(searchIds);
    // The user gives the known titles of their own sites; the hints hold the maker's.
    QHash<qint64, QStringList> ownTitles;
    for (const catalogue::MySite &mine : catalogue::MySitesStore::all())
        ownTitles.insert(mine.searchId, mine.knownTitles);
    SelfCheckSites result;
    for (const HeadlessSite &site : chosen) {
        // Titles stay empty for a site that is neither the user's own nor found in the records.
        search::HealthSite healthSite {site.searchId, site.name, {}};
        if (const auto own = ownTitles.constFind(site.searchId); own != ownTitles.cend())
            healthSite.knownTitles = *own;
        else if (const std::optional<catalogue::SearchSite> record = records.site(site.searchId))
            healthSite.knownTitles = hints.forAddress(QUrl(record->actionUrl.toString())).knownTitles;
        result.sites << healthSite;
    }
    return result;
}

} // namespace bw::shell
