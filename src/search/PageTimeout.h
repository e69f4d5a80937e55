#pragma once

#include "search/PageProbe.h"

namespace bw::search {

// The probe's timings with the page time-out of the settings.
ProbeTimings configuredProbeTimings();

} // namespace bw::search
