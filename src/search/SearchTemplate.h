#pragma once

#include "catalogue/MySites.h"

#include <QString>

#include <optional>

// Making a site's search from a search the user has just made there.
namespace bw::search {

// The address with every query value and path segment that holds the searched
// word (compared without letter case, as the address decodes it) given the
// placeholder in the word's place; nothing when the word is in none of them. The
// rest of the address is kept as the site wrote it; its fragment is dropped.
std::optional<QString> addressTemplate(const QString &address, const QString &word);

// The same for the fields of a posted form (application/x-www-form-urlencoded).
std::optional<QString> formTemplate(const QString &fields, const QString &word);

// The site searched at that address, or by posting those fields to it, for the
// word; the reason when the word is not there.
struct SiteFromSearch
{
    std::optional<catalogue::MySite> site;
    QString problem;
};
SiteFromSearch siteFromSearch(const QString &name, const QString &address, const QString &word,
                              const std::optional<QString> &postedFields = std::nullopt);

} // namespace bw::search
