#pragma once

#include <QString>
#include <QUrl>

namespace bw::verdicts {

// True when a link's target leads away from the search page: an http(s) address
// that is neither the search page again (another query, sort, filter or page of
// it, or an anchor on it) nor another search for the term, here or elsewhere,
// whether the term rides in its query or in its path. normalisedTerm is the term
// as normaliseName gives it.
bool leadsAway(const QUrl &link, const QUrl &searchPage, const QString &normalisedTerm);

// True when the address is a search page rather than an entry's: a path that
// names a search ("/search", "/results/", the site's root), or a query that
// carries the term.
bool isSearchAddress(const QUrl &address, const QString &normalisedTerm);

} // namespace bw::verdicts
