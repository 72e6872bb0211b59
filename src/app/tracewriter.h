#pragma once

#include <QString>
#include <cstdio>

// The text of one trace entry as one line of a log: line breaks become spaces
// and other control characters (a server's escape sequences among them)
// become U+FFFD, so that every entry stays one line and nothing reaches the
// terminal or the journal as a command.
QString traceLine(const QString& entry);

// Writes trace entries to a stream, one line each. The journal that collects
// a service's standard error adds the times.
class TraceWriter {
public:
    explicit TraceWriter(std::FILE* stream = stderr) : m_stream(stream) {}

    void write(const QString& entry);

private:
    std::FILE* m_stream;
};
