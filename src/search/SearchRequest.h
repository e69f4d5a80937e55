#pragma once

#include "catalogue/SearchSite.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace bw::search {

// A site's own search request for one term.
struct SearchRequest
{
    QString address;
    std::optional<QByteArray> postData; // the form's body; none for a search by address
};

// The request of a site searched by posted form (SearchType 0) or by address (1),
// the placeholder filled with the encoded term; nothing for any other SearchType.
// Only the term is encoded: the address and the form data are used as stored.
std::optional<SearchRequest> searchRequest(const catalogue::SearchSite &site, const QString &encodedTerm);

} // namespace bw::search
