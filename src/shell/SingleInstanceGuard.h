#pragma once

#include <QLockFile>
#include <QString>

namespace bw::shell {

// Keeps a second copy of the program from starting for the same user: the first
// instance holds a lock file in the user's runtime folder for as long as it runs.
// A lock left behind by a crashed instance is taken over.
class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &lockFilePath = defaultLockFilePath());

    // True when this process now holds the lock, or when the lock file cannot be
    // made at all (an unusable runtime folder must not keep the user out); false
    // only when another running instance holds it.
    bool tryAcquire();

    // brambleworx.lock in the user's runtime folder.
    static QString defaultLockFilePath();

private:
    QLockFile m_lock;
};

} // namespace bw::shell
