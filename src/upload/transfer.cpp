#include "transfer.h"

#include "addresssource.h"
#include "livesettings.h"
#include "messageboxes.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "reviewconnection.h"
#include "rivoerror.h"
#include "sendcontrols.h"
#include "trayiconupdater.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <exception>

namespace {

// The steps of one review's session, as the client's tag counts them.
enum SessionStep {
    StepOpen = 1,
    StepUser,
    StepPass,
    StepCwd,
    StepPut,
    StepQuit,
    StepPwd,          // remembers the log-in directory for the reviews that follow
    StepReturnToLogIn // the first step of a session kept from the review before
};

// Why a review could not be sent, for the status field and the trace.
QString reviewFailureText(int step, int error)
{
    switch (error) {
    case FtpClient::ErrorTimedOut:
        return QCoreApplication::translate("Transfer", "FTPサーバーが応答しません。切断しました。");
    case FtpClient::ErrorConnectionLost:
        return QCoreApplication::translate("Transfer", "FTPサーバーとの接続が切れました。");
    case FtpClient::ErrorHostNotFound:
        return QCoreApplication::translate("Transfer", "FTPサーバーが見つかりません。");
    case FtpClient::ErrorProtocol:
        return QCoreApplication::translate("Transfer",
                                           "FTPサーバーの応答が正しくありません。切断しました。");
    case FtpClient::ErrorTls:
        return QCoreApplication::translate("Transfer",
                                           "FTPサーバーと暗号化して接続できません。切断しました。");
    case FtpClient::ErrorCertificateUntrusted:
        return QCoreApplication::translate("Transfer",
                                           "FTPサーバーの証明書を確認できません。切断しました。");
    default:
        break;
    }
    switch (step) {
    case StepOpen:
        return QCoreApplication::translate("Transfer", "FTPサーバーに接続できません。");
    case StepCwd:
        return QCoreApplication::translate("Transfer",
                                           "ディレクトリーを変更できません。切断しました。");
    case StepPut:
        return QCoreApplication::translate("Transfer", "アップロードできません。切断しました。");
    default:
        return QCoreApplication::translate("Transfer", "FTPサーバーとの接続が切れました。");
    }
}

// Whether an error at this step ends the review. A refused user name still
// sends the password (whose refusal then ends the send), a QUIT that goes
// wrong changes nothing: the page is already on the server, and a refused PWD
// only means that the session is not kept.
bool endsReview(int step, int error)
{
    switch (step) {
    case StepUser:
    case StepPass:
    case StepPwd:
        return !FtpClient::isReplyCode(error);
    case StepQuit:
        return false;
    default:
        return true;
    }
}

// Whether the same send can succeed later without the user changing
// anything. A refused log-in can: servers refuse while in maintenance. A
// certificate refused, and a 5xx (permanent) reply to CWD or STOR, cannot.
bool retryCanMend(int step, int error)
{
    if (error == FtpClient::ErrorCertificateUntrusted ||
        error == FtpClient::ErrorCertificateChanged)
        return false;
    const bool permanentReply = FtpClient::isReplyCode(error) && error >= 500;
    return !((step == StepCwd || step == StepPut) && permanentReply);
}

// The program's own message of an error, or `fallback` for any other one
// (a failed allocation, a fault of a library).
QString messageOf(const std::exception_ptr& error, const QString& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const RivoError& e) {
        return e.message();
    } catch (...) {
        return fallback;
    }
}

QString PAGE_NOT_BUILT()
{
    return QCoreApplication::translate("Transfer", "ページを作成できません。");
}
QString SESSION_NOT_STARTED()
{
    return QCoreApplication::translate("Transfer", "FTPサーバーに接続できません。");
}
QString LOGGED_IN()
{
    return QCoreApplication::translate("Transfer",
                                       "認証されました。ディレクトリーを変更しています。");
}
QString ENDED()
{
    return QCoreApplication::translate("Transfer", "転送は終了しました。");
}

} // namespace

