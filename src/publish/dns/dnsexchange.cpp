/*
 * Runs one DNS request against one server and reports the outcome through signals. start() sends
 * the request over a fresh UDP socket and arms a single-shot deadline. udpReadyRead() filters the
 * datagrams that arrive; on a truncated answer, switchToTcp() replaces the UDP socket with a TCP
 * connection that resends the request with a two-byte length prefix. Every ending goes through
 * abort(), which stops the timer and drops both sockets.
 */
#include "dnsexchange.h"

#include "tracetext.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

namespace {

// Bit values for m_dropped, one per reason a datagram is dropped, so each reason is traced at most
// once per exchange.
enum DropKind { DropOtherSender = 1, DropOtherId = 2, DropTooLong = 4 };

constexpr int HEADER_BYTES = 12;

bool isTruncated(const QByteArray& wire)
{
    // Byte 2 of the header holds the TC flag in bit 0x02; a message shorter than the header counts
    // as not truncated.
    return wire.size() >= HEADER_BYTES && (quint8(wire[2]) & 0x02) != 0;
}

} // namespace

DnsExchange::DnsExchange(QObject* parent) : QObject(parent)
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(DEFAULT_DEADLINE_MS);
    // The timer is single-shot and switchToTcp never restarts it, so this one interval bounds both
    // the UDP stage and the TCP stage.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(QCoreApplication::translate("DnsExchange", "DNSサーバーが応答しません。"));
    });
}

DnsExchange::~DnsExchange() = default;

void DnsExchange::start(const DnsRequest& request, const QHostAddress& server, quint16 port)
{
    abort();
    m_request = request;
    m_server = server;
    m_port = port;
    m_dropped = 0;
    m_deadline.start();
    emit display(QStringLiteral("> ") + request.summary);

    m_udp = new QUdpSocket(this);
    connect(m_udp, &QUdpSocket::readyRead, this, &DnsExchange::udpReadyRead);
    const QHostAddress any = server.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QHostAddress(QHostAddress::AnyIPv6)
                                 : QHostAddress(QHostAddress::AnyIPv4);
    if (!m_udp->bind(any, 0) || m_udp->writeDatagram(request.wire, server, port) < 0) {
        const QString reason = m_udp->errorString();
        // Send errors go through the event loop so that failed never arrives while start() is
        // still on the stack; the reason is captured now, before abort() deletes the socket.
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                fail(QCoreApplication::translate("DnsExchange", "DNSサーバーに送れません（%1）。")
                         .arg(reason));
            },
            Qt::QueuedConnection);
    }
}

void DnsExchange::abort()
{
    m_deadline.stop();
    if (m_udp) {
        // Disconnecting first keeps signals already queued from this socket from reaching the
        // slots after it is scheduled for deletion.
        m_udp->disconnect(this);
        m_udp->deleteLater();
        m_udp = nullptr;
    }
    if (m_tcp) {
        m_tcp->disconnect(this);
        m_tcp->abort();
        m_tcp->deleteLater();
        m_tcp = nullptr;
    }
    m_tcpAnswer.clear();
}

void DnsExchange::dropOnce(int kind, const QString& note)
{
    if ((m_dropped & kind) != 0)
        return;
    m_dropped |= kind;
    emit display(QStringLiteral("! ") + note);
}

bool DnsExchange::hasRequestId(const QByteArray& wire) const
{
    return wire.size() >= HEADER_BYTES && qFromBigEndian<quint16>(wire.constData()) == m_request.id;
}

