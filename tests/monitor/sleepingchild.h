#pragma once

#include <QString>
#include <sys/types.h>

// A child process that sleeps, standing in for pppd: it tells how it ended.
class SleepingChild {
public:
    SleepingChild();
    ~SleepingChild();
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    pid_t pid() const { return m_pid; }

    // The signal that ended the child within the time, or 0 when it still
    // runs or ended without a signal.
    int waitForSignal(int milliseconds);

    // Ends and reaps the child, leaving its number free: a pid file holding it
    // is stale.
    void endNow();

    // Writes the child's number as pppd does into <directory>/<interface>.pid.
    void writePidFile(const QString& directory, const QString& interfaceName) const;

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};
