#pragma once

#include "publishmethod.h"
#include "servicememory.h"

#include <QHostAddress>
#include <QPointer>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
struct FetchOutcome;
struct ServiceAnswer;

// The review's address published at a dynamic DNS service, by the update
// protocol most services speak: one https GET with the host names and the
// address, the account in basic authentication. Whatever the service has
// confirmed, refused for good or asked to wait for is kept across restarts,
// so that the program never repeats what gets a client blocked.
class ServiceUpdateMethod : public PublishMethod {
    Q_OBJECT

public:
    struct Options {
        ServiceMemory memory;
        std::chrono::milliseconds timeout{15000};
        // How long a dnserr or 911 keeps the review from asking again.
        std::chrono::seconds waitAfterTrouble{30 * 60};
    };

    explicit ServiceUpdateMethod(PublishSend& send, QObject* parent = nullptr);
    ServiceUpdateMethod(PublishSend& send, Options options, QObject* parent = nullptr);

    QString startingState(const PublishJob& job) const override;
    void publish(const PublishJob& job) override;
    void closeSession() override;

private:
    QString settingRefusal() const;
    QString published() const;
    QString settingsPrint() const;
    QString fatalPrint(const QString& salt) const;
    void ask();
    void answered(const FetchOutcome& outcome);
    void read(const ServiceAnswer& answer, int httpStatus);
    void remember(const ServiceMemory::Entry& entry);
    void fail(const QString& state, bool retryable);

    Options m_options;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply; // the request on its way
    int m_attempt = 0;               // an answer to an earlier attempt finds nothing to do
    PublishJob m_job;
    QHostAddress m_address;
    QStringList m_hosts;
};
