#pragma once

#include "tracebacklog.h"

class QPlainTextEdit;

// The window's trace of what the program does, keeping its last lines.
// Laying out a line costs more than anything else the window does in a send,
// and most lines of a busy frame scroll out of sight at once: lines are
// appended to the trace together, when the frame is drawn, and only the lines
// in sight are laid out.
class TraceView {
public:
    TraceView(QPlainTextEdit* edit, int capacity);

    // Kept until showAppended().
    void append(const QString& line);
    // Adds the lines appended since the last call to the trace, in one edit,
    // and drops the oldest beyond the capacity.
    void showAppended();

private:
    void dropOldest();

    QPlainTextEdit* m_edit;
    int m_capacity;
    TraceBacklog m_appended;
};
