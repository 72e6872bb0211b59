/*
 * Publishes a review's page over SFTP by chaining steps on an SftpWorker. publish builds the page,
 * then either reuses the session kept from the previous review or opens a new one. Each step runs
 * through runStep, and its result comes back inside send().runPeerStep to the next handler: opened
 * checks the host key and starts the log-in, loggedIn starts the upload, and uploaded either hands
 * the session on to the next review or closes it. m_sessionKey and m_sessionOpen describe the kept
 * session, and closeSession clears both.
 */
#include "sftppagemethod.h"

#include "pagebuilder.h"
#include "rivoerror.h"
#include "serverreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// A slow link still gets the page across at this rate; the step's time
// grows with the page beyond the time limit.
constexpr qint64 MIN_BYTES_PER_SECOND = 1024;

QString CONNECTING()
{
    return QCoreApplication::translate("Transfer", "接続を要求しています。");
}
QString LOGGED_IN()
{
    return QCoreApplication::translate("SftpPageMethod",
                                       "認証されました。ファイルをアップロードしています。");
}

// Most errors get fixed words with the step's detail appended. TimedOut drops the detail,
// KeyUnusable puts it inside the sentence, and PasswordWanted gets its own longer text.
QString failureText(const SftpStepResult& result)
{
    QString text;
    switch (result.error) {
    case SftpError::HostNotFound:
        text = QCoreApplication::translate("SftpPageMethod", "SFTPサーバーが見つかりません。");
        break;
    case SftpError::ConnectFailed:
        text = QCoreApplication::translate("SftpPageMethod", "SFTPサーバーに接続できません。");
        break;
    case SftpError::TimedOut:
        return QCoreApplication::translate("SftpPageMethod",
                                           "SFTPサーバーが応答しません。切断しました。");
    case SftpError::ConnectionLost:
        text = QCoreApplication::translate("SftpPageMethod", "SFTPサーバーとの接続が切れました。");
        break;
    case SftpError::LogInRefused:
        text = QCoreApplication::translate("SftpPageMethod", "認証されません。切断しました。");
        break;
    case SftpError::KeyUnusable:
        return QCoreApplication::translate(
                   "SftpPageMethod",
                   "秘密鍵 %1 を読めません（パスフレーズが違うか、鍵の形式が違います）。")
            .arg(result.detail);
    case SftpError::PasswordWanted:
        return passwordWantedText(result.detail);
    case SftpError::NoDirectory:
        text = QCoreApplication::translate("SftpPageMethod",
                                           "ディレクトリーがありません。切断しました。");
        break;
    case SftpError::NotPermitted:
        text = QCoreApplication::translate("SftpPageMethod",
                                           "アップロードを許されません。切断しました。");
        break;
    case SftpError::Failed:
    // A result that reaches here with None still gets the generic failure words.
    case SftpError::None:
        text =
            QCoreApplication::translate("SftpPageMethod", "アップロードできません。切断しました。");
        break;
    }
    // For example, ConnectFailed with detail "x" becomes the connect text followed by "（x）"; an
    // empty detail adds nothing.
    return result.detail.isEmpty() ? text : text + QStringLiteral("（%1）").arg(result.detail);
}

// Only what waiting can mend is tried again: a missing directory, a refused
// write, an unreadable key and a server that wants a password beside the key
// wait for the user.
bool retryCanMend(SftpError error)
{
    return error != SftpError::NoDirectory && error != SftpError::NotPermitted &&
           error != SftpError::KeyUnusable && error != SftpError::PasswordWanted;
}

} // namespace

// `methods` is the step's detail, shown to the user as the ways the server asks for.
QString passwordWantedText(const QString& methods)
{
    return QCoreApplication::translate(
               "SftpPageMethod",
               "SFTPサーバーは %1 での認証を求めています。鍵ファイルを使うレビューでは、"
               "パスワードは秘密鍵のパスフレーズなので、サーバーには送りません。切断しました。"
               "サーバーのパスワードも使うには、鍵を ssh-agent に登録し、"
               "鍵ファイル（key-file）を空にして、"
               "パスワードにサーバーのパスワードを入力してください。")
        .arg(methods);
}

