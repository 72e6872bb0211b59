#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second copy of the program from running for the same user. The
// lock of a process that has died is taken over.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const QString& lockFilePath = defaultLockFilePath());

    bool acquire();

    static QString defaultLockFilePath();

private:
    QLockFile m_lock;
};
