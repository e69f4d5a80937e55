#pragma once

#include <QtGlobal>

namespace bw::search {

// Sites of a batch go out one second apart on a clock that starts with the batch,
// so the time each tab takes to open does not add up over the batch.
inline constexpr qint64 sitePaceMs = 1000;

// How long to wait, elapsedMs into the batch and with sitesSent sites sent, before
// the next site is due; 0 when it is due already.
qint64 paceWaitMs(int sitesSent, qint64 elapsedMs);

} // namespace bw::search
