#include "ftppagemethod.h"

#include "pagebuilder.h"
#include "reviewconnection.h"
#include "rivoerror.h"
#include "serverreview.h"

#include <QCoreApplication>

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
    StepPwd,           // remembers the log-in directory for the reviews that follow
    StepReturnToLogIn, // a kept session goes back to a log-in directory it cannot join
    StepCwdKept,       // a kept session goes to the review's directory by its full path
    StepPutKept        // the upload of a kept session that needed no change of directory
};

// The directory that `directory`, as a session of its own would change to it
// from `logInDirectory`, names from the root; empty when the log-in directory
// is not a path from the root that a name can be joined to.
QString fullDirectory(const QString& logInDirectory, const QString& directory)
{
    if (directory.isEmpty())
        return {};
    if (directory.startsWith(QLatin1Char('/')))
        return directory;
    if (!logInDirectory.startsWith(QLatin1Char('/')))
        return {};
    return logInDirectory.endsWith(QLatin1Char('/'))
               ? logInDirectory + directory
               : logInDirectory + QLatin1Char('/') + directory;
}

// Whether a kept session failed at this step because the server ended it
// (or, before the upload, stopped answering) in the meantime: a session of
// its own would still have worked. A refusal of the directory or the upload
// would have come all the same, and an upload under way is not sent twice
// for a server that stopped answering.
bool keptSessionLost(int step, int error)
{
    switch (step) {
    case StepReturnToLogIn:
        return true;
    case StepCwdKept:
        return error == FtpClient::ErrorConnectionLost || error == FtpClient::ErrorTimedOut ||
               error == 421;
    case StepPutKept:
        return error == FtpClient::ErrorConnectionLost || error == 421;
    default:
        return false;
    }
}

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

