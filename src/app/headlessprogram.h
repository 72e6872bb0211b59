#pragma once

#include "connectionmonitor.h"
#include "instantcheck.h"
#include "messageboxes.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "retryschedule.h"
#include "selectedaddresssource.h"
#include "sendcontrols.h"
#include "settingswatcher.h"
#include "statusboard.h"
#include "storedsettings.h"
#include "transfer.h"
#include "trayiconupdater.h"

#include <QObject>
#include <QTimer>

class Clock;
class DialUp;
class TraceWriter;

// The status fields, the trace, the boxes and the tray of a copy without a
// window: everything worth telling goes to the trace, one line each.
class HeadlessControls : public QObject,
                         public SendControls,
                         public TrayIconUpdater,
                         public MessageBoxes {
    Q_OBJECT

public:
    explicit HeadlessControls(TraceWriter& trace, QObject* parent = nullptr);

    QTimer& timrCheck() { return m_timrCheck; }

    void showAddress(const QString& text) override;
    void showReviewName(const QString& text) override;
    void showTransferState(const QString& text) override;
    void showSendState(const QString& text) override;
    void appendTrace(const QString& line) override;
    void setSendEnabled(bool) override {}
    void stopCheckTimer() override { m_timrCheck.stop(); }
    void startCheckTimer() override { m_timrCheck.start(); }
    void closeMainWindow() override { emit closeRequested(); }

    void UpdateTrayIcon(int, const QString&, bool) override {}
    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text) override;

signals:
    void closeRequested();

private:
    TraceWriter& m_trace;
    QTimer m_timrCheck;
    QString m_address;
    QString m_review;
};

// The program without a window: the settings come from the store and are
// read again when the file changes or on request, the trace goes to the
// trace writer, and the running copy answers on the local socket.
class HeadlessProgram : public QObject {
    Q_OBJECT

public:
    HeadlessProgram(const Clock& clock, DialUp& dialUp, TraceWriter& trace,
                    QObject* parent = nullptr);

    // Reads the settings and, when the periodic check is on, checks at once.
    void start();

    // Reads the settings again. During a send the read waits for its end:
    // the running send keeps the reviews it started with.
    void reload();

    // Ends the program: a running upload is aborted first.
    void terminate();

    void requestSend(MessageKind kind);
    QString statusText() const { return m_status.statusText(); }

    // The program's exit code: 1 when it ended after a send that left a
    // review without its page, else 0.
    int exitCode() const { return m_exitCode; }

signals:
    void finished();

private:
    void load();
    void applyCheckTimer();
    void endAfterSend();
    // The settings of the reviews that failed, for good or until their retry,
    // by name.
    QMap<QString, ServerReview> failedReviewValues() const;
    template <class F> void guarded(F&& step);

    TraceWriter& m_trace;
    ProgramValues m_values;
    StoredSettings m_settings;
    HeadlessControls m_controls;
    PageBuilder m_pageBuilder;
    SelectedAddressSource m_addressSource;
    Transfer m_transfer;
    ConnectionMonitor m_monitor;
    InstantCheck m_instantCheck;
    RetrySchedule m_retry;
    StatusBoard m_status;
    SettingsWatcher m_watcher;
    bool m_reloadAfterSend = false;
    bool m_ending = false; // forward=on: the send that ended was the last
    int m_exitCode = 0;
};
