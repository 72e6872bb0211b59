#include "transfer.h"

#include "addresssource.h"
#include "livesettings.h"
#include "messageboxes.h"
#include "programvalues.h"
#include "sendcontrols.h"
#include "trayiconupdater.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

QString ENDED()
{
    return QCoreApplication::translate("Transfer", "転送は終了しました。");
}

} // namespace

Transfer::Transfer(ProgramValues& values, const LiveSettings& settings, SendControls& controls,
                   TrayIconUpdater& tray, MessageBoxes& messageBoxes, AddressSource& addressSource,
                   const PageBuilder& pageBuilder, QObject* parent)
    : QObject(parent), m_values(values), m_settings(settings), m_controls(controls), m_tray(tray),
      m_messageBoxes(messageBoxes), m_addressSource(addressSource), m_ftpPage(*this, pageBuilder),
      m_dnsUpdate(*this), m_serviceUpdate(*this), m_sftpPage(*this, pageBuilder)
{
}

// A stored choice the list does not hold means what a review without one
// does: its page.
PublishMethod& Transfer::methodOf(const ServerReview& review)
{
    const auto choice = static_cast<size_t>(review.dropPublishMethod);
    PublishMethod& method = choice < m_methods.size() ? *m_methods[choice] : *m_methods.front();
    if (&method == &m_ftpPage && review.dropEncryption == SFTP_ENCRYPTION)
        return m_sftpPage;
    return method;
}

void Transfer::closeSessions()
{
    for (PublishMethod* method : m_methods)
        method->closeSession();
    m_sftpPage.closeSession();
}

int Transfer::reviewCount() const
{
    return std::min<int>(m_settings.reviewNames().size(), REVIEW_SLOTS);
}

void Transfer::StartTransfer(int index)
{
    if (index == 0) {
        m_inProgress = true;
        m_failedReviews = 0;
        const bool retry = m_retryReviews.has_value();
        if (!retry)
            m_boxShownInStreak = false;
        emit sendStarted(retry);
    }
    endSendOnEscape([&] { startReview(index); });
}

void Transfer::StartRetry(const QStringList& reviews)
{
    m_retryReviews = QSet<QString>(reviews.begin(), reviews.end());
    StartTransfer(0);
}

// The first review at or after `index` that this send uploads.
int Transfer::selectedFrom(int index) const
{
    if (!m_retryReviews)
        return index;
    const QStringList names = m_settings.reviewNames();
    while (index < reviewCount() && !m_retryReviews->contains(names.at(index)))
        ++index;
    return index;
}

void Transfer::startReview(int index)
{
    index = selectedFrom(index);
    m_values.transferIndex = index;
    if (index >= reviewCount()) {
        endSend();
        return;
    }

    const QString name = m_settings.reviewNames().at(index);
    ServerReview& review = m_values.reviewTable[index];
    PublishMethod& method = methodOf(review);
    const int next = selectedFrom(index + 1);
    const ServerReview* nextReview = nullptr;
    if (next < reviewCount() && &methodOf(m_values.reviewTable[next]) == &method)
        nextReview = &m_values.reviewTable[next];
    const bool ending = m_values.sendKind == MessageKind::EndMessage;
    const PublishJob job{index, name, m_values.currentIp, &review, nextReview, ending};

    m_controls.showReviewName(name);
    m_controls.showTransferState(method.startingState(job));
    m_tray.UpdateTrayIcon(TrayChange,
                          QCoreApplication::translate("Transfer", "転送中です（") + name +
                              QCoreApplication::translate("Transfer", "：") + m_values.shownIp +
                              QCoreApplication::translate("Transfer", "）"),
                          true);
    method.publish(job);
}

void Transfer::traceLine(const QString& line)
{
    m_controls.appendTrace(line);
}

void Transfer::showState(const QString& state)
{
    m_controls.showTransferState(state);
}

void Transfer::reviewPublished(const QString& published)
{
    m_controls.showTransferState(ENDED());
    emit reviewPublishedAs(m_values.transferIndex, published);
    emit reviewDone(m_values.transferIndex, true, ENDED(), true);
    nextReview();
}

// A failure line of the trace names its review: the lines of a send of
// several reviews run one after the other.
void Transfer::traceFailure(const QString& state)
{
    traceLine(QCoreApplication::translate("Transfer", "! 「%1」: %2")
                  .arg(m_settings.reviewNames().value(m_values.transferIndex), state));
}

bool Transfer::askYesNo(const QString& question)
{
    return m_messageBoxes.askYesNo(question);
}

void Transfer::keepTrustedCertificate(const QString& fingerprint)
{
    const int index = m_values.transferIndex;
    m_values.reviewTable[index].trustedCertificate = fingerprint;
    m_controls.keepTrustedCertificate(index, fingerprint);
}

