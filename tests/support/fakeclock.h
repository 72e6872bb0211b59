#pragma once

#include "clock.h"

// A clock that stands still at `time` (5 July 1999, 9:03:07 unless a test sets
// another); with secondsPerRead set, every reading is that much later than
// the one before.
class FakeClock : public Clock {
public:
    QDateTime time{QDate(1999, 7, 5), QTime(9, 3, 7)};
    int secondsPerRead = 0;

    // Half a minute into the given minute, so the minute is the same however
    // the seconds are read.
    void setTime(int hour, int minute) { time.setTime(QTime(hour, minute, 30)); }

    QDateTime now() const override { return time.addSecs(qint64(secondsPerRead) * m_reads++); }

private:
    mutable int m_reads = 0;
};