// Reviews share a session only when all five fields compare equal. The example server or an
// address that does not parse gives no key, so such a review never reuses or hands on a session.
std::optional<SftpPageMethod::SessionKey> SftpPageMethod::sessionKeyOf(const ServerReview& review)
{
    if (ServerReview::isExampleServer(review.editRemote))
        return std::nullopt;
    const auto server = parseFtpHostField(review.editRemote, SFTP_PORT);
    if (!server)
        return std::nullopt;
    return SessionKey{*server, review.editAccount, review.editPassword, review.editKeyFile,
                      review.trustedHostKey};
}

QString SftpPageMethod::knownHostsFile()
{
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

SftpPageMethod::SftpPageMethod(PublishSend& send, const PageBuilder& pageBuilder, QObject* parent)
    : PublishMethod(send, parent), m_pageBuilder(pageBuilder)
{
}

// Uses the same test as publish, so the first state shown matches the path publish takes, provided
// nothing changes in between.
QString SftpPageMethod::startingState(const PublishJob& job) const
{
    return keptSessionFits(*job.review) ? LOGGED_IN() : CONNECTING();
}

void SftpPageMethod::publish(const PublishJob& job)
{
    m_job = job;
    // No waiting brings a missing library: the review waits for the user.
    try {
        // A missing library raises RivoError here; the final false means no retry is offered, as
        // the comment above says.
        m_worker.prepare();
    } catch (const RivoError& e) {
        send().reviewFailed(e.message(), true, false);
        return;
    }
    try {
        m_pageBuilder.BuildPage(job.address, job.index);
        QFile page(m_pageBuilder.transferFilePath());
        if (!page.open(QIODevice::ReadOnly))
            throw RivoError(QCoreApplication::translate("Transfer", "ページを作成できません。"));
        // The whole page is held in memory; uploadPage reads m_page again if a reused session
        // fails and a fresh one is opened.
        m_page = page.readAll();
    } catch (const RivoError& e) {
        send().reviewFailed(e.message(), true, true);
        return;
    }

    // uploaded reads m_reusing to decide whether a lost or timed-out upload earns one reconnect.
    m_reusing = keptSessionFits(*job.review);
    if (m_reusing) {
        send().traceLine(
            QCoreApplication::translate("Transfer", "! 前のレビューの接続を続けて使います。"));
        uploadPage();
    } else {
        openSession(*job.review);
    }
}

void SftpPageMethod::openSession(const ServerReview& review)
{
    // Drops any kept session first, so the session from a review with another key is never left
    // open beside the new one.
    closeSession();
    if (ServerReview::isExampleServer(review.editRemote)) {
        send().reviewFailed(tr("SFTPサーバーが例のままです。リモートのページでサーバーの"
                               "アドレスを入力してください。"),
                            false, false);
        return;
    }
    const auto key = sessionKeyOf(review);
    if (!key) {
        send().reviewFailed(tr("SFTPサーバーのアドレスが正しくありません。"), false, false);
        return;
    }
    // Set before the step, because hostKeyTrusted reads the host from it.
    m_sessionKey = key;
    const QString host = key->server.host;
    const quint16 port = key->server.port;
    const QString knownHosts = knownHostsFile();
    // These values are captured by copy, because the step runs on the worker's thread after this
    // method has returned.
    const int limit = m_worker.timeLimitSeconds();
    send().traceLine(QStringLiteral("! SFTP %1:%2").arg(host).arg(port));
    runStep(
        [=](SftpConnection& connection) { return connection.open(host, port, knownHosts, limit); },
        &SftpPageMethod::opened);
}

// The limit is stretched by one second per 1024 bytes: a 512000-byte page gives the step 500
// seconds beyond the time limit.
void SftpPageMethod::runStep(SftpWorker::Step step, Done done, qint64 pageBytes)
{
    m_worker.run(
        std::move(step),
        [this, done](const SftpStepResult& result) {
            // The step's trace lines are written before its handler runs, so they appear ahead of
            // whatever the handler reports.
            send().runPeerStep([&] {
                for (const QString& line : result.trace)
                    send().traceLine(line);
                (this->*done)(result);
            });
        },
        pageBytes / MIN_BYTES_PER_SECOND);
}

void SftpPageMethod::opened(const SftpStepResult& result)
{
    if (result.error != SftpError::None) {
        fail(result);
        return;
    }
    m_hostKey = result.hostKey;
    send().traceLine(tr("! ホスト鍵 %1 %2").arg(m_hostKey.type, m_hostKey.fingerprint));
    // On false, hostKeyTrusted has already closed the session and reported the failure or
    // restarted the review.
    if (!hostKeyTrusted())
        return;
    // Only a session whose host key was accepted counts as open, and only an open session can be
    // kept for reuse.
    m_sessionOpen = true;
    send().showState(
        QCoreApplication::translate("Transfer", "接続しました。認証情報を送信しています。"));
    SftpCredentials credentials{m_job.review->editAccount, m_job.review->editPassword,
                                m_job.review->editKeyFile,
                                !qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK")};
    runStep([credentials](SftpConnection& connection) { return connection.logIn(credentials); },
            &SftpPageMethod::loggedIn);
}

// A review's own trust overrides known_hosts. With trusted "SHA256:X" and a server key "SHA256:X",
// the result is Trusted even when known_hosts reports Changed. Any other trusted fingerprint gives
// Changed even when known_hosts reports Yes. known_hosts is consulted only when the review trusts
// nothing.
HostKeyTrust hostKeyTrustOf(const SftpHostKey& key, const QString& trustedFingerprint)
{
    // A key the user trusted for the review stays trusted though
    // known_hosts names another; a review that trusted another key, or a
    // known_hosts that names another, means the key changed.
    if (!trustedFingerprint.isEmpty())
        return trustedFingerprint == key.fingerprint ? HostKeyTrust::Trusted
                                                     : HostKeyTrust::Changed;
    switch (key.known) {
    case SftpHostKey::Known::Yes:
        return HostKeyTrust::TrustedByKnownHosts;
    case SftpHostKey::Known::Changed:
        return HostKeyTrust::Changed;
    case SftpHostKey::Known::No:
        break;
    }
    return HostKeyTrust::Unknown;
}

// A key nobody trusted yet is shown to the user, who may trust it.
bool SftpPageMethod::hostKeyTrusted()
{
    // Returns true only for Trusted and TrustedByKnownHosts. Every path that returns false has
    // closed the session first.
    const HostKeyTrust trust = hostKeyTrustOf(m_hostKey, m_job.review->trustedHostKey);
    if (trust == HostKeyTrust::Trusted) {
        send().traceLine(tr("! レビューで信頼したホスト鍵です。"));
        return true;
    }
    if (trust == HostKeyTrust::TrustedByKnownHosts) {
        send().traceLine(tr("! known_hosts にあるホスト鍵です。"));
        return true;
    }
    const QString host = m_sessionKey->server.host;
    if (trust == HostKeyTrust::Changed) {
        const QString state =
            tr("SFTPサーバー %1 のホスト鍵が、信頼した鍵と違います。切断しました。"
               "パスワードも鍵も送っていません。（%2）")
                .arg(host, m_hostKey.fingerprint);
        closeSession();
        send().reviewFailed(state, true, false);
        return false;
    }
    const QString question =
        tr("SFTPサーバー %1 のホスト鍵を知りません。\n\n%2 鍵のフィンガープリント:\n%3\n\n"
           "この鍵がサーバーのものであることを確かめましたか？"
           "「はい」を選ぶと、レビュー「%4」ではこの鍵を信頼します。")
            .arg(host, m_hostKey.type, m_hostKey.fingerprint, m_job.name);
    const QString fingerprint = m_hostKey.fingerprint;
    if (send().askYesNo(question)) {
        send().keepTrustedHostKey(fingerprint);
        send().traceLine(tr("! ホスト鍵を信頼しました（%1）").arg(fingerprint));
        // The current session is not continued. The review restarts on a fresh connection, where
        // the kept fingerprint makes hostKeyTrustOf answer Trusted.
        closeSession();
        send().restartReview();
        return false;
    }
    const QString state = tr("SFTPサーバー %1 のホスト鍵を確認できません。切断しました。"
                             "確かめてから rivo --set review.%2.host-key=%3 で信頼できます。")
                              .arg(host, m_job.name, fingerprint);
    // A declined key fails with no retry; the message tells the user how to trust the key later.
    closeSession();
    send().reviewFailed(state, false, false);
    return false;
}

void SftpPageMethod::loggedIn(const SftpStepResult& result)
{
    // A refused log-in goes to send().logInRefused instead of fail, so it is reported apart from
    // the other errors.
    if (result.error == SftpError::LogInRefused) {
        closeSession();
        send().logInRefused();
        return;
    }
    if (result.error != SftpError::None) {
        fail(result);
        return;
    }
    uploadPage();
}

void SftpPageMethod::uploadPage()
{
    send().showState(LOGGED_IN());
    const QString directory = m_job.review->editDirectory;
    const QString fileName = m_job.review->editFile;
    const QByteArray page = m_page;
    // The page's size is passed on to runStep, so a large page gets a longer limit.
    runStep(
        [=](SftpConnection& connection) { return connection.upload(directory, fileName, page); },
        &SftpPageMethod::uploaded, page.size());
}

void SftpPageMethod::uploaded(const SftpStepResult& result)
{
    // Only a reused session gets this second chance. m_reusing is cleared, so a failure on the new
    // session goes to fail.
    if (m_reusing &&
        (result.error == SftpError::ConnectionLost || result.error == SftpError::TimedOut)) {
        m_reusing = false;
        // The server closed the kept session before the page went out: the
        // review gets a session of its own, as it would have.
        send().traceLine(
            QCoreApplication::translate("Transfer", "! 前の接続は使えません。接続し直します。"));
        send().showState(CONNECTING());
        openSession(*m_job.review);
        return;
    }
    if (result.error != SftpError::None) {
        fail(result);
        return;
    }
    // The session stays open and m_sessionKey stays set, so keptSessionFits holds for the next
    // review.
    if (nextReviewSharesSession()) {
        send().traceLine(
            QCoreApplication::translate("Transfer", "! 接続を次のレビューに引き継ぎます。"));
    } else {
        send().showState(
            QCoreApplication::translate("Transfer", "アップロードしました。切断しています。"));
        closeSession();
    }
    send().reviewPublished(QString());
}

void SftpPageMethod::fail(const SftpStepResult& result)
{
    closeSession();
    // The second flag is true only for the key and password errors; the third comes from
    // retryCanMend.
    send().reviewFailed(failureText(result),
                        result.error == SftpError::KeyUnusable ||
                            result.error == SftpError::PasswordWanted,
                        retryCanMend(result.error));
}

bool SftpPageMethod::keptSessionFits(const ServerReview& review) const
{
    // A session with a step still running is never taken. A review with no key compares unequal to
    // the kept key, so it never fits.
    return m_sessionOpen && !m_worker.stepRunning() && m_sessionKey &&
           sessionKeyOf(review) == m_sessionKey;
}

bool SftpPageMethod::nextReviewSharesSession() const
{
    // Decides, before the next review starts, whether to keep the session open for it.
    return m_sessionKey && m_job.next && sessionKeyOf(*m_job.next) == m_sessionKey;
}

// Closes the worker's session and forgets the key and the open flag, so nothing can reuse it.
void SftpPageMethod::closeSession()
{
    m_worker.close();
    m_sessionKey.reset();
    m_sessionOpen = false;
}
