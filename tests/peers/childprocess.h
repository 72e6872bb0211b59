#pragma once

#include <QProcess>

// Ends a peer: asked to end first, killed when it has not ended within 5 s.
inline void stopChild(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
