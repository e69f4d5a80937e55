#pragma once

#include <QtGlobal>

namespace bw::cli {

// One of count equal parts of the sites, numbered from 1, for a check spread over
// several machines.
struct Shard
{
    int index = 1;
    int count = 1;
};

inline constexpr int largestShardCount = 1000;

// Whether the site belongs to the shard. The split depends on the SearchID alone,
// through a fixed mix, so that every machine makes the same one whatever its
// catalogue order or its other sites, and consecutive SearchIDs spread evenly.
bool inShard(qint64 searchId, const Shard &shard);

} // namespace bw::cli
