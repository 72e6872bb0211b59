#pragma once

#include "ftpclient.h"
#include "publishmethod.h"
#include "sftpconnection.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class LibsshLibrary;
class PageBuilder;

// The review's page, built and uploaded by SFTP. The server's host key is
// trusted before anything about the user goes out: by the review's own
// trusted fingerprint, or by the user's ~/.ssh/known_hosts. Reviews that
// follow each other in a send with the same server and account share one
// session, as they do by FTP.
//
// libssh's calls block until the server answers, and the ones that matter
// (key exchange, log-in, SFTP requests) have no form that hands control back
// while they wait. They run on a worker thread of this method's own, one
// step at a time; each step's outcome comes back to this object on the GUI
// thread as a queued call, and only there does it touch the send. The GUI
// thread never waits for the worker: a step that makes no progress within
// the time limit has its socket shut from here, which ends the call.
class SftpPageMethod : public PublishMethod {
    Q_OBJECT

public:
    SftpPageMethod(PublishSend& send, const PageBuilder& pageBuilder, QObject* parent = nullptr);
    ~SftpPageMethod() override;

    QString startingState(const PublishJob& job) const override;
    void publish(const PublishJob& job) override;
    void closeSession() override;

    // How long a step may go without an answer from the server (seconds).
    void setTimeLimitSeconds(int seconds) { m_timeLimitSeconds = seconds; }
    int timeLimitSeconds() const { return m_timeLimitSeconds; }

    // The user's known_hosts file; ~/.ssh/known_hosts unless a test says.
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

    using Step = std::function<SftpStepResult(SftpConnection&)>;
    using Done = void (SftpPageMethod::*)(const SftpStepResult&);
    void runStep(Step step, Done done, qint64 pageBytes = 0);
    void stepFinished(int generation, const SftpStepResult& result, Done done);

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
    std::unique_ptr<LibsshLibrary> m_ssh; // loaded by the first publish
    std::shared_ptr<SftpConnection> m_connection;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread; runs the steps
    QTimer m_stepTimer;
    int m_generation = 0; // a step of a closed session reports to nobody
    bool m_stepRunning = false;
    int m_timeLimitSeconds = 30;
    std::optional<SessionKey> m_sessionKey; // the options of the open session
    bool m_sessionOpen = false;
    bool m_reusing = false; // the review goes on in the session of the one before
    SftpHostKey m_hostKey;
    QByteArray m_page;
    PublishJob m_job;
};
