#pragma once

#include "sendcontrols.h"
#include "timestamp.h"

class Clock;
class LogFile;

// The settings window's send controls with a trace that tells the time: each
// trace line shows its local time in the window and goes to the log file.
class LoggedControls : public SendControls {
public:
    LoggedControls(SendControls& window, LogFile& log, const Clock& clock)
        : m_window(window), m_log(log), m_stamp(clock, QStringLiteral("HH:mm:ss "))
    {
    }

    void showAddress(const QString& text) override { m_window.showAddress(text); }
    void showReviewName(const QString& text) override { m_window.showReviewName(text); }
    void showTransferState(const QString& text) override { m_window.showTransferState(text); }
    void appendTrace(const QString& line) override;
    void setSendEnabled(bool enabled) override { m_window.setSendEnabled(enabled); }
    void stopCheckTimer() override { m_window.stopCheckTimer(); }
    void startCheckTimer() override { m_window.startCheckTimer(); }
    void closeMainWindow() override { m_window.closeMainWindow(); }

private:
    SendControls& m_window;
    LogFile& m_log;
    TimeStamp m_stamp;
};
