#include "loggedcontrols.h"

#include "clock.h"
#include "logfile.h"

void LoggedControls::appendTrace(const QString& line)
{
    m_window.appendTrace(m_clock.now().toString(QStringLiteral("HH:mm:ss ")) + line);
    m_log.append(line);
}
