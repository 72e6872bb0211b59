#include "headlessprogram.h"

#include "rivoerror.h"
#include "settingsstore.h"
#include "tracewriter.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

QString settingsFileName()
{
    return SettingsStore().fileName();
}

} // namespace

HeadlessControls::HeadlessControls(TraceWriter& trace, QObject* parent)
    : QObject(parent), m_trace(trace)
{
    // The next check comes one full interval after the last, as in the window.
    m_timrCheck.setTimerType(Qt::PreciseTimer);
}

void HeadlessControls::showAddress(const QString& text)
{
    if (text == m_address)
        return;
    m_address = text;
    m_trace.write(QCoreApplication::translate("HeadlessProgram", "アドレス: ") + text);
}

void HeadlessControls::showReviewName(const QString& text)
{
    m_review = text;
}

void HeadlessControls::showTransferState(const QString& text)
{
    if (text != NOT_SENT_TEXT())
        m_trace.write(
            QCoreApplication::translate("HeadlessProgram", "「%1」: %2").arg(m_review, text));
}

void HeadlessControls::showSendState(const QString& text)
{
    m_trace.write(text);
}

void HeadlessControls::appendTrace(const QString& line)
{
    m_trace.write(line);
}

void HeadlessControls::showMessage(const QString& text)
{
    m_trace.write(QStringLiteral("! ") + text);
}

// Nobody is there to answer: the question goes to the trace, so that the
// user can see what was asked (a certificate's fingerprint, say) and give the
// answer in the settings instead.
bool HeadlessControls::askYesNo(const QString& text)
{
    m_trace.write(QStringLiteral("? ") + text);
    m_trace.write(QCoreApplication::translate(
        "HeadlessProgram", "! 画面がないので「いいえ」としました。"
                           "証明書を信頼するときは rivo --set "
                           "review.<レビュー名>.certificate=<フィンガープリント>、SSH のホスト鍵は "
                           "review.<レビュー名>.host-key=SHA256:… で設定します。"));
    return false;
}

HeadlessProgram::HeadlessProgram(const Clock& clock, DialUp& dialUp, TraceWriter& trace,
                                 QObject* parent)
    : QObject(parent), m_trace(trace), m_controls(trace),
      m_pageBuilder(m_values, m_settings, clock, defaultTransferFilePath()),
      m_addressSource(dialUp, makeSystemAddressSource),
      m_transfer(m_values, m_settings, m_controls, m_controls, m_controls, m_addressSource,
                 m_pageBuilder),
      m_monitor(m_values, m_settings, m_controls, m_addressSource, clock,
                {.startTransfer = [this] { m_transfer.StartTransfer(0); },
                 .sendInProgress = [this] { return m_transfer.inProgress(); },
                 .popupSendMenu = [] {}}),
      m_instantCheck({.enabled = [this] { return m_settings.ras(); },
                      .sendInProgress = [this] { return m_transfer.inProgress(); },
                      .check = [this] { guarded([this] { m_monitor.timrCheckTimer(); }); }}),
      m_retry(m_values, m_settings, m_controls, m_controls, m_transfer, clock,
              {.check = [this] { guarded([this] { m_monitor.timrCheckTimer(); }); }}),
      m_status(
          QT_TRANSLATE_NOOP("StatusBoard", "ヘッドレス"), m_values, m_settings, m_transfer, clock,
          [this, &clock]() -> std::optional<QDateTime> {
              QTimer& timer = m_controls.timrCheck();
              if (!timer.isActive())
                  return std::nullopt;
              return clock.now().addMSecs(timer.remainingTime());
          },
          [this] {
              return StatusBoard::SourceState{addressSourceText(m_addressSource.choice()),
                                              m_addressSource.reportsChangesAtOnce(),
                                              m_addressSource.lastChangeSeen()};
          },
          [this]() -> std::optional<NextRetry> {
              if (!m_retry.retryPending())
                  return std::nullopt;
              return NextRetry{m_retry.retryAt(), m_retry.attempt()};
          }),
      m_watcher(settingsFileName())
{
    connect(&m_controls.timrCheck(), &QTimer::timeout, this,
            [this] { guarded([this] { m_monitor.timrCheckTimer(); }); });
    connect(&m_controls, &HeadlessControls::closeRequested, this, &HeadlessProgram::endAfterSend);
    connect(&m_watcher, &SettingsWatcher::changed, this, &HeadlessProgram::reload);
    connect(&m_addressSource, &AddressSource::changed, &m_instantCheck,
            &InstantCheck::sourceChanged);
    connect(&m_addressSource, &AddressSource::noted, this,
            [this](const QString& line) { m_controls.appendTrace(line); });
    // Queued: the end of a send still reads the settings after it says so.
    connect(
        &m_transfer, &Transfer::sendEnded, this,
        [this] {
            if (m_reloadAfterSend && !m_ending)
                reload();
        },
        Qt::QueuedConnection);
}

