#include "timestamp.h"

#include "clock.h"

const QString& TimeStamp::now()
{
    const QDateTime now = m_clock.now();
    const qint64 second = now.toMSecsSinceEpoch() / 1000;
    if (second != m_second) {
        m_second = second;
        m_text = now.toString(m_format);
    }
    return m_text;
}
