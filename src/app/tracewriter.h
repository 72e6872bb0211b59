#pragma once

#include <QString>
#include <cstdio>

// The text of one trace entry as one line of a log: line breaks become spaces
// and other control characters (a server's escape sequences among them)
// become U+FFFD, so that every entry stays one line and nothing reaches the
// terminal or the journal as a command.
QString traceLine(const QString& entry);

class LogFile;

// Writes trace entries to a stream, one line each, and to the log file when
// there is one. The journal that collects a service's standard error adds the
// times; the log file has its own.
class TraceWriter {
public:
    explicit TraceWriter(std::FILE* stream = stderr, LogFile* log = nullptr)
        : m_stream(stream), m_log(log)
    {
    }

    void write(const QString& entry);

private:
    void writeLine(const QString& entry);

    std::FILE* m_stream;
    LogFile* m_log;
};
