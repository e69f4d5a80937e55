/*
 * Chooses the sites a self-check searches and gives each the titles it is known to list. The
 * user's own site records come first; otherwise the hints are matched by the site's stored search
 * address.
 */
#include "cli/SelfCheckSites.h"

#include "catalogue/MySites.h"
#include "search/SiteRecords.h"
#include "verdicts/SiteHints.h"

#include <QHash>
#include <QUrl>

namespace bw::cli {

SelfCheckSites selfCheckSites(const CheckRequest &request)
{
    QString unknown;
    const QList<HeadlessSite> named = catalogueSites(request, unknown);
    // An unknown SearchID refuses the whole request, even when other named sites exist.
    if (!unknown.isEmpty())
        return {{}, QStringLiteral("no site has the SearchID %1").arg(unknown)};
    // Emptiness is checked before sharding, so an empty shard of a non-empty selection is not
    // refused.
    if (named.isEmpty()) {
        return {{}, request.sites == CheckRequest::Sites::Mine ? QStringLiteral("no sites of your own yet")
                                                               : QStringLiteral("no sites to check")};
    }
    return {shardSites(named, request), {}};
}

QList<health::HealthSite> healthSites(const QList<HeadlessSite> &sites, const verdicts::SiteHintsTable &hints)
{
    QList<qint64> searchIds;
    for (const HeadlessSite &site : sites)
        searchIds << site.searchId;
    const search::SiteRecords records = search::SiteRecords::read(searchIds);
    QHash<qint64, QStringList> ownTitles;
    for (const catalogue::MySite &mine : catalogue::MySitesStore::all())
        ownTitles.insert(mine.searchId, mine.knownTitles);
    QList<health::HealthSite> healthSites;
    for (const HeadlessSite &site : sites) {
        health::HealthSite healthSite {site.searchId, site.name, {}};
        // Own sites take precedence; otherwise the hints are looked up by the stored action URL,
        // and a site with neither keeps no known titles.
        if (const auto own = ownTitles.constFind(site.searchId); own != ownTitles.cend())
            healthSite.knownTitles = *own;
        else if (const std::optional<catalogue::SearchSite> record = records.site(site.searchId))
            healthSite.knownTitles = hints.forAddress(QUrl(record->actionUrl.toString())).knownTitles;
        healthSites << healthSite;
    }
    return healthSites;
}

} // namespace bw::cli
