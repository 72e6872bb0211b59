#pragma once

#include <QString>

class Clock;

// The local time as a trace line's stamp, in one format. A send writes many
// lines a second: the text is made once for each second.
class TimeStamp {
public:
    TimeStamp(const Clock& clock, QString format) : m_clock(clock), m_format(std::move(format)) {}

    const QString& now();

private:
    const Clock& m_clock;
    QString m_format;
    qint64 m_second = -1; // the second since the epoch that m_text shows
    QString m_text;
};
