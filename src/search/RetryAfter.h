#pragma once

#include <QByteArrayView>
#include <QDateTime>

#include <optional>

namespace bw::search {

inline constexpr qint64 retryAfterLongestSeconds = qint64(100) * 365 * 24 * 3600;

// How many milliseconds a Retry-After header's value asks to wait at now: a
// number of seconds, or an HTTP date (the preferred form, and the two obsolete
// ones the HTTP standard still asks readers to take). A date in the past is 0;
// nothing for a value of neither form. More than retryAfterLongestSeconds is read
// as that, far from any overflow; the caller caps the wait it keeps.
std::optional<qint64> retryAfterMs(QByteArrayView value, const QDateTime &now);

} // namespace bw::search
