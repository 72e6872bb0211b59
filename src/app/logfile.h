#pragma once

#include <QString>

class Clock;

// The trace kept on disk: one line per entry, each with its local time, in a
// file only its owner may read. A file grown to the cap is moved aside as
// "<name>.1" (replacing the one before) and a new one begun, so the log never
// holds more than about twice the cap.
class LogFile {
public:
    static constexpr qint64 DEFAULT_CAP_BYTES = 1024 * 1024;

    LogFile(QString path, const Clock& clock, qint64 capBytes = DEFAULT_CAP_BYTES);

    // ~/.local/state/VEQ/RIVO/rivo.log, or under $XDG_STATE_HOME.
    static QString defaultPath();

    const QString& path() const { return m_path; }

    // Appends the entry as one line; false when the file cannot be written
    // (the trace elsewhere goes on all the same).
    bool append(const QString& entry);

private:
    bool rotateIfFull(qint64 incoming);

    QString m_path;
    const Clock& m_clock;
    qint64 m_capBytes;
};
