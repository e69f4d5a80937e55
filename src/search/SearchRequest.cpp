#include "search/SearchRequest.h"

#include "search/SearchTerm.h"

namespace bw::search {

std::optional<SearchRequest> searchRequest(const catalogue::SearchSite &site, const QString &encodedTerm)
{
    bool typeKnown = false;
    const int searchType = site.searchType.toInt(&typeKnown);
    if (!typeKnown)
        return std::nullopt;
    if (searchType == catalogue::searchByForm) {
        // UTF-8, the character set the encoded term already speaks; ASCII stays as it is.
        return SearchRequest {site.actionUrl.toString(), fillPlaceholder(site.postData.toString(), encodedTerm).toUtf8()};
    }
    if (searchType == catalogue::searchByAddress)
        return SearchRequest {fillPlaceholder(site.actionUrl.toString(), encodedTerm), std::nullopt};
    return std::nullopt;
}

} // namespace bw::search
