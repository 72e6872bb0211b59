#pragma once

#include "ftpclient.h"
#include "publishmethod.h"
#include "sftpconnection.h"
#include "sftpworker.h"

#include <optional>

class PageBuilder;

// The review's page, built and uploaded by SFTP. The server's host key is
// trusted before anything about the user goes out: by the review's own
// trusted fingerprint, or by the user's ~/.ssh/known_hosts. Reviews that
// follow each other in a send with the same server and account share one
// session, as they do by FTP. libssh blocks, so the steps run on an
// SftpWorker's thread and report back here, on the GUI thread.
class SftpPageMethod : public PublishMethod {
    Q_OBJECT

public:
    SftpPageMethod(PublishSend& send, const PageBuilder& pageBuilder, QObject* parent = nullptr);

    QString startingState(const PublishJob& job) const override;
    void publish(const PublishJob& job) override;
    void closeSession() override;

    void setTimeLimitSeconds(int seconds) { m_worker.setTimeLimitSeconds(seconds); }

    // The user's known_hosts file.
    static QString knownHostsFile();

private:
    struct SessionKey {
        FtpHostPort server;
        QString account;
        QString secret;
        QString keyFile;
        QString trustedHostKey;
        bool operator==(const SessionKey&) const = default;
    };
    static std::optional<SessionKey> sessionKeyOf(const ServerReview& review);

    using Done = void (SftpPageMethod::*)(const SftpStepResult&);
    void runStep(SftpWorker::Step step, Done done, qint64 pageBytes = 0);

    void openSession(const ServerReview& review);
    void uploadPage();
    void opened(const SftpStepResult& result);
    void loggedIn(const SftpStepResult& result);
    void uploaded(const SftpStepResult& result);
    bool hostKeyTrusted();
    bool keptSessionFits(const ServerReview& review) const;
    bool nextReviewSharesSession() const;
    void fail(const SftpStepResult& result);

    const PageBuilder& m_pageBuilder;
    SftpWorker m_worker;
    std::optional<SessionKey> m_sessionKey; // the options of the open session
    bool m_sessionOpen = false;
    bool m_reusing = false; // the review goes on in the session of the one before
    SftpHostKey m_hostKey;
    QByteArray m_page;
    PublishJob m_job;
};

// What the user's trust says of a server's host key: the review's own
// trusted fingerprint first, then known_hosts.
enum class HostKeyTrust { Trusted, TrustedByKnownHosts, Unknown, Changed };
HostKeyTrust hostKeyTrustOf(const SftpHostKey& key, const QString& trustedFingerprint);

// Why a review with a key file ends where the server also wants `methods`
// (password, keyboard-interactive).
QString passwordWantedText(const QString& methods);
