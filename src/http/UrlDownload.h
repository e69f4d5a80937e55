#pragma once

#include <QString>

namespace bw {

// Pictures and other files fetched by address are refused beyond this size.
inline constexpr qint64 downloadLimit = 4 * 1024 * 1024;

// Fetches an http or https address into localPath. True when the whole file
// arrived with a success status; otherwise false and localPath is left as it was.
bool DownloadURLToFile(const QString &address, const QString &localPath, qint64 maxBytes = downloadLimit);

} // namespace bw
