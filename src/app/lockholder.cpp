/*
 * Reads the pid from the lock file and names the copy headless or desktop from the program file
 * behind /proc/<pid>/exe.
 */
#include "lockholder.h"

#include "uilanguage.h"

#include <QFileInfo>
#include <QLockFile>

QString lockHolderText(const QString& lockFilePath)
{
    qint64 pid = 0;
    QString host;
    QString application;
    // An unreadable lock, or a pid of zero or less, gives empty text.
    if (!QLockFile(lockFilePath).getLockInfo(&pid, &host, &application) || pid <= 0)
        return {};
    const QFileInfo executable(QStringLiteral("/proc/%1/exe").arg(pid));
    const bool headless = QFileInfo(executable.symLinkTarget()).fileName() == HEADLESS_EXECUTABLE;
    return startText("LockHolder", "%1、pid %2")
        .arg(headless ? startText("LockHolder", "ヘッドレス")
                      : startText("LockHolder", "デスクトップ"))
        .arg(pid);
}
