#include "shell/SingleInstanceGuard.h"

#include "common/AppPaths.h"

namespace bw::shell {

SingleInstanceGuard::SingleInstanceGuard(const QString &lockFilePath)
    : m_lock(lockFilePath)
{
    // The lock lives as long as the program; only a dead owner makes it stale,
    // never its age.
    m_lock.setStaleLockTime(0);
}

bool SingleInstanceGuard::tryAcquire()
{
    if (m_lock.isLocked() || m_lock.tryLock(0))
        return true;
    return m_lock.error() != QLockFile::LockFailedError;
}

QString SingleInstanceGuard::defaultLockFilePath()
{
    return paths::inRuntimeFolder(QStringLiteral("brambleworx.lock"));
}

} // namespace bw::shell
