#include "cli/Shard.h"

#include <cstdint>

namespace bw::cli {

namespace {

// SplitMix64's finaliser: every bit of the SearchID moves every bit of the result,
// and it is the same on every machine and build, unlike a seeded hash.
std::uint64_t mixed(std::uint64_t value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

} // namespace

bool inShard(qint64 searchId, const Shard &shard)
{
    return mixed(static_cast<std::uint64_t>(searchId)) % static_cast<std::uint64_t>(shard.count)
        == static_cast<std::uint64_t>(shard.index - 1);
}

} // namespace bw::cli
