#include "shell/SelfCheckSites.h"

#include "search/SiteHints.h"
#include "search/SiteRecords.h"
#include "shell/HeadlessSites.h"

#include <QUrl>

namespace bw::shell {

namespace {

SelfCheckSites usersOwnSites()
{
    // MERGE POINT: the user's own sites are not on this branch yet. Here each
    // catalogue::MySite of catalogue::MySitesStore::all() becomes a HealthSite: its
    // searchId and name, a catalogue::SearchSite record made of its searchUrl,
    // searchType, postData and actionUrl, and its knownTitles.
    return {{}, QStringLiteral("no sites of your own yet")};
}

} // namespace

SelfCheckSites selfCheckSites(const CheckRequest &request, const search::SiteHintsTable &hints)
{
    if (request.sites == CheckRequest::Sites::Mine)
        return usersOwnSites();

    QString unknown;
    const QList<HeadlessSite> chosen = catalogueSites(request, unknown);
    if (!unknown.isEmpty())
        return {{}, QStringLiteral("no site has the SearchID %1").arg(unknown)};
    QList<qint64> searchIds;
    for (const HeadlessSite &site : chosen)
        searchIds << site.searchId;
    const search::SiteRecords records = search::SiteRecords::read(searchIds);
    SelfCheckSites result;
    for (const HeadlessSite &site : chosen) {
        search::HealthSite healthSite {site.searchId, site.name, records.site(site.searchId), {}};
        if (healthSite.record)
            healthSite.knownTitles = hints.forAddress(QUrl(healthSite.record->actionUrl.toString())).knownTitles;
        result.sites << healthSite;
    }
    if (result.sites.isEmpty())
        result.refusal = QStringLiteral("no sites to check");
    return result;
}

} // namespace bw::shell
