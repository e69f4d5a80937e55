#pragma once

#include <QtGlobal>

namespace bw::search {

// Sites of a batch go out one second apart on a clock that starts with the batch,
// so the time each tab takes to open does not add up over the batch.
inline constexpr qint64 sitePaceMs = 1000;

// How long to wait before the next site is due, elapsedMs into the batch with
// sitesSent sites sent, the last request sinceLastMs ago; 0 when it is due already.
// A site is never due less than a pace after the one before it, so sites held up
// by a busy window go out a pace apart, not all at once.
qint64 paceWaitMs(int sitesSent, qint64 elapsedMs, qint64 sinceLastMs);

} // namespace bw::search
