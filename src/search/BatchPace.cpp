/*
 * Computes the wait before a batch's next site, from the batch clock and the last send.
 */
#include "search/BatchPace.h"

#include <algorithm>

namespace bw::search {

qint64 paceWaitMs(int sitesSent, qint64 elapsedMs, qint64 sinceLastMs)
{
    if (sitesSent == 0)
        return 0;
    return std::max({qint64(0), sitesSent * sitePaceMs - elapsedMs, sitePaceMs - sinceLastMs});
}

} // namespace bw::search
