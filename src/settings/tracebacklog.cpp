/*
 * Keeps only the latest lines, up to the capacity, until take() joins and empties them.
 */
#include "tracebacklog.h"

#include <QStringList>

void TraceBacklog::append(const QString& line)
{
    m_lines.push_back(line);
    // With capacity 3, a fourth line drops the first.
    if (m_lines.size() > m_capacity)
        m_lines.pop_front();
}

QString TraceBacklog::take()
{
    const QString text = QStringList(m_lines.begin(), m_lines.end()).join(u'\n');
    m_lines.clear();
    return text;
}
