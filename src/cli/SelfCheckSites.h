#pragma once

#include "search/HealthCheck.h"
#include "cli/CheckArguments.h"

#include <QList>
#include <QString>

namespace bw::search {
class SiteHintsTable;
}

namespace bw::cli {

// The sites a self-check searches, with their searches and known titles.
struct SelfCheckSites
{
    QList<search::HealthSite> sites;
    // Why the request names no site to check (an unknown SearchID, no sites of
    // the user's own); the command ends with BadArguments.
    QString refusal;
};

// The catalogue's current sites, or those SearchIDs, with the known titles of the
// hints; the user's own sites for Sites::Mine; of those, the request's shard.
// Throws AppError when the catalogue cannot be read.
SelfCheckSites selfCheckSites(const CheckRequest &request, const search::SiteHintsTable &hints);

} // namespace bw::cli
