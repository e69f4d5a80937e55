#pragma once

#include "catalogue/MySites.h"

#include <QByteArray>
#include <QString>

// Reading a site's OpenSearch description into one of the user's sites.
namespace bw::search {

// The site a description proposes, or the reason it cannot be used; never both.
struct OpenSearchSite
{
    std::optional<catalogue::MySite> site;
    QString problem;
};

// Reads the description's search address for web pages (the Url of type text/html)
// as searched by address (GET) or by form (POST, its Param elements as the form's
// fields). {searchTerms} becomes the placeholder; an optional parameter ({name?})
// is left empty; a required one the program cannot fill makes the address unusable.
// Descriptions over 1 MiB, with a document type, not well-formed, without a usable
// address or with an address that is not http or https are refused.
OpenSearchSite readOpenSearch(const QByteArray &description);

} // namespace bw::search
