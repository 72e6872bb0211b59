#pragma once

#include "dnsmessage.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class QUdpSocket;

// One request to a DNS server and its answer: over UDP first, over TCP when
// the UDP answer comes truncated, the whole exchange within one deadline.
// A datagram from another address or port, with another ID, or longer than
// a DNS server answers without EDNS, is not the answer: it is dropped and
// told once in the trace, and the exchange goes on waiting.
//
// Exactly one of answered and failed follows each start(), from the event
// loop, never from inside start(); abort() ends the exchange without either.
class DnsExchange : public QObject {
    Q_OBJECT

public:
    static constexpr int DEFAULT_DEADLINE_MS = 10 * 1000;
    // The longest answer read over TCP; an update's or a query's answer is a
    // few hundred bytes.
    static constexpr qsizetype MAX_TCP_ANSWER_BYTES = 16 * 1024;
    // The longest UDP answer a server sends to a request without EDNS is
    // 512 bytes; anything much longer is not a server's answer.
    static constexpr qsizetype MAX_UDP_ANSWER_BYTES = 4096;

    explicit DnsExchange(QObject* parent = nullptr);
    ~DnsExchange() override;

    void start(const DnsRequest& request, const QHostAddress& server, quint16 port);
    void abort();

    int deadline() const { return m_deadline.interval(); }
    void setDeadline(int milliseconds) { m_deadline.setInterval(milliseconds); }

signals:
    // The server's answer to the request: from its address, with its ID.
    void answered(const QByteArray& wire);
    void failed(const QString& reason);
    void display(const QString& line);

private:
    void udpReadyRead();
    void switchToTcp();
    void tcpConnected();
    void tcpReadyRead();
    void tcpError();
    void fail(const QString& reason);
    void dropOnce(int kind, const QString& note);
    bool hasRequestId(const QByteArray& wire) const;

    QUdpSocket* m_udp = nullptr;
    QTcpSocket* m_tcp = nullptr;
    QTimer m_deadline;
    DnsRequest m_request;
    QHostAddress m_server;
    quint16 m_port = 53;
    QByteArray m_tcpAnswer;
    int m_dropped = 0; // the kinds of dropped datagrams already told, as bits
};
