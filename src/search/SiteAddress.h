#pragma once

#include <QString>

namespace bw::search {

// The host part of a site's stored address: the scheme removed and everything from
// the first "/" on dropped; empty when the address is blank.
QString siteDomain(const QString &searchUrl);

// The Google web search for the exact phrase on one site only.
QString googleSiteSearchUrl(const QString &term, const QString &domain);

} // namespace bw::search
