#pragma once

#include <QString>

namespace bw {

// True for an address that begins with "http://" or "https://", in any letter case:
// the only addresses from outside that the program opens or fetches.
bool isWebAddress(const QString &address);

// True for a web address on a real host: not under the reserved domain "example",
// which stands in for the maker's pages until they are published.
bool isPublishedAddress(const QString &address);

} // namespace bw
