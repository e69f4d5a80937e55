#pragma once

#include "cli/CheckArguments.h"

#include <QList>
#include <QString>

namespace bw::cli {

// A catalogue site a headless command works on.
struct HeadlessSite
{
    qint64 searchId = 0;
    QString name;
};

// The catalogue sites the request names, in catalogue order: the ticked ones, all
// current ones, or those SearchIDs (retired sites only when named). unknown gets
// the first SearchID asked for that the catalogue lacks. Throws AppError when the
// catalogue cannot be read.
QList<HeadlessSite> catalogueSites(const CheckRequest &request, QString &unknown);

// The sites that fall in the request's shard, all of them when it names none. A
// shard may be empty while the sites are not: that is no mistake of the user's.
QList<HeadlessSite> shardSites(const QList<HeadlessSite> &sites, const CheckRequest &request);

} // namespace bw::cli
