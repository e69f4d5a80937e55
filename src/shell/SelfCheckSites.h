#pragma once

#include "health/HealthCheck.h"
#include "shell/CheckArguments.h"

#include <QList>
#include <QString>

namespace bw::verdicts {
class SiteHintsTable;
}

namespace bw::shell {

// The sites a self-check searches, with their searches and known titles.
struct SelfCheckSites
{
    QList<health::HealthSite> sites;
    // Why the request names no site to check (an unknown SearchID, no sites of
    // the user's own); the command ends with BadArguments.
    QString refusal;
};

// The catalogue's current sites, or those SearchIDs, with the known titles of the
// hints; the user's own sites for Sites::Mine; of those, the request's shard.
// Throws AppError when the catalogue cannot be read.
SelfCheckSites selfCheckSites(const CheckRequest &request, const verdicts::SiteHintsTable &hints);

} // namespace bw::shell
