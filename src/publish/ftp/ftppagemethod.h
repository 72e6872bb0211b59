#pragma once

#include "ftpclient.h"
#include "publishmethod.h"

#include <optional>

class PageBuilder;

// The review's page, built and uploaded by FTP or FTPS. Reviews that follow
// each other in a send with the same server, account and connection options
// share one session; every other review gets a session of its own.
class FtpPageMethod : public PublishMethod {
    Q_OBJECT

public:
    FtpPageMethod(PublishSend& send, const PageBuilder& pageBuilder, QObject* parent = nullptr);

    QString startingState(const PublishJob& job) const override;
    void publish(const PublishJob& job) override;
    void closeSession() override;

    FtpClient& client() { return m_ftpcTransfer; }

private:
    using ClientRequest = void (FtpClient::*)();

    // What must match for a review to go on in the session of the one before.
    struct SessionKey {
        FtpHostPort server;
        QString account;
        QString password;
        FtpClient::DataConnection dataConnection;
        FtpClient::Encryption encryption;
        bool binaryType;
        QString trustedCertificate;
        bool operator==(const SessionKey&) const = default;
    };
    static std::optional<SessionKey> sessionKeyOf(const ServerReview& review);

    void ftpcTransferRequestDone(FtpClient::Request request, int error);
    void ftpcTransferDisplay(const QString& msg);
    void openSession(const ServerReview& review);
    void continueSession(const ServerReview& review);
    bool keptSessionFits(const ServerReview& review) const;
    bool nextReviewSharesSession() const;
    void nextStep(int error);
    void advance(const QString& state, ClientRequest request, int step = 0);
    bool askTrust();

    const PageBuilder& m_pageBuilder;
    FtpClient m_ftpcTransfer;
    std::optional<SessionKey> m_sessionKey; // the options of the open session
    QString m_directory; // where the open session stands, from the root; empty: unknown
    PublishJob m_job;
};
