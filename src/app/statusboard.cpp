/*
 * Answers a status question: StatusBoard records each review's last success, last failure and
 * published text from the transfer's signals, and snapshot() joins those outcomes with the
 * address, source, send, next check and retry of the moment into a StatusSnapshot, which
 * formatStatus turns into translated lines. The three callbacks given at construction are called
 * anew at every snapshot. Outcomes are keyed by review name, looked up in the current settings
 * when each signal arrives.
 */
#include "statusboard.h"

#include "addresssourcechoice.h"
#include "clock.h"
#include "livesettings.h"
#include "programvalues.h"
#include "transfer.h"

#include <QCoreApplication>

namespace {

QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString formatStatus(const StatusSnapshot& status)
{
    QStringList lines;
    // Every line goes through translate in the StatusBoard context, so the whole status comes out
    // in the language of whoever asks.
    lines << QCoreApplication::translate("StatusBoard", "RIVO: %1（pid %2）")
                 .arg(status.copy)
                 .arg(status.pid);
    lines << QCoreApplication::translate("StatusBoard", "アドレス: %1").arg(status.address);
    // The remark line appears only when there is a remark, so an ordinary status has no empty
    // line.
    if (!status.addressRemark.isEmpty())
        lines << QCoreApplication::translate("StatusBoard", "アドレスについて: %1")
                     .arg(status.addressRemark);
    lines << QCoreApplication::translate("StatusBoard", "取得元: %1").arg(status.source);
    lines << QCoreApplication::translate("StatusBoard", "変化の検出: %1")
                 .arg(changeDetectionText(status.sourceReportsAtOnce, status.lastSourceChange));
    lines << QCoreApplication::translate("StatusBoard", "転送: %1")
                 .arg(status.sendingReview
                          ? QCoreApplication::translate("StatusBoard", "転送中（%1）")
                                .arg(*status.sendingReview)
                          : QCoreApplication::translate("StatusBoard", "待機中"));
    // No next check means the periodic check is off, and the status says so instead of leaving the
    // value blank.
    lines << QCoreApplication::translate("StatusBoard", "次の確認: %1")
                 .arg(status.nextCheck
                          ? timeText(*status.nextCheck)
                          : QCoreApplication::translate("StatusBoard", "定期確認はオフです"));
    lines << QCoreApplication::translate("StatusBoard", "次の再送: %1")
                 .arg(status.nextRetry ? QCoreApplication::translate("StatusBoard", "%1（%2 回目）")
                                             .arg(timeText(status.nextRetry->at))
                                             .arg(status.nextRetry->attempt)
                                       : QCoreApplication::translate("StatusBoard", "なし"));
    // One line per review, in the settings' order; value() gives a default outcome for a review
    // with nothing recorded, and each invalid time shows as なし.
    for (const QString& review : status.reviews) {
        const ReviewOutcome outcome = status.outcomes.value(review);
        const QString success = outcome.lastSuccess.isValid()
                                    ? timeText(outcome.lastSuccess)
                                    : QCoreApplication::translate("StatusBoard", "なし");
        // A failure shows its time, then the state text the transfer gave with it.
        const QString failure =
            outcome.lastFailure.isValid()
                ? timeText(outcome.lastFailure) + QStringLiteral(" ") + outcome.failure
                : QCoreApplication::translate("StatusBoard", "なし");
        lines << QCoreApplication::translate("StatusBoard",
                                             "レビュー「%1」: 最後の成功 %2 / 最後の失敗 %3")
                     .arg(review, success, failure);
        if (!outcome.published.isEmpty())
            lines << QCoreApplication::translate("StatusBoard", "レビュー「%1」の公開: %2")
                         .arg(review, outcome.published);
    }
    // The text ends in a newline as well, so it prints as complete lines.
    return lines.join(u'\n') + u'\n';
}

// Shared by the status and the settings window: a source that reports at once and has seen no
// change reads すぐに通知（最後の変化 なし）.
QString changeDetectionText(bool reportsAtOnce, const std::optional<QDateTime>& lastChange)
{
    return QCoreApplication::translate("StatusBoard", "%1（最後の変化 %2）")
        .arg(reportsAtOnce ? QCoreApplication::translate("StatusBoard", "すぐに通知")
                           : QCoreApplication::translate("StatusBoard", "定期確認で問い合わせ"),
             lastChange ? timeText(*lastChange)
                        : QCoreApplication::translate("StatusBoard", "なし"));
}

QString addressSourceText(const AddressSourceChoice& choice)
{
    // DialUp leaves the switch for the return below, which also answers any kind the cases do not
    // name.
    switch (choice.kind) {
    case AddressSourceKind::DialUp:
        break;
    case AddressSourceKind::NetworkInterface:
        return QCoreApplication::translate("StatusBoard", "インターフェース %1（%2）")
            .arg(choice.interfaceName,
                 choice.ipv6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4"));
    case AddressSourceKind::Router:
        return QCoreApplication::translate("StatusBoard", "ルーター");
    case AddressSourceKind::WebService:
        return QCoreApplication::translate("StatusBoard", "Web サービス %1")
            .arg(choice.webServiceUrl);
    }
    return QCoreApplication::translate("StatusBoard", "ダイヤルアップ");
}

StatusBoard::StatusBoard(const char* copy, const ProgramValues& values,
                         const LiveSettings& settings, Transfer& transfer, const Clock& clock,
                         NextCheck nextCheck, Source source, Retry retry, QObject* parent)
    : QObject(parent), m_copy(copy), m_values(values), m_settings(settings), m_transfer(transfer),
      m_clock(clock), m_nextCheck(std::move(nextCheck)), m_source(std::move(source)),
      m_retry(std::move(retry))
{
    // Outcomes are recorded only from construction on; uploads that ended earlier are not kept.
    connect(&transfer, &Transfer::reviewDone, this, &StatusBoard::recordReview);
    connect(&transfer, &Transfer::reviewPublishedAs, this, &StatusBoard::recordPublished);
}

void StatusBoard::recordPublished(int index, const QString& published)
{
    // The index is looked up in the current review names; one outside them is dropped.
    const QStringList names = m_settings.reviewNames();
    if (index >= 0 && index < names.size())
        m_outcomes[names[index]].published = published;
}

// A success sets only lastSuccess and leaves the last failure and its text in place, so both stay
// shown; a failure sets its time and state. Only this record, not a published text, emits
// outcomesChanged.
void StatusBoard::recordReview(int index, bool succeeded, const QString& state)
{
    const QStringList names = m_settings.reviewNames();
    if (index < 0 || index >= names.size())
        return;
    ReviewOutcome& outcome = m_outcomes[names[index]];
    if (succeeded) {
        outcome.lastSuccess = m_clock.now();
    } else {
        outcome.lastFailure = m_clock.now();
        outcome.failure = state;
    }
    emit outcomesChanged();
}

StatusSnapshot StatusBoard::snapshot() const
{
    StatusSnapshot status;
    // Translated at each snapshot, so the copy's name follows the language in effect when asked.
    status.copy = QCoreApplication::translate("StatusBoard", m_copy);
    status.pid = QCoreApplication::applicationPid();
    status.address = m_values.currentIp.isEmpty() ? NOT_CONNECTED_TEXT() : m_values.currentIp;
    status.addressRemark = m_values.addressRemark;
    // The source callback is called once, so name, reportsAtOnce and lastChange come from the same
    // state.
    const SourceState source = m_source();
    status.source = source.name;
    status.sourceReportsAtOnce = source.reportsAtOnce;
    status.lastSourceChange = source.lastChange;
    const QStringList names = m_settings.reviewNames();
    // A review is named as sending only while a transfer runs and its index is below the number of
    // names.
    if (m_transfer.inProgress() && m_values.transferIndex < names.size())
        status.sendingReview = names[m_values.transferIndex];
    status.nextCheck = m_nextCheck();
    status.nextRetry = m_retry();
    status.reviews = names;
    status.outcomes = m_outcomes;
    return status;
}
