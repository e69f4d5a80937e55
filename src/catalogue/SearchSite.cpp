#include "catalogue/SearchSite.h"

#include "catalogue/Connection.h"
#include "common/ErrorLog.h"

namespace bw::catalogue {

std::optional<SearchSite> GetSearchSite(qint64 searchId)
{
    try {
        Connection connection;
        Statement row = connection.prepare(QStringLiteral(
            "SELECT SearchName,SearchURL,SearchType,PostData,ActionURL FROM tblSearch WHERE SearchID = ?"));
        row.bind(1, searchId);
        if (!row.next())
            return std::nullopt;
        return SearchSite {row.value(0), row.value(1), row.value(2), row.value(3), row.value(4)};
    } catch (const AppError &error) {
        ShowAndLogError(error, QStringLiteral("GetSearchSite"), QStringLiteral("GetSearchSite "));
        return std::nullopt;
    }
}

} // namespace bw::catalogue
