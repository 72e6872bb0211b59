#pragma once

// What the in-process send benchmarks share: the median of their rounds and
// the moment a send has ended.

#include "recordingseams.h"

#include <QEventLoop>
#include <algorithm>
#include <vector>

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The idle icon is the last thing a send shows: the moment it has ended.
class EndOfSend : public RecordingTray {
public:
    using RecordingTray::RecordingTray;
    QEventLoop loop;
    void UpdateTrayIcon(int operation, const QString& tip, bool active) override
    {
        RecordingTray::UpdateTrayIcon(operation, tip, active);
        if (!active)
            loop.quit();
    }
};
