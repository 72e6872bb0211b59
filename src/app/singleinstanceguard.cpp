#include "singleinstanceguard.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder that only this user can enter: a real folder, not a link, owned by
// the user, closed to everyone else.
bool isPrivateFolderOf(const QString& path, uid_t uid)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == uid && (status.st_mode & 077) == 0;
}

} // namespace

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

QString SingleInstanceGuard::userRuntimeFolder(uid_t uid, const QString& runUserRoot,
                                               const QString& fallbackRoot)
{
    const QString runtime = runUserRoot + u'/' + QString::number(uid);
    if (isPrivateFolderOf(runtime, uid))
        return runtime;
    const QString fallback = fallbackRoot + QStringLiteral("/RIVO-") + QString::number(uid);
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Someone else may have made it first, or put a link there.
    return isPrivateFolderOf(fallback, uid) ? fallback : QString();
}

QString SingleInstanceGuard::defaultLockFilePath()
{
    const QString folder = userRuntimeFolder(::getuid());
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/RIVO.lock");
}
