#include "search/BatchPace.h"

#include <algorithm>

namespace bw::search {

qint64 paceWaitMs(int sitesSent, qint64 elapsedMs)
{
    return std::max<qint64>(0, sitesSent * sitePaceMs - elapsedMs);
}

} // namespace bw::search
