#include "catalogue/SearchSite.h"

#include "catalogue/Connection.h"
#include "common/ErrorLog.h"

namespace bw::catalogue {

namespace {

std::optional<SearchSite> readSearchSite(Connection &connection, qint64 searchId)
{
    Statement row = connection.prepare(QStringLiteral(
        "SELECT SearchName,SearchURL,SearchType,PostData,ActionURL FROM tblSearch WHERE SearchID = ?"));
    row.bind(1, searchId);
    if (!row.next())
        return std::nullopt;
    return SearchSite {row.value(0), row.value(1), row.value(2), row.value(3), row.value(4)};
}

} // namespace

std::optional<SearchSite> GetSearchSite(qint64 searchId)
{
    try {
        Connection connection;
        return readSearchSite(connection, searchId);
    } catch (const AppError &error) {
        ShowAndLogError(error, QStringLiteral("GetSearchSite"), QStringLiteral("GetSearchSite "));
        return std::nullopt;
    }
}

QHash<qint64, SearchSite> readSearchSites(const QList<qint64> &searchIds)
{
    Connection connection;
    QHash<qint64, SearchSite> sites;
    for (const qint64 searchId : searchIds) {
        if (std::optional<SearchSite> site = readSearchSite(connection, searchId))
            sites.insert(searchId, *std::move(site));
    }
    return sites;
}

} // namespace bw::catalogue