std::optional<Transfer::SessionKey> Transfer::sessionKeyOf(const ServerReview& review)
{
    if (ServerReview::isExampleServer(review.editRemote))
        return std::nullopt;
    const auto server = parseFtpHostField(review.editRemote);
    if (!server)
        return std::nullopt;
    return SessionKey{*server,
                      review.editAccount,
                      review.editPassword,
                      dataConnectionOf(review),
                      encryptionOf(review),
                      binaryTypeOf(review),
                      review.trustedCertificate.toLower()};
}

Transfer::Transfer(ProgramValues& values, const LiveSettings& settings, SendControls& controls,
                   TrayIconUpdater& tray, MessageBoxes& messageBoxes, AddressSource& addressSource,
                   const PageBuilder& pageBuilder, QObject* parent)
    : QObject(parent), m_values(values), m_settings(settings), m_controls(controls), m_tray(tray),
      m_messageBoxes(messageBoxes), m_addressSource(addressSource), m_pageBuilder(pageBuilder)
{
    connect(&m_ftpcTransfer, &FtpClient::requestDone, this, &Transfer::ftpcTransferRequestDone);
    connect(&m_ftpcTransfer, &FtpClient::display, this, &Transfer::ftpcTransferDisplay);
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
    const ServerReview& review = m_values.reviewTable[index];
    const bool reuse = keptSessionFits(review);
    m_controls.showReviewName(name);
    m_controls.showTransferState(
        reuse ? LOGGED_IN() : QCoreApplication::translate("Transfer", "接続を要求しています。"));
    m_tray.UpdateTrayIcon(TrayChange,
                          QCoreApplication::translate("Transfer", "転送中です（") + name +
                              QCoreApplication::translate("Transfer", "：") + m_values.shownIp +
                              QCoreApplication::translate("Transfer", "）"),
                          true);

    // Whatever keeps the page from being built or the session from starting
    // is this review's failure; the send goes on with the next review.
    try {
        m_pageBuilder.BuildPage(m_values.currentIp, index);
    } catch (...) {
        failReview(messageOf(std::current_exception(), PAGE_NOT_BUILT()), true);
        return;
    }

    if (reuse)
        continueSession(review);
    else
        openSession(review);
}

// A kept session goes on where its log-in left it, so that the review's
// directory means what it means in a session of its own.
void Transfer::continueSession(const ServerReview& review)
{
    ftpcTransferDisplay(
        QCoreApplication::translate("Transfer", "! 前のレビューの接続を続けて使います。"));
    try {
        m_ftpcTransfer.setHostDirName(m_ftpcTransfer.workingDirectory());
        m_ftpcTransfer.setHostFileName(review.editFile);
        m_ftpcTransfer.setLocalFileName(m_pageBuilder.transferFilePath());
        m_ftpcTransfer.setTag(StepReturnToLogIn);
        m_ftpcTransfer.CwdAsync();
    } catch (...) {
        failReview(messageOf(std::current_exception(), SESSION_NOT_STARTED()));
    }
}

void Transfer::openSession(const ServerReview& review)
{
    closeSession();
    // The example text of a new review names no server: no lookup, no wait.
    if (ServerReview::isExampleServer(review.editRemote)) {
        failReview(QCoreApplication::translate(
                       "Transfer", "FTPサーバーが例のままです。リモートのページでFTPサーバーの"
                                   "アドレスを入力してください。"),
                   false, false);
        return;
    }
    const auto key = sessionKeyOf(review);
    if (!key) {
        failReview(
            QCoreApplication::translate("Transfer", "FTPサーバーのアドレスが正しくありません。"),
            false, false);
        return;
    }
    try {
        m_ftpcTransfer.setHostName(key->server.host);
        m_ftpcTransfer.setPort(key->server.port);
        m_ftpcTransfer.setUserName(review.editAccount);
        m_ftpcTransfer.setPassWord(review.editPassword);
        m_ftpcTransfer.setHostDirName(review.editDirectory);
        m_ftpcTransfer.setHostFileName(review.editFile);
        m_ftpcTransfer.setLocalFileName(m_pageBuilder.transferFilePath());
        applyConnectionOptions(m_ftpcTransfer, review);
        m_ftpcTransfer.setAtomicSwap(true);
        m_ftpcTransfer.setTag(StepOpen);
        m_sessionKey = key;
        m_ftpcTransfer.OpenAsync();
    } catch (...) {
        failReview(messageOf(std::current_exception(), SESSION_NOT_STARTED()));
    }
}

