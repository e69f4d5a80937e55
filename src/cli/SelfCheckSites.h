#pragma once

#include "cli/CheckArguments.h"
#include "cli/HeadlessSites.h"
#include "health/HealthCheck.h"

#include <QList>
#include <QString>

namespace bw::verdicts {
class SiteHintsTable;
}

namespace bw::cli {

// The sites a self-check searches.
struct SelfCheckSites
{
    QList<HeadlessSite> sites;
    // Why the request names no site to check (an unknown SearchID, no sites of
    // the user's own); the command ends with BadArguments.
    QString refusal;
};

// The catalogue's current sites, or those SearchIDs; the user's own sites for
// Sites::Mine; of those, the request's shard. Throws AppError when the catalogue
// cannot be read.
SelfCheckSites selfCheckSites(const CheckRequest &request);

// The sites with their searches as stored and the titles each is known to list:
// the user's own give theirs, the hints hold the maker's sites'.
QList<health::HealthSite> healthSites(const QList<HeadlessSite> &sites, const verdicts::SiteHintsTable &hints);

} // namespace bw::cli
