/*
 * Picks the catalogue sites a headless request names. It walks the catalogue rows once, in order,
 * and filters them by the request's site mode, then narrows the result to the request's shard by
 * SearchID.
 */
#include "cli/HeadlessSites.h"

#include "catalogue/SiteListRows.h"
#include "settings/SettingsTable.h"

namespace bw::cli {

QList<HeadlessSite> catalogueSites(const CheckRequest &request, QString &unknown)
{
    // The ticked list holds SearchIDs as text, so the Checked case compares against
    // QString::number of the id.
    const QStringList ticked = settings::read(settings::setting::lstvSelected);
    QList<HeadlessSite> sites;
    QList<qint64> found;
    catalogue::SiteListRows rows;
    while (const std::optional<catalogue::SiteListEntry> entry = rows.next()) {
        const std::optional<qint64> id = catalogue::siteIdFromKey(entry->key);
        if (!id)
            continue;
        // Any mode other than All, Checked or Mine falls to the list of IDs; only membership is
        // tested there, so a retired site is kept when it is named.
        const bool wanted = request.sites == CheckRequest::Sites::All ? !entry->retired
            : request.sites == CheckRequest::Sites::Checked           ? ticked.contains(QString::number(*id))
            : request.sites == CheckRequest::Sites::Mine              ? entry->mine
                                                                      : request.ids.contains(*id);
        if (wanted) {
            sites << HeadlessSite {*id, entry->name};
            found << *id;
        }
    }
    // Only the first requested ID missing from the wanted sites is reported: with IDs 5 and 9 both
    // absent, unknown is "5".
    for (const qint64 id : request.ids) {
        if (!found.contains(id)) {
            unknown = QString::number(id);
            break;
        }
    }
    return sites;
}

QList<HeadlessSite> shardSites(const QList<HeadlessSite> &sites, const CheckRequest &request)
{
    if (!request.shard)
        return sites;
    QList<HeadlessSite> inPart;
    for (const HeadlessSite &site : sites) {
        if (inShard(site.searchId, *request.shard))
            inPart << site;
    }
    return inPart;
}

} // namespace bw::cli