// The session of the review before, still logged in, with the same server,
// account and connection options, and a log-in directory to go back to.
bool Transfer::keptSessionFits(const ServerReview& review) const
{
    return m_sessionKey && m_ftpcTransfer.connected() && !m_ftpcTransfer.busy() &&
           !m_ftpcTransfer.workingDirectory().isEmpty() && sessionKeyOf(review) == m_sessionKey;
}

// The next review this send uploads shares the session of this one.
bool Transfer::nextReviewSharesSession() const
{
    const int next = selectedFrom(m_values.transferIndex + 1);
    return m_sessionKey && next < reviewCount() &&
           sessionKeyOf(m_values.reviewTable[next]) == m_sessionKey;
}

void Transfer::closeSession()
{
    m_ftpcTransfer.abort();
    m_sessionKey.reset();
}

void Transfer::ftpcTransferRequestDone(FtpClient::Request, int error)
{
    endSendOnEscape([&] { nextStep(error); });
}

void Transfer::nextStep(int error)
{
    const int step = m_ftpcTransfer.Tag();
    if (step < StepOpen || step > StepReturnToLogIn)
        return;
    if (step == StepOpen && error == FtpClient::ErrorCertificateUntrusted && askTrust())
        return;
    if (step == StepOpen && error == FtpClient::ErrorCertificateChanged) {
        failReview(QCoreApplication::translate("Transfer",
                                               "FTPサーバーの証明書が、信頼した証明書と違います。"
                                               "切断しました。（SHA-256 %1）")
                       .arg(fingerprintText(m_ftpcTransfer.peerFingerprint())),
                   true, false);
        return;
    }
    if (step == StepReturnToLogIn && error != 0) {
        // The server closed the kept session, or it no longer answers as it
        // did: the review gets a session of its own, as it would have.
        ftpcTransferDisplay(
            QCoreApplication::translate("Transfer", "! 前の接続は使えません。接続し直します。"));
        m_controls.showTransferState(
            QCoreApplication::translate("Transfer", "接続を要求しています。"));
        openSession(m_values.reviewTable[m_values.transferIndex]);
        return;
    }
    if (error != 0 && endsReview(step, error)) {
        failReview(reviewFailureText(step, error), false, retryCanMend(step, error));
        return;
    }
    switch (step) {
    case StepOpen:
        advance(QCoreApplication::translate("Transfer", "接続しました。認証情報を送信しています。"),
                &FtpClient::UserAsync);
        break;
    case StepUser:
        advance(QCoreApplication::translate("Transfer", "送信しました。認証中です。"),
                &FtpClient::PassAsync);
        break;
    case StepPass:
        if (error != 0)
            endSendRefusedLogIn();
        else if (nextReviewSharesSession())
            advance(LOGGED_IN(), &FtpClient::PwdAsync, StepPwd);
        else
            advance(LOGGED_IN(), &FtpClient::CwdAsync);
        break;
    case StepPwd:
        advance(QString(), &FtpClient::CwdAsync, StepCwd);
        break;
    case StepReturnToLogIn:
        m_ftpcTransfer.setHostDirName(m_values.reviewTable[m_values.transferIndex].editDirectory);
        advance(QString(), &FtpClient::CwdAsync, StepCwd);
        break;
    case StepCwd:
        advance(QCoreApplication::translate("Transfer",
                                            "変更しました。ファイルをアップロードしています。"),
                &FtpClient::PutAsync);
        break;
    case StepPut:
        if (nextReviewSharesSession() && !m_ftpcTransfer.workingDirectory().isEmpty()) {
            ftpcTransferDisplay(
                QCoreApplication::translate("Transfer", "! 接続を次のレビューに引き継ぎます。"));
            reviewSucceeded();
        } else {
            advance(
                QCoreApplication::translate("Transfer", "アップロードしました。切断しています。"),
                &FtpClient::QuitAsync);
        }
        break;
    case StepQuit:
        m_sessionKey.reset();
        reviewSucceeded();
        break;
    }
}