// The boundary of every step the event loop runs: an error is told in the
// trace and the program goes on.
template <class F> void HeadlessProgram::guarded(F&& step)
{
    try {
        step();
    } catch (const RivoError& error) {
        m_controls.showMessage(error.message());
    } catch (const std::exception& error) {
        m_controls.showMessage(QString::fromLocal8Bit(error.what()));
    }
}

void HeadlessProgram::start()
{
    m_trace.write(
        QCoreApplication::translate("HeadlessProgram", "RIVO %1 をヘッドレスで開始しました。")
            .arg(m_values.versionText));
    load();
    if (!m_settings.ras())
        m_trace.write(QCoreApplication::translate(
            "HeadlessProgram",
            "! 定期的な接続チェックはオフです（rivo --set check=on で入れます）。"));
    if (m_settings.ras() && !m_transfer.inProgress())
        guarded([this] { m_monitor.timrCheckTimer(); });
}

void HeadlessProgram::load()
{
    m_watcher.markRead();
    m_reloadAfterSend = false;
    try {
        const QStringList lost = m_settings.load(m_values.reviewTable);
        for (const QString& review : lost)
            m_controls.showMessage(QCoreApplication::translate(
                                       "HeadlessProgram",
                                       "サーバーレビュー「%1」のパスワードを読み出せませんでした。"
                                       "rivo --set-password %1 で入れ直してください。")
                                       .arg(review));
    } catch (const RivoError& error) {
        m_controls.showMessage(error.message());
    }
    m_addressSource.choose(m_settings.addressSourceChoice());
    applyCheckTimer();
}

void HeadlessProgram::applyCheckTimer()
{
    QTimer& timer = m_controls.timrCheck();
    const int interval = m_settings.checkIntervalMilliseconds();
    // setInterval restarts a running timer: only a real change may do that.
    if (timer.interval() != interval)
        timer.setInterval(interval);
    // A send restarts the timer itself when it ends.
    if (m_transfer.inProgress())
        return;
    if (m_settings.ras() && !timer.isActive())
        timer.start();
    else if (!m_settings.ras())
        timer.stop();
}

void HeadlessProgram::reload()
{
    if (m_transfer.inProgress()) {
        m_reloadAfterSend = true;
        return;
    }
    m_trace.write(QCoreApplication::translate("HeadlessProgram", "設定を読み直します。"));
    const QMap<QString, ServerReview> before = failedReviewValues();
    load();
    const QMap<QString, ServerReview> after = failedReviewValues();
    // Nobody can answer a question here: a review that failed for good (a
    // certificate nobody trusted, a missing directory) waits for a change of
    // its settings, and that change is the answer. One waiting for its retry
    // (a refused password) need not wait longer once it is mended.
    QStringList mended;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()) && before.value(it.key()) != it.value())
            mended << it.key();
    }
    if (!mended.isEmpty())
        guarded([this, &mended] { m_retry.resendMended(mended); });
}

QMap<QString, ServerReview> HeadlessProgram::failedReviewValues() const
{
    QMap<QString, ServerReview> values;
    const QStringList names = m_settings.reviewNames();
    for (const QString& name : m_retry.givenUpReviews().keys() + m_retry.failedReviews().keys()) {
        const qsizetype index = names.indexOf(name);
        if (index >= 0 && index < REVIEW_SLOTS)
            values.insert(name, m_values.reviewTable[static_cast<size_t>(index)]);
    }
    return values;
}

void HeadlessProgram::terminate()
{
    if (m_transfer.inProgress()) {
        m_transfer.closeSessions();
        m_trace.write(QCoreApplication::translate("HeadlessProgram", "! 転送を中断しました。"));
    }
    m_controls.timrCheck().stop();
    m_retry.endWithProgram();
    m_trace.write(QCoreApplication::translate("HeadlessProgram", "RIVO を終了します。"));
    emit finished();
}

// With forward=on the copy sends once and ends, as from a script run when the
// link comes up: the script, or the service manager, learns from the exit code
// whether every review got its page.
void HeadlessProgram::endAfterSend()
{
    m_exitCode = m_transfer.failedReviewCount() > 0 ? 1 : 0;
    m_ending = true;
    m_controls.timrCheck().stop();
    // Nothing comes after the result: no retry, no reload.
    m_retry.endWithProgram();
    m_trace.write(
        m_exitCode == 0
            ? QCoreApplication::translate("HeadlessProgram",
                                          "転送が完了したので終了します（forward=on）。")
            : QCoreApplication::translate(
                  "HeadlessProgram",
                  "転送できなかったレビューがあります。終了します（forward=on、終了コード 1）。"));
    emit finished();
}

void HeadlessProgram::requestSend(MessageKind kind)
{
    guarded([this, kind] {
        if (kind == MessageKind::StartMessage)
            m_monitor.pmnuSend_SClick();
        else
            m_monitor.pmnuSend_EClick();
    });
}
