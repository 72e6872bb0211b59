#include "retryschedule.h"

#include "clock.h"
#include "livesettings.h"
#include "sendcontrols.h"
#include "transfer.h"
#include "trayiconupdater.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

constexpr int FIRST_DELAY_SECONDS = 30;
constexpr int LONGEST_DELAY_SECONDS = 30 * 60;

QString NOT_REACHED()
{
    return QCoreApplication::translate("RetrySchedule", "認証されなかったため、転送していません。");
}

} // namespace

RetrySchedule::RetrySchedule(ProgramValues& values, const LiveSettings& settings,
                             SendControls& controls, TrayIconUpdater& tray, Transfer& transfer,
                             const Clock& clock, Hooks hooks, QObject* parent)
    : QObject(parent), m_values(values), m_settings(settings), m_controls(controls), m_tray(tray),
      m_transfer(transfer), m_clock(clock), m_hooks(std::move(hooks))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RetrySchedule::retryNow);
    connect(&transfer, &Transfer::sendStarted, this, &RetrySchedule::sendStarted);
    connect(&transfer, &Transfer::reviewDone, this, &RetrySchedule::reviewDone);
    // Queued: the send's own last words (status, tip) come first.
    connect(&transfer, &Transfer::sendEnded, this, &RetrySchedule::sendEnded, Qt::QueuedConnection);
}

int RetrySchedule::delaySeconds(int attempt)
{
    // Doubling stops well before the shift could overflow.
    const int doublings = std::clamp(attempt - 1, 0, 16);
    return std::min(FIRST_DELAY_SECONDS << doublings, LONGEST_DELAY_SECONDS);
}

QString RetrySchedule::retryText() const
{
    if (!retryPending())
        return {};
    return QCoreApplication::translate("RetrySchedule", "再試行 %1 回目: %2 に再送します")
        .arg(m_attempt)
        .arg(m_retryAt.toString(QStringLiteral("HH:mm")));
}

void RetrySchedule::sendStarted(bool retry)
{
    m_timer.stop();
    if (!retry) {
        m_attempt = 0;
        m_givenUp.clear();
        m_failedAt.clear();
        m_address = m_values.shownIp;
        m_kind = m_values.sendKind;
        m_unsent = m_settings.reviewNames();
    } else {
        m_unsent = m_failed.keys();
    }
    m_failed.clear();
}

void RetrySchedule::reviewDone(int index, bool succeeded, const QString& state, bool retryable)
{
    const QString name = m_settings.reviewNames().value(index);
    if (succeeded || !retryable)
        m_unsent.removeAll(name);
    if (succeeded)
        return;
    m_failedAt.insert(name, m_clock.now());
    if (retryable) {
        m_failed.insert(name, state);
        return;
    }
    m_givenUp.insert(name, state);
    m_controls.appendTrace(
        QCoreApplication::translate("RetrySchedule", "「%1」は設定などを直すまで再試行しません。")
            .arg(name));
}

void RetrySchedule::endWithProgram()
{
    m_programEnds = true;
    m_timer.stop();
}

void RetrySchedule::sendEnded()
{
    if (m_programEnds)
        return;
    // A refused log-in ends the send early: the reviews after it failed too.
    const QStringList names = m_settings.reviewNames();
    for (const QString& name : std::as_const(m_unsent)) {
        if (names.contains(name) && !m_failed.contains(name))
            m_failed.insert(name, NOT_REACHED());
    }
    m_unsent.clear();
    if (m_failed.isEmpty()) {
        endStreak();
        if (!m_givenUp.isEmpty())
            m_tray.UpdateTrayIcon(TrayChange, tip(), false);
        return;
    }
    ++m_attempt;
    const int delay = delaySeconds(m_attempt);
    m_retryAt = m_clock.now().addSecs(delay);
    m_timer.start(delay * 1000);
    m_controls.showSendState(retryText());
    m_tray.UpdateTrayIcon(TrayChange, tip(), false);
}

void RetrySchedule::endStreak()
{
    m_timer.stop();
    m_attempt = 0;
    m_failed.clear();
}

void RetrySchedule::retryNow()
{
    m_timer.stop();
    resendFailed([this](const QString& names) {
        return QCoreApplication::translate("RetrySchedule", "再試行 %1 回目: %2 を再送します。")
            .arg(m_attempt)
            .arg(names);
    });
}

void RetrySchedule::resendMended(const QStringList& reviews)
{
    bool mended = false;
    for (const QString& name : reviews) {
        if (const auto it = m_givenUp.constFind(name); it != m_givenUp.cend()) {
            m_failed.insert(name, it.value());
            m_givenUp.erase(it);
            mended = true;
        } else if (m_failed.contains(name)) {
            mended = true;
        }
    }
    if (!mended)
        return;
    m_timer.stop();
    resendFailed([](const QString& names) {
        return QCoreApplication::translate("RetrySchedule", "設定が変わりました。%1 を再送します。")
            .arg(names);
    });
}

void RetrySchedule::resendFailed(const std::function<QString(const QString& names)>& note)
{
    // A send that runs now began a new streak when it started.
    if (m_transfer.inProgress())
        return;
    m_hooks.check();
    if (m_transfer.inProgress())
        return; // the check found a new address and sends everything
    if (m_values.currentIp != m_address) {
        endStreak(); // the link is down: the next address gets a fresh send
        return;
    }
    // In the order of the list, as the send goes through them.
    QStringList reviews;
    for (const QString& name : m_settings.reviewNames()) {
        if (m_failed.contains(name))
            reviews << name;
    }
    if (reviews.isEmpty()) {
        endStreak();
        return;
    }
    // What the check does before a send of its own.
    m_controls.stopCheckTimer();
    m_controls.setSendEnabled(false);
    m_values.sendKind = m_kind;
    m_values.transferIndex = 0;
    m_controls.appendTrace(note(reviews.join(QCoreApplication::translate("RetrySchedule", "、"))));
    m_transfer.StartRetry(reviews);
}

// The notification area keeps only the tip's beginning: which review failed,
// when and why come first, then when it is sent again.
// The notification area keeps only the tip's start: when the next try comes
// stands first, then each failed review with its time and reason.
QString RetrySchedule::tip() const
{
    QStringList lines;
    if (retryPending())
        lines << retryText();
    for (const auto* failures : {&m_failed, &m_givenUp}) {
        for (const QString& name : m_settings.reviewNames()) {
            if (failures->contains(name))
                lines << QCoreApplication::translate("RetrySchedule", "「%1」%2 %3")
                             .arg(name, m_failedAt.value(name).toString(QStringLiteral("HH:mm")),
                                  failures->value(name));
        }
    }
    return lines.join(u'\n');
}
