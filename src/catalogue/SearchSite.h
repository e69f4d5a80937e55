#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace bw::catalogue {

// How a site's search is sent: its SearchType.
inline constexpr int searchByForm = 0;    // posting its form data to its address
inline constexpr int searchByAddress = 1; // asking its address

// The placeholder in a site's address or form data that stands for the search term.
inline const QString termPlaceholder = QStringLiteral("NAKITA");

// One site's search parameters as stored; a NULL field is a null QVariant.
struct SearchSite
{
    QVariant searchName;
    QVariant searchUrl;
    QVariant searchType;
    QVariant postData;
    QVariant actionUrl;
};

// The site with that SearchID; nothing, without a message, when there is none.
// On a failure the error is shown and logged, and the result is nothing.
std::optional<SearchSite> GetSearchSite(qint64 searchId);

// The sites with those SearchIDs, read through one connection; a SearchID without
// a site is left out. Shows nothing, so it may run on any thread: a failure
// throws AppError.
QHash<qint64, SearchSite> readSearchSites(const QList<qint64> &searchIds);

} // namespace bw::catalogue
