#pragma once

#include "dnsexchange.h"
#include "dnsmessage.h"
#include "publishmethod.h"

#include <QHostAddress>

#include <memory>

class LdnsLibrary;

// The review's address published as its name's A or AAAA record, by a DNS
// update (RFC 2136) signed with the review's TSIG key (RFC 8945). The zone,
// when the review leaves it empty, is the one whose SOA the server names for
// the name. After the server takes the update, a query checks that the name
// holds the address. Every answer is believed only when the server signed it
// with the key over the request's signature. The end message leaves the name
// as it is, or, when the review asks for it, deletes its address records.
class DnsUpdateMethod : public PublishMethod {
    Q_OBJECT

public:
    explicit DnsUpdateMethod(PublishSend& send, QObject* parent = nullptr);
    ~DnsUpdateMethod() override;

    QString startingState(const PublishJob& job) const override;
    void publish(const PublishJob& job) override;
    void closeSession() override;

    DnsExchange& exchange() { return m_exchange; }

private:
    enum class Step { Idle, FindServer, FindZone, Update, Check };

    void serverFound(const QHostAddress& server);
    void ask(Step step, const DnsRequest& request);
    void answered(const QByteArray& wire);
    void exchangeFailed(const QString& reason);
    void zoneFound(const QString& zone);
    DnsRequest change() const;
    void checkDeleted(const DnsAnswer& answer);
    void fail(const QString& state, bool retryable);
    void failForTheUser(const QString& state);
    QString settingRefusal() const;

    std::unique_ptr<LdnsLibrary> m_ldns; // loaded by the first publish
    DnsExchange m_exchange;
    Step m_step = Step::Idle;
    int m_attempt = 0; // a host lookup of an earlier attempt finds nothing to do
    PublishJob m_job;
    TsigKey m_key;
    QHostAddress m_address;
    bool m_deleting = false; // the end message deletes the name's records
    QString m_zone;
    QHostAddress m_server;
    quint16 m_port = 53;
    DnsRequest m_request;
};