void DnsExchange::udpReadyRead()
{
    while (m_udp && m_udp->hasPendingDatagrams()) {
        // Asking for one byte more than the limit lets an over-long datagram show up as longer
        // than MAX_UDP_ANSWER_BYTES instead of being cut to fit.
        const QNetworkDatagram datagram = m_udp->receiveDatagram(MAX_UDP_ANSWER_BYTES + 1);
        QHostAddress sender = datagram.senderAddress();
        // An IPv4 server may answer a dual-stack socket as ::ffff:a.b.c.d.
        if (sender.protocol() == QAbstractSocket::IPv6Protocol &&
            m_server.protocol() == QAbstractSocket::IPv4Protocol)
            sender = QHostAddress(sender.toIPv4Address());
        // The checks run in this order: the sender first, so a stranger's datagram is never
        // measured or parsed, then the size, then the ID.
        if (sender != m_server || datagram.senderPort() != m_port) {
            dropOnce(DropOtherSender, QCoreApplication::translate(
                                          "DnsExchange", "%1 ポート %2 からの答えを捨てました。")
                                          .arg(traceText(sender.toString()))
                                          .arg(datagram.senderPort()));
            continue;
        }
        const QByteArray wire = datagram.data();
        if (wire.size() > MAX_UDP_ANSWER_BYTES) {
            dropOnce(DropTooLong,
                     QCoreApplication::translate("DnsExchange", "長すぎる答えを捨てました。"));
            continue;
        }
        if (!hasRequestId(wire)) {
            dropOnce(DropOtherId,
                     QCoreApplication::translate("DnsExchange", "ID の違う答えを捨てました。"));
            continue;
        }
        // A truncated answer from the right server with the right ID sends the request again over
        // TCP; the remaining datagrams are left unread.
        if (isTruncated(wire)) {
            switchToTcp();
            return;
        }
        abort();
        emit answered(wire);
        return;
    }
}

void DnsExchange::switchToTcp()
{
    emit display(QCoreApplication::translate("DnsExchange",
                                             "! 答えが UDP に収まりません。TCP で送り直します。"));
    m_udp->disconnect(this);
    m_udp->deleteLater();
    m_udp = nullptr;
    m_tcp = new QTcpSocket(this);
    connect(m_tcp, &QTcpSocket::connected, this, &DnsExchange::tcpConnected);
    connect(m_tcp, &QTcpSocket::readyRead, this, &DnsExchange::tcpReadyRead);
    connect(m_tcp, &QTcpSocket::errorOccurred, this, &DnsExchange::tcpError);
    m_tcp->connectToHost(m_server, m_port);
}

void DnsExchange::tcpConnected()
{
    QByteArray framed(2, '\0');
    qToBigEndian<quint16>(quint16(m_request.wire.size()), framed.data());
    m_tcp->write(framed + m_request.wire);
}

void DnsExchange::tcpReadyRead()
{
    // Reads no more than the length prefix plus the largest accepted answer, so the buffer stays
    // within MAX_TCP_ANSWER_BYTES + 2 bytes.
    m_tcpAnswer += m_tcp->read(MAX_TCP_ANSWER_BYTES + 2 - m_tcpAnswer.size());
    if (m_tcpAnswer.size() < 2)
        return;
    const quint16 length = qFromBigEndian<quint16>(m_tcpAnswer.constData());
    if (length > MAX_TCP_ANSWER_BYTES) {
        fail(QCoreApplication::translate("DnsExchange",
                                         "DNSサーバーの答えが長すぎます（%1 バイト）。")
                 .arg(length));
        return;
    }
    // For example, a prefix of 0x012C (300) waits until 302 bytes are buffered, then takes bytes 2
    // to 301 as the answer.
    if (m_tcpAnswer.size() < 2 + length)
        return;
    const QByteArray wire = m_tcpAnswer.mid(2, length);
    if (!hasRequestId(wire)) {
        fail(QCoreApplication::translate("DnsExchange",
                                         "DNSサーバーが ID の違う答えを返しました。"));
        return;
    }
    abort();
    emit answered(wire);
}

void DnsExchange::tcpError()
{
    // The error text is read before fail() calls abort(), which releases m_tcp.
    fail(
        QCoreApplication::translate("DnsExchange", "DNSサーバーとの TCP 接続に失敗しました（%1）。")
            .arg(m_tcp->errorString()));
}

void DnsExchange::fail(const QString& reason)
{
    abort();
    emit failed(reason);
}