void Transfer::reviewSucceeded()
{
    m_controls.showTransferState(ENDED());
    emit reviewDone(m_values.transferIndex, true, ENDED(), true);
    nextReview();
}

void Transfer::ftpcTransferDisplay(const QString& msg)
{
    if (msg.contains(QLatin1String("PASS")))
        m_controls.appendTrace(QStringLiteral(">PASS ******"));
    else
        m_controls.appendTrace(msg);
}

// A certificate the system cannot verify is shown once; trusted, it is kept
// for the review and the review starts again.
bool Transfer::askTrust()
{
    const int index = m_values.transferIndex;
    ServerReview& review = m_values.reviewTable[index];
    const QString question =
        QCoreApplication::translate("Transfer",
                                    "FTPサーバー %1 の証明書を確認できません。\n%2\n\n"
                                    "SHA-256 フィンガープリント:\n%3\n\n"
                                    "この証明書がサーバーのものであることを確かめましたか？"
                                    "「はい」を選ぶと、レビュー「%4」ではこの証明書を信頼します。")
            .arg(m_ftpcTransfer.HostName(), m_ftpcTransfer.peerCertificateProblem(),
                 fingerprintText(m_ftpcTransfer.peerFingerprint()),
                 m_settings.reviewNames().at(index));
    if (!m_messageBoxes.askYesNo(question))
        return false;
    review.trustedCertificate = m_ftpcTransfer.peerFingerprint();
    m_controls.keepTrustedCertificate(index, review.trustedCertificate);
    ftpcTransferDisplay(
        QCoreApplication::translate("Transfer", "! 証明書を信頼しました（SHA-256 %1）")
            .arg(fingerprintText(review.trustedCertificate)));
    closeSession();
    StartTransfer(index);
    return true;
}

// The state stays as it is when `state` is empty: the step is part of the
// one before.
void Transfer::advance(const QString& state, ClientRequest request, int step)
{
    if (!state.isEmpty())
        m_controls.showTransferState(state);
    m_ftpcTransfer.setTag(step != 0 ? step : m_ftpcTransfer.Tag() + 1);
    try {
        (m_ftpcTransfer.*request)();
    } catch (...) {
        failReview(messageOf(
            std::current_exception(),
            QCoreApplication::translate("Transfer", "FTPサーバーとの接続が切れました。")));
    }
}

void Transfer::failReview(const QString& state, bool showBox, bool retryable)
{
    closeSession();
    m_controls.showTransferState(state);
    ftpcTransferDisplay(QStringLiteral("! ") + state);
    if (showBox)
        showBoxOncePerStreak(state);
    ++m_failedReviews;
    emit reviewDone(m_values.transferIndex, false, state, retryable);
    nextReview();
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
    closeSession();
    leaveSend();
    if (m_settings.rasDisconnect() && m_values.sendKind == MessageKind::EndMessage &&
        m_addressSource.canHangUp()) {
        // The end of the send goes on even when the links cannot be listed.
        if (!m_addressSource.hangUp([this](const QString& note) { ftpcTransferDisplay(note); }))
            ftpcTransferDisplay(QCoreApplication::translate(
                "Transfer", "! ダイヤルアップ接続を調べられません。切断しませんでした。"));
    }
    m_values.sendKind = MessageKind::StartMessage;

    if (m_failedReviews > 0)
        m_controls.showTransferState(
            QCoreApplication::translate("Transfer", "転送は終了しました。") + failedText() +
            QCoreApplication::translate("Transfer", "。"));
    if (m_settings.forward())
        m_controls.closeMainWindow();
    m_tray.UpdateTrayIcon(TrayChange, endTip(), false);
}

// The refused review counts as failed, with any before it; the reviews after
// it are not sent. The kind of the send stays as it was.
void Transfer::endSendRefusedLogIn()
{
    ++m_failedReviews;
    m_controls.showTransferState(
        QCoreApplication::translate("Transfer", "認証されません。切断しました。") + failedText() +
        QCoreApplication::translate("Transfer", "。"));
    closeSession();
    emit reviewDone(m_values.transferIndex, false,
                    QCoreApplication::translate("Transfer", "認証されません。切断しました。"),
                    true);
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
        closeSession();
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
