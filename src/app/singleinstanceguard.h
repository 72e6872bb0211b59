#pragma once

#include <QLockFile>
#include <QString>
#include <sys/types.h>

// Keeps a second copy of the program from running for the same user. The
// lock of a process that has died is taken over.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const QString& lockFilePath = defaultLockFilePath());

    enum class Result {
        Acquired,         // this is the only running copy
        RunningElsewhere, // another copy holds the lock
        Unavailable,      // the lock file cannot be made (no such folder, no access)
    };

    Result acquire();
    QString lockFilePath() const { return m_lock.fileName(); }

    // The user's folder for the lock and the control socket, found from the
    // user alone and never from the environment, so that a start from a
    // scheduler, su or a script meets the same lock: the user's runtime folder
    // <runUserRoot>/<uid> where the system made one, else <fallbackRoot>/RIVO-<uid>,
    // made 0700 here. Either is taken only when it is a real folder of the
    // user's that nobody else can enter; empty when there is none.
    static QString userRuntimeFolder(uid_t uid,
                                     const QString& runUserRoot = QStringLiteral("/run/user"),
                                     const QString& fallbackRoot = QStringLiteral("/tmp"));
    // RIVO.lock in that folder; empty when there is no such folder.
    static QString defaultLockFilePath();

private:
    QLockFile m_lock;
};
