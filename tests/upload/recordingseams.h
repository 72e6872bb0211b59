/*
 * Test doubles for the send controls, tray icon, message boxes and dial-up layer. Each one holds a
 * reference to one shared QStringList and appends a tagged line for every call, so a test reads
 * back a single ordered trace across all of them. Tags such as "address:", "tray:" or "hang-up"
 * let eventsStartingWith pick out one double's lines from the mixed log. The log must outlive
 * every double built on it, because each double keeps only a reference to it.
 */
#pragma once

#include "dialup.h"
#include "fakeclock.h"
#include "fakelivesettings.h"
#include "messageboxes.h"
#include "sendcontrols.h"
#include "trayiconupdater.h"

#include <QStringList>

// Test stand-ins for the window, the tray, the message boxes and the dial-up
// layer. They all write into one event log, so that a test can check what
// happened and in which order.

// The events of the log that start with `prefix`, in their order.
inline QStringList eventsStartingWith(const QStringList& log, const QString& prefix)
{
    QStringList found;
    for (const QString& e : log) {
        if (e.startsWith(prefix))
            found << e;
    }
    return found;
}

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
    void keepTrustedCertificate(int index, const QString& fingerprint) override
    {
        // The index is written before the fingerprint, colon-separated, so a test can compare the
        // whole line, e.g. "keep:0:" followed by the fingerprint.
        m_log << QStringLiteral("keep:%1:%2").arg(index).arg(fingerprint);
    }

private:
    QStringList& m_log;
};

class RecordingTray : public TrayIconUpdater {
public:
    explicit RecordingTray(QStringList& log) : m_log(log) {}
    void UpdateTrayIcon(int operation, const QString& tip, bool active) override
    {
        // UpdateTrayIcon(2, "Sending", true) logs "tray:2:active:Sending". The two-argument arg
        // fills %2 and %3 in one pass, so a tip containing "%1" is not expanded again.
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
    bool askYesNo(const QString& text) override
    {
        m_log << "ask:" + text;
        // The question is logged before the answer is given. The answer is whatever the test
        // stored in answer beforehand, false by default, so a test that sets nothing declines.
        return answer;
    }
    bool answer = false;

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
        // A test sets enumerates to false to make hang-up report failure. The note callback is
        // ignored, so nothing about hanging up reaches the trace except the "hang-up" line.
        return enumerates;
    }

private:
    QStringList& m_log;
};
