#pragma once

#include "reviewoutcome.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct AddressSourceChoice;
class Clock;
class LiveSettings;
class Transfer;
struct ProgramValues;

// The retry of failed reviews that waits: when, and which in the streak.
struct NextRetry {
    QDateTime at;
    int attempt = 0;
};

// What `rivo --status` prints, as plain values.
struct StatusSnapshot {
    QString copy; // which copy answers: ヘッドレス or デスクトップ
    qint64 pid = 0;
    QString address;
    QString addressRemark; // why there is no address, or why visitors cannot reach it
    QString source;
    bool sourceReportsAtOnce = false;          // otherwise the check finds changes
    std::optional<QDateTime> lastSourceChange; // none: no change reported yet
    std::optional<QString> sendingReview;      // a send is running, at this review
    std::optional<QDateTime> nextCheck;        // none: the periodic check is off
    std::optional<NextRetry> nextRetry;        // none: no failed review waits
    QStringList reviews;
    ReviewOutcomes outcomes;
};

QString formatStatus(const StatusSnapshot& status);

// How the address source learns of changes and when it saw the last one, as
// the status and the settings window say it.
QString changeDetectionText(bool reportsAtOnce, const std::optional<QDateTime>& lastChange);

// The address source as the status names it.
QString addressSourceText(const AddressSourceChoice& choice);

// Collects the outcome of every review's upload and answers the status
// question of the running copy.
class StatusBoard : public QObject {
    Q_OBJECT

public:
    using NextCheck = std::function<std::optional<QDateTime>()>;
    struct SourceState {
        QString name;
        bool reportsAtOnce = false;
        std::optional<QDateTime> lastChange;
    };
    using Source = std::function<SourceState()>;
    using Retry = std::function<std::optional<NextRetry>()>;

    // `copy` is the copy's name as written in the source (QT_TRANSLATE_NOOP
    // in the context "StatusBoard"): the status names it in the language of
    // whoever asks.
    StatusBoard(const char* copy, const ProgramValues& values, const LiveSettings& settings,
                Transfer& transfer, const Clock& clock, NextCheck nextCheck, Source source,
                Retry retry, QObject* parent = nullptr);

    StatusSnapshot snapshot() const;
    const ReviewOutcomes& outcomes() const { return m_outcomes; }
    QString statusText() const { return formatStatus(snapshot()); }

signals:
    // A review's upload ended: outcomes() holds it.
    void outcomesChanged();

private:
    void recordReview(int index, bool succeeded, const QString& state);
    void recordPublished(int index, const QString& published);

    const char* m_copy;
    const ProgramValues& m_values;
    const LiveSettings& m_settings;
    const Transfer& m_transfer;
    const Clock& m_clock;
    NextCheck m_nextCheck;
    Source m_source;
    Retry m_retry;
    ReviewOutcomes m_outcomes;
};
