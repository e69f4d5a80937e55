/*
 * Reads a site's search parameters by SearchID. SearchIDs that isMySiteId accepts go to
 * MySitesStore and are turned into a SearchSite by searchSiteOf; the rest come from tblSearch
 * through one prepared query. GetSearchSite catches AppError and shows and logs it, while
 * readSearchSites lets it reach its caller.
 */
#include "catalogue/SearchSite.h"

#include "catalogue/Connection.h"
#include "catalogue/MySites.h"
#include "common/ErrorLog.h"

namespace bw::catalogue {

namespace {

Statement siteQuery(Connection &connection)
{
    return connection.prepare(QStringLiteral(
        "SELECT SearchName,SearchURL,SearchType,PostData,ActionURL FROM tblSearch WHERE SearchID = ?"));
}

// Binds the ID and takes at most the first row. It then resets the statement, so that
// readSearchSites can bind the same statement again for the next ID.
std::optional<SearchSite> readSearchSite(Statement &row, qint64 searchId)
{
    row.bind(1, searchId);
    std::optional<SearchSite> site;
    if (row.next())
        site = SearchSite {row.value(0), row.value(1), row.value(2), row.value(3), row.value(4)};
    row.reset();
    return site;
}

} // namespace

std::optional<SearchSite> GetSearchSite(qint64 searchId)
{
    try {
        if (isMySiteId(searchId)) {
            const std::optional<MySite> mine = MySitesStore::find(searchId);
            return mine ? std::make_optional(searchSiteOf(*mine)) : std::nullopt;
        }
        Connection connection;
        Statement row = siteQuery(connection);
        return readSearchSite(row, searchId);
    } catch (const AppError &error) {
        ShowAndLogError(error, QStringLiteral("GetSearchSite"), QStringLiteral("GetSearchSite "));
        return std::nullopt;
    }
}

QHash<qint64, SearchSite> readSearchSites(const QList<qint64> &searchIds)
{
    // The catalogue connection is opened even when every ID is the user's; each MySitesStore::find
    // call opens its own connection.
    Connection connection;
    Statement row = siteQuery(connection);
    QHash<qint64, SearchSite> sites;
    for (const qint64 searchId : searchIds) {
        if (isMySiteId(searchId)) {
            if (const std::optional<MySite> mine = MySitesStore::find(searchId))
                sites.insert(searchId, searchSiteOf(*mine));
        } else if (std::optional<SearchSite> site = readSearchSite(row, searchId))
            sites.insert(searchId, *std::move(site));
    }
    return sites;
}

} // namespace bw::catalogue
