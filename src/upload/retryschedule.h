#pragma once

#include "programvalues.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class Clock;
class LiveSettings;
class SendControls;
class Transfer;
class TrayIconUpdater;

// Sends the reviews that failed again, with the same page kind, while the
// address stays the same: 30 s after the failed send, then twice as long
// after each failed retry, never more than 30 min apart. A failure that no
// retry can mend waits for the user instead. Every send that the
// program starts by itself or on request (a new address, 今すぐ転送, /st,
// /et, the scheduled end) begins a new streak; one with no failure ends it.
class RetrySchedule : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The connection check, run before each retry: it notes the current
        // address and starts a full send when the address is new.
        std::function<void()> check;
    };

    RetrySchedule(ProgramValues& values, const LiveSettings& settings, SendControls& controls,
                  TrayIconUpdater& tray, Transfer& transfer, const Clock& clock, Hooks hooks,
                  QObject* parent = nullptr);

    // The wait before retry number `attempt` (1 for the first).
    static int delaySeconds(int attempt);

    // The reviews waiting for their retry, with the reason of their failure.
    const QMap<QString, QString>& failedReviews() const { return m_failed; }
    // The reviews that failed in a way no retry mends, with the reason.
    const QMap<QString, QString>& givenUpReviews() const { return m_givenUp; }
    bool retryPending() const { return m_timer.isActive(); }
    QDateTime retryAt() const { return m_retryAt; }
    int attempt() const { return m_attempt; }

    // Text of the next retry: "再試行 3 回目: 12:34 に再送します"; empty when
    // none is waiting.
    QString retryText() const;

    // The timer's work, open to tests that drive the clock themselves.
    void retryNow();

    // The user has changed the settings of these reviews: when one of them
    // failed, for good or waiting for its retry, every failed review is sent
    // again at once, with the page kind its send had, while the address
    // stays.
    void resendMended(const QStringList& reviews);

    // The program ends after the send that has just ended: no retry is
    // scheduled or announced from here on.
    void endWithProgram();

private:
    // Sends the failed reviews again; `note` says so in the trace, given the
    // names.
    void resendFailed(const std::function<QString(const QString& names)>& note);
    void sendStarted(bool retry);
    void reviewDone(int index, bool succeeded, const QString& state, bool retryable);
    void sendEnded();
    void endStreak();
    QString tip() const;

    ProgramValues& m_values;
    const LiveSettings& m_settings;
    SendControls& m_controls;
    TrayIconUpdater& m_tray;
    Transfer& m_transfer;
    const Clock& m_clock;
    Hooks m_hooks;

    QTimer m_timer;
    QString m_address;
    MessageKind m_kind = MessageKind::StartMessage;
    QStringList m_unsent;             // this send's reviews not yet on the server
    QMap<QString, QString> m_failed;  // review -> why it failed
    QMap<QString, QString> m_givenUp; // review -> why it failed for good
    QMap<QString, QDateTime> m_failedAt;
    int m_attempt = 0;
    QDateTime m_retryAt;
    bool m_programEnds = false;
};
