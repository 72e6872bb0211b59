#include "singleinstanceguard.h"

#include <QDir>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard(const QString& lockFilePath) : m_lock(lockFilePath)
{
    // A running instance may hold its lock for years: only a dead owner makes
    // the lock stale, never its age.
    m_lock.setStaleLockTime(0);
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (m_lock.tryLock(0))
        return Result::Acquired;
    return m_lock.error() == QLockFile::LockFailedError ? Result::RunningElsewhere
                                                        : Result::Unavailable;
}

QString SingleInstanceGuard::defaultLockFilePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/RIVO.lock");
}
