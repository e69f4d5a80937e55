#pragma once

#include <QString>

namespace bw {

// True for an address that begins with "http://" or "https://", in any letter case:
// the only addresses from outside that the program opens or fetches.
bool isWebAddress(const QString &address);

} // namespace bw
