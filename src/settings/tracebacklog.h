#pragma once

#include <QString>
#include <cstddef>
#include <deque>

// Trace lines on their way into the window's trace, which keeps only its
// last lines: at most as many are kept here, the most recent, however many
// come before they are shown.
class TraceBacklog {
public:
    explicit TraceBacklog(std::size_t capacity) : m_capacity(capacity) {}

    void append(const QString& line);
    bool isEmpty() const { return m_lines.empty(); }
    // The kept lines as one text, a line each, in the order they came; none
    // is kept any more.
    QString take();

private:
    std::size_t m_capacity;
    std::deque<QString> m_lines;
};
