#pragma once

#include <QString>

namespace bw {

// Files are written under a name of their own beside their target and take the
// target's name only once they are whole, so that a failed or cancelled write
// leaves nothing under that name.

// A hidden name beside target, unique, ending in ".part".
QString asidePath(const QString &target);

// Gives the whole file at partPath the name target, replacing a file of that name
// in one step; across file systems it is copied beside target first. The part is
// gone afterwards either way. Returns the reason of a failure, or "" on success.
QString moveIntoPlace(const QString &partPath, const QString &target);

} // namespace bw
