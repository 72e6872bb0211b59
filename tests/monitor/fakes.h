#pragma once

#include "dialup.h"
#include "fakeclock.h"
#include "fakelivesettings.h"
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
