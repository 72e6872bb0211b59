#include "timestamp.h"

#include "clock.h"

// The local time is looked up only when the second changes: each lookup asks
// the time zone again (a stat of /etc/localtime), and a send writes many
// lines a second.
const QString& TimeStamp::now()
{
    const qint64 second = m_clock.msecsSinceEpoch() / 1000;
    if (second != m_second) {
        m_second = second;
        m_text = m_clock.now().toString(m_format);
    }
    return m_text;
}
