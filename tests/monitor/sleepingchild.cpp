/*
 * Spawns a `sleep 60` child found through PATH and records whether it has been reaped, so a test
 * can wait for the signal that ended it, kill it outright, or write its pid to a file. Once the
 * child is reaped, waitForSignal returns 0 and endNow does nothing. The destructor calls endNow,
 * so a child still running is killed and reaped.
 */
#include "sleepingchild.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

SleepingChild::SleepingChild()
{
    // Writable arrays, because posix_spawnp takes its argv as pointers to non-const char.
    char program[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {program, seconds, nullptr};
    if (posix_spawnp(&m_pid, program, nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot start sleep");
}

SleepingChild::~SleepingChild()
{
    endNow();
}

int SleepingChild::waitForSignal(int milliseconds)
{
    if (m_reaped)
        return 0;
    const QDeadlineTimer deadline(milliseconds);
    do {
        int status = 0;
        // Polls without blocking every 10 ms. The do-while makes one poll even when the time given
        // is zero.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        QThread::msleep(10);
    } while (!deadline.hasExpired());
    return 0;
}

void SleepingChild::endNow()
{
    if (m_reaped)
        return;
    kill(m_pid, SIGKILL);
    // The blocking wait reaps the killed child, so its pid is free for reuse.
    waitpid(m_pid, nullptr, 0);
    m_reaped = true;
}

void SleepingChild::writePidFile(const QString& directory, const QString& interfaceName) const
{
    QFile file(QDir(directory).filePath(interfaceName + QLatin1String(".pid")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(m_pid) + '\n') < 0)
        throw std::runtime_error("cannot write the pid file");
}