void Transfer::keepTrustedHostKey(const QString& fingerprint)
{
    const int index = m_values.transferIndex;
    m_values.reviewTable[index].trustedHostKey = fingerprint;
    m_controls.keepTrustedHostKey(index, fingerprint);
}

void Transfer::restartReview()
{
    StartTransfer(m_values.transferIndex);
}

void Transfer::runPeerStep(const std::function<void()>& step)
{
    endSendOnEscape(step);
}

void Transfer::reviewFailed(const QString& state, bool showBox, bool retryable)
{
    closeSessions();
    m_controls.showTransferState(state);
    traceFailure(state);
    if (showBox)
        showBoxOncePerStreak(state);
    ++m_failedReviews;
    emit reviewDone(m_values.transferIndex, false, state, retryable);
    nextReview();
}

void Transfer::logInRefused()
{
    endSendRefusedLogIn();
}
// A retry tells again what its first send told: the user has seen the box,
// and one per retry would stack up while nobody is at the desk.
void Transfer::showBoxOncePerStreak(const QString& text)
{
    if (m_retryReviews && m_boxShownInStreak)
        return;
    m_boxShownInStreak = true;
    m_messageBoxes.showMessage(text);
}

void Transfer::nextReview()
{
    ++m_values.transferIndex;
    if (selectedFrom(m_values.transferIndex) < reviewCount())
        StartTransfer(m_values.transferIndex);
    else
        endSend();
}

void Transfer::restoreIdleTriggers()
{
    m_controls.setSendEnabled(true);
    if (m_settings.ras())
        m_controls.startCheckTimer();
}

void Transfer::endSend()
{
    closeSessions();
    leaveSend();
    if (m_settings.rasDisconnect() && m_values.sendKind == MessageKind::EndMessage &&
        m_addressSource.canHangUp()) {
        // The end of the send goes on even when the links cannot be listed.
        if (!m_addressSource.hangUp([this](const QString& note) { traceLine(note); }))
            traceLine(QCoreApplication::translate(
                "Transfer", "! ダイヤルアップ接続を調べられません。切断しませんでした。"));
    }
    m_values.sendKind = MessageKind::StartMessage;

    if (m_failedReviews > 0)
        m_controls.showSendState(QCoreApplication::translate(
            "Transfer", "%n 件のレビューを転送できませんでした。", nullptr, m_failedReviews));
    if (m_settings.forward())
        m_controls.closeMainWindow();
    m_tray.UpdateTrayIcon(TrayChange, endTip(), false);
}

// The refused review counts as failed, with any before it; the reviews after
// it are not sent. The kind of the send stays as it was.
void Transfer::endSendRefusedLogIn()
{
    ++m_failedReviews;
    const QString refused =
        QCoreApplication::translate("Transfer", "認証されません。切断しました。");
    traceFailure(refused);
    m_controls.showSendState(
        QCoreApplication::translate("Transfer",
                                    "ログインを拒まれたので転送をやめました"
                                    "（%n 件のレビューを転送できませんでした）。",
                                    nullptr, m_failedReviews));
    closeSessions();
    emit reviewDone(m_values.transferIndex, false, refused, true);
    {
        // The triggers stay disabled while the box is open; however the box
        // ends, the send is over.
        const auto leave = qScopeGuard([this] { leaveSend(); });
        showBoxOncePerStreak(QCoreApplication::translate(
            "Transfer", "ログイン名、またはパスワードが違います。\n確かめてください。"));
    }
    m_tray.UpdateTrayIcon(TrayChange, endTip(), false);
}

void Transfer::leaveSend()
{
    m_inProgress = false;
    m_retryReviews.reset();
    restoreIdleTriggers();
    emit sendEnded();
}

QString Transfer::failedText() const
{
    return QCoreApplication::translate("Transfer", "%1 件のレビューを転送できませんでした")
        .arg(m_failedReviews);
}

QString Transfer::endTip() const
{
    const QString address = QCoreApplication::translate("Transfer", "（") + m_values.shownIp +
                            QCoreApplication::translate("Transfer", "）");
    return m_failedReviews == 0 ? QCoreApplication::translate("Transfer", "転送しました") + address
                                : failedText() + address;
}

// An error that escapes a step of the send would leave it marked as running
// with nothing left to end it: the session is closed and the send ends before
// the error goes on to the application's error box.
template <typename Step> void Transfer::endSendOnEscape(Step step)
{
    try {
        step();
    } catch (...) {
        closeSessions();
        if (m_inProgress) {
            leaveSend();
            ++m_failedReviews;
            try {
                m_tray.UpdateTrayIcon(TrayChange, endTip(), false);
            } catch (...) {
                // The first error is the one the user gets to see.
            }
        }
        throw;
    }
}
