#pragma once

#include "clock.h"
#include "dialup.h"
#include "livesettings.h"
#include "messageboxes.h"
#include "sendcontrols.h"
#include "trayiconupdater.h"

#include <QStringList>

// Test stand-ins for the window, the tray, the message boxes and the dial-up
// layer. They all write into one event log, so that a test can check what
// happened and in which order.

class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2001, 2, 3), QTime(22, 45, 10)); }
};

class FakeLiveSettings : public LiveSettings {
public:
    QStringList names;
    bool forwardOn = false;
    bool rasDisconnectOn = false;
    bool rasOn = true;

    QString adminName() const override { return QStringLiteral("管理者"); }
    QString adminEmail() const override { return QStringLiteral("admin@example.jp"); }
    QStringList reviewNames() const override { return names; }
    bool forward() const override { return forwardOn; }
    bool startEnd() const override { return true; }
    bool rasDisconnect() const override { return rasDisconnectOn; }
    bool ras() const override { return rasOn; }
    bool timeSchedule() const override { return false; }
    QString scheduleHourText() const override { return QStringLiteral("2"); }
    QString scheduleMinuteText() const override { return QStringLiteral("0"); }
    QString durationMinText() const override { return QStringLiteral("10"); }
    QString homePageUrl() const override { return QStringLiteral("http://example.jp/rivo/"); }
};

class RecordingSendControls : public SendControls {
public:
    explicit RecordingSendControls(QStringList& log) : m_log(log) {}
    void showAddress(const QString& text) override { m_log << "address:" + text; }
    void showReviewName(const QString& text) override { m_log << "review:" + text; }
    void showTransferState(const QString& text) override { m_log << "state:" + text; }
    void appendTrace(const QString& line) override { m_log << "trace:" + line; }
    void setSendEnabled(bool enabled) override { m_log << (enabled ? "enabled" : "disabled"); }
    void stopCheckTimer() override { m_log << "timer stopped"; }
    void startCheckTimer() override { m_log << "timer started"; }
    void closeMainWindow() override { m_log << "closed"; }

private:
    QStringList& m_log;
};

class RecordingTray : public TrayIconUpdater {
public:
    explicit RecordingTray(QStringList& log) : m_log(log) {}
    void UpdateTrayIcon(int operation, const QString& tip, bool active) override
    {
        m_log
            << QStringLiteral("tray:%1:%2:%3").arg(operation).arg(active ? "active" : "idle", tip);
    }

private:
    QStringList& m_log;
};

class RecordingMessageBoxes : public MessageBoxes {
public:
    explicit RecordingMessageBoxes(QStringList& log) : m_log(log) {}
    void showMessage(const QString& text) override { m_log << "box:" + text; }

private:
    QStringList& m_log;
};

class FakeDialUp : public DialUp {
public:
    explicit FakeDialUp(QStringList& log) : m_log(log) {}
    bool enumerates = true;

    std::optional<QString> FindDialUpConnection() const override { return std::nullopt; }
    QString GetDialUpAddress() const override { return {}; }
    bool HangUpAll(const std::function<void(const QString&)>& note) override
    {
        Q_UNUSED(note);
        m_log << "hang-up";
        return enumerates;
    }

private:
    QStringList& m_log;
};
