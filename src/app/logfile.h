#pragma once

#include "timestamp.h"

#include <QString>
#include <QTimer>

class Clock;

// The trace kept on disk: one line per entry, each with its local time, in a
// file only its owner may read. A file grown to the cap is moved aside as
// "<name>.1" (replacing the one before) and a new one begun, so the log never
// holds more than about twice the cap. The file, the older one and their
// folder must be the user's own and no symbolic links (ownfile.h): the trace
// names servers and accounts, and never goes into someone else's file.
//
// Every line is written at once. The file opened for a line stays open for
// the lines that follow within HOLD_MS (a send writes one for every command
// and reply), so that a burst is checked and opened once; a file moved,
// removed or planted meanwhile is met at the next opening.
class LogFile {
public:
    static constexpr qint64 DEFAULT_CAP_BYTES = 1024 * 1024;
    static constexpr int HOLD_MS = 1000;

    LogFile(QString path, const Clock& clock, qint64 capBytes = DEFAULT_CAP_BYTES);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // ~/.local/state/VEQ/RIVO/rivo.log, or under $XDG_STATE_HOME.
    static QString defaultPath();

    const QString& path() const { return m_path; }

    // Appends the entry as one line; false when the file cannot be written
    // or is refused (the trace elsewhere goes on all the same).
    bool append(const QString& entry);

    // Why the last append failed, the first time after a success or another
    // reason, for the trace to tell once; empty otherwise.
    QString takeRefusal();

private:
    bool write(const QByteArray& line);
    QString open();
    void close();
    QString rotate();
    void refuse(const QString& problem);

    QString m_path;
    TimeStamp m_stamp;
    qint64 m_capBytes;
    QString m_refusal;
    bool m_refusalTold = false;
    int m_fd = -1;
    qint64 m_size = 0; // of the open file
    QTimer m_hold;
};
