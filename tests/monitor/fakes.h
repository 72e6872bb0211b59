#pragma once

#include "clock.h"
#include "dialup.h"
#include "livesettings.h"
#include "sendcontrols.h"

#include <QStringList>

// A dial-up layer whose connection the test sets: the name of the one
// connection (none for no connection or two of them) and its address text.
class FakeDialUp : public DialUp {
public:
    std::optional<QString> connection;
    QString address;

    void connect(const QString& addressText)
    {
        connection = QStringLiteral("ppp0");
        address = addressText;
    }
    void disconnect()
    {
        connection.reset();
        address.clear();
    }

    std::optional<QString> FindDialUpConnection() const override { return connection; }
    QString GetDialUpAddress() const override { return connection ? address : QString(); }
    bool HangUpAll(const std::function<void(const QString&)>&) override { return true; }
};

class FakeClock : public Clock {
public:
    QDateTime time{QDate(2024, 4, 1), QTime(12, 0)};

    void setTime(int hour, int minute) { time.setTime(QTime(hour, minute, 30)); }
    QDateTime now() const override { return time; }
};

class FakeLiveSettings : public LiveSettings {
public:
    bool startEndValue = true;
    bool rasValue = true;
    bool timeScheduleValue = false;
    QString hourText = QStringLiteral("7");
    QString minuteText = QStringLiteral("50");
    QString durationText = QStringLiteral("1");

    QString adminName() const override { return {}; }
    QString adminEmail() const override { return {}; }
    QStringList reviewNames() const override { return {QStringLiteral("review")}; }
    bool forward() const override { return false; }
    bool startEnd() const override { return startEndValue; }
    bool rasDisconnect() const override { return false; }
    bool ras() const override { return rasValue; }
    bool timeSchedule() const override { return timeScheduleValue; }
    QString scheduleHourText() const override { return hourText; }
    QString scheduleMinuteText() const override { return minuteText; }
    QString durationMinText() const override { return durationText; }
    QString homePageUrl() const override { return {}; }
};

// Keeps what the settings window would show and whether its timer runs.
class FakeSendControls : public SendControls {
public:
    QString editIP;
    QString editReview;
    QString editTransfer;
    QStringList trace;
    bool sendEnabled = true;
    bool timerRunning = true;
    bool closed = false;

    void showAddress(const QString& text) override { editIP = text; }
    void showReviewName(const QString& text) override { editReview = text; }
    void showTransferState(const QString& text) override { editTransfer = text; }
    void appendTrace(const QString& line) override { trace << line; }
    void setSendEnabled(bool enabled) override { sendEnabled = enabled; }
    void stopCheckTimer() override { timerRunning = false; }
    void startCheckTimer() override { timerRunning = true; }
    void closeMainWindow() override { closed = true; }
};