// The steps of a kept session fail as those of a session of its own.
int ownSessionStep(int step)
{
    switch (step) {
    case StepCwdKept:
        return StepCwd;
    case StepPutKept:
        return StepPut;
    default:
        return step;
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
QString CONNECTING()
{
    return QCoreApplication::translate("Transfer", "接続を要求しています。");
}
QString LOGGED_IN()
{
    return QCoreApplication::translate("Transfer",
                                       "認証されました。ディレクトリーを変更しています。");
}
QString DIRECTORY_CHANGED()
{
    return QCoreApplication::translate("Transfer",
                                       "変更しました。ファイルをアップロードしています。");
}

} // namespace

std::optional<FtpPageMethod::SessionKey> FtpPageMethod::sessionKeyOf(const ServerReview& review)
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

FtpPageMethod::FtpPageMethod(PublishSend& send, const PageBuilder& pageBuilder, QObject* parent)
    : PublishMethod(send, parent), m_pageBuilder(pageBuilder)
{
    connect(&m_ftpcTransfer, &FtpClient::requestDone, this,
            &FtpPageMethod::ftpcTransferRequestDone);
    connect(&m_ftpcTransfer, &FtpClient::display, this, &FtpPageMethod::ftpcTransferDisplay);
}

QString FtpPageMethod::startingState(const PublishJob& job) const
{
    return keptSessionFits(*job.review) ? LOGGED_IN() : CONNECTING();
}

void FtpPageMethod::publish(const PublishJob& job)
{
    m_job = job;
    const bool reuse = keptSessionFits(*job.review);
    // Whatever keeps the page from being built or the session from starting
    // is this review's failure; the send goes on with the next review.
    try {
        m_pageBuilder.BuildPage(job.address, job.index);
    } catch (...) {
        send().reviewFailed(messageOf(std::current_exception(), PAGE_NOT_BUILT()), true, true);
        return;
    }

    if (reuse)
        continueSession(*job.review);
    else
        openSession(*job.review);
}

// A kept session goes straight to the review's directory, named from the
// root as the log-in directory joins it, so that it means what it means in a
// session of its own; a review in the directory the session is in already
// changes nothing. A log-in directory that no name can be joined to is gone
// back to first.
void FtpPageMethod::continueSession(const ServerReview& review)
{
    ftpcTransferDisplay(
        QCoreApplication::translate("Transfer", "! 前のレビューの接続を続けて使います。"));
    try {
        m_ftpcTransfer.setHostFileName(review.editFile);
        m_ftpcTransfer.setLocalFileName(m_pageBuilder.transferFilePath());
        const QString directory =
            fullDirectory(m_ftpcTransfer.workingDirectory(), review.editDirectory);
        if (directory.isEmpty()) {
            m_ftpcTransfer.setHostDirName(m_ftpcTransfer.workingDirectory());
            m_ftpcTransfer.setTag(StepReturnToLogIn);
            m_ftpcTransfer.CwdAsync();
        } else if (directory == m_directory) {
            advance(DIRECTORY_CHANGED(), &FtpClient::PutAsync, StepPutKept);
        } else {
            m_ftpcTransfer.setHostDirName(directory);
            m_ftpcTransfer.setTag(StepCwdKept);
            m_ftpcTransfer.CwdAsync();
        }
    } catch (...) {
        send().reviewFailed(messageOf(std::current_exception(), SESSION_NOT_STARTED()), false,
                            true);
    }
}

void FtpPageMethod::openSession(const ServerReview& review)
{
    closeSession();
    // The example text of a new review names no server: no lookup, no wait.
    if (ServerReview::isExampleServer(review.editRemote)) {
        send().reviewFailed(
            QCoreApplication::translate("Transfer",
                                        "FTPサーバーが例のままです。リモートのページでFTPサーバーの"
                                        "アドレスを入力してください。"),
            false, false);
        return;
    }
    const auto key = sessionKeyOf(review);
    if (!key) {
        send().reviewFailed(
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
        send().reviewFailed(messageOf(std::current_exception(), SESSION_NOT_STARTED()), false,
                            true);
    }
}

// The session of the review before, still logged in, with the same server,
// account and connection options, and a log-in directory to go back to.
bool FtpPageMethod::keptSessionFits(const ServerReview& review) const
{
    return m_sessionKey && m_ftpcTransfer.connected() && !m_ftpcTransfer.busy() &&
           !m_ftpcTransfer.workingDirectory().isEmpty() && sessionKeyOf(review) == m_sessionKey;
}

// The next review this send uploads shares the session of this one.
bool FtpPageMethod::nextReviewSharesSession() const
{
    return m_sessionKey && m_job.next && sessionKeyOf(*m_job.next) == m_sessionKey;
}

void FtpPageMethod::closeSession()
{
    m_ftpcTransfer.abort();
    m_sessionKey.reset();
    m_directory.clear();
}

void FtpPageMethod::ftpcTransferRequestDone(FtpClient::Request, int error)
{
    send().runPeerStep([&] { nextStep(error); });
}

void FtpPageMethod::nextStep(int error)
{
    const int step = m_ftpcTransfer.Tag();
    if (step < StepOpen || step > StepPutKept)
        return;
    if (step == StepOpen && error == FtpClient::ErrorCertificateUntrusted && askTrust())
        return;
    if (step == StepOpen && error == FtpClient::ErrorCertificateChanged) {
        send().reviewFailed(QCoreApplication::translate(
                                "Transfer", "FTPサーバーの証明書が、信頼した証明書と違います。"
                                            "切断しました。（SHA-256 %1）")
                                .arg(fingerprintText(m_ftpcTransfer.peerFingerprint())),
                            true, false);
        return;
    }
    if (error != 0 && keptSessionLost(step, error)) {
        // The server closed the kept session, or it no longer answers as it
        // did: the review gets a session of its own, as it would have.
        ftpcTransferDisplay(
            QCoreApplication::translate("Transfer", "! 前の接続は使えません。接続し直します。"));
        send().showState(CONNECTING());
        openSession(*m_job.review);
        return;
    }
    if (error != 0 && endsReview(step, error)) {
        const int ownStep = ownSessionStep(step);
        send().reviewFailed(reviewFailureText(ownStep, error), false, retryCanMend(ownStep, error));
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
            send().logInRefused();
        else if (nextReviewSharesSession())
            advance(LOGGED_IN(), &FtpClient::PwdAsync, StepPwd);
        else
            advance(LOGGED_IN(), &FtpClient::CwdAsync);
        break;
    case StepPwd:
        advance(QString(), &FtpClient::CwdAsync, StepCwd);
        break;
    case StepReturnToLogIn:
        m_ftpcTransfer.setHostDirName(m_job.review->editDirectory);
        advance(QString(), &FtpClient::CwdAsync, StepCwd);
        break;
    case StepCwd:
        m_directory = fullDirectory(m_ftpcTransfer.workingDirectory(), m_job.review->editDirectory);
        advance(DIRECTORY_CHANGED(), &FtpClient::PutAsync, StepPut);
        break;
    case StepCwdKept:
        m_directory = m_ftpcTransfer.HostDirName();
        advance(DIRECTORY_CHANGED(), &FtpClient::PutAsync, StepPutKept);
        break;
    case StepPut:
    case StepPutKept:
        if (nextReviewSharesSession() && !m_ftpcTransfer.workingDirectory().isEmpty()) {
            ftpcTransferDisplay(
                QCoreApplication::translate("Transfer", "! 接続を次のレビューに引き継ぎます。"));
            send().reviewPublished(QString());
        } else {
            advance(
                QCoreApplication::translate("Transfer", "アップロードしました。切断しています。"),
                &FtpClient::QuitAsync, StepQuit);
        }
        break;
    case StepQuit:
        m_sessionKey.reset();
        send().reviewPublished(QString());
        break;
    }
}

// Only the password command that this program sends is masked: a reply of
// the server that names PASS is shown as the server sent it.
void FtpPageMethod::ftpcTransferDisplay(const QString& msg)
{
    if (msg.startsWith(QLatin1String("> PASS")))
        send().traceLine(QStringLiteral(">PASS ******"));
    else
        send().traceLine(msg);
}

// A certificate the system cannot verify is shown once; trusted, it is kept
// for the review and the review starts again.
bool FtpPageMethod::askTrust()
{
    const QString question =
        QCoreApplication::translate("Transfer",
                                    "FTPサーバー %1 の証明書を確認できません。\n%2\n\n"
                                    "SHA-256 フィンガープリント:\n%3\n\n"
                                    "この証明書がサーバーのものであることを確かめましたか？"
                                    "「はい」を選ぶと、レビュー「%4」ではこの証明書を信頼します。")
            .arg(m_ftpcTransfer.HostName(), m_ftpcTransfer.peerCertificateProblem(),
                 fingerprintText(m_ftpcTransfer.peerFingerprint()), m_job.name);
    if (!send().askYesNo(question))
        return false;
    const QString fingerprint = m_ftpcTransfer.peerFingerprint();
    send().keepTrustedCertificate(fingerprint);
    ftpcTransferDisplay(
        QCoreApplication::translate("Transfer", "! 証明書を信頼しました（SHA-256 %1）")
            .arg(fingerprintText(fingerprint)));
    closeSession();
    send().restartReview();
    return true;
}

// The state stays as it is when `state` is empty: the step is part of the
// one before.
void FtpPageMethod::advance(const QString& state, ClientRequest request, int step)
{
    if (!state.isEmpty())
        send().showState(state);
    m_ftpcTransfer.setTag(step != 0 ? step : m_ftpcTransfer.Tag() + 1);
    try {
        (m_ftpcTransfer.*request)();
    } catch (...) {
        send().reviewFailed(
            messageOf(std::current_exception(),
                      QCoreApplication::translate("Transfer", "FTPサーバーとの接続が切れました。")),
            false, true);
    }
}
