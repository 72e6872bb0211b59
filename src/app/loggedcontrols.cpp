#include "loggedcontrols.h"

#include "logfile.h"
#include "tracewriter.h"

void LoggedControls::appendTrace(const QString& line)
{
    const QString time = m_stamp.now();
    m_window.appendTrace(time + line);
    if (m_log.append(line))
        return;
    // Told once, in the window's trace and where the desktop session keeps
    // the program's standard error.
    if (const QString refusal = m_log.takeRefusal(); !refusal.isEmpty()) {
        m_window.appendTrace(time + refusal);
        TraceWriter(stderr).write(refusal);
    }
}
