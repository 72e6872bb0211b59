#pragma once

#include <QLockFile>
#include <QString>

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

    static QString defaultLockFilePath();

private:
    QLockFile m_lock;
};
