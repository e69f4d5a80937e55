#include "search/PageTimeout.h"

#include "settings/SettingsTable.h"

#include <algorithm>

namespace bw::search {

ProbeTimings configuredProbeTimings()
{
    ProbeTimings timings;
    const long seconds = settings::storedText(settings::setting::PageTimeout).trimmed().toLong();
    if (seconds > 0) {
        timings.loadLimit = std::chrono::seconds(seconds);
        // A page that reloads itself still gets a few loads' time before the last word.
        timings.giveUp = std::max(timings.giveUp, 3 * timings.loadLimit);
    }
    return timings;
}

} // namespace bw::search
