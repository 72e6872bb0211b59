/*
 * Subscribes to the event notices of a router's connection service and passes on the external
 * address they carry. follow records the service, listen opens a TCP server on the local address
 * that faces the router, and subscribe sends SUBSCRIBE with a callback URL made from that server
 * and a random path. answered stores the subscription id and schedules renew at half the time
 * granted; a refused subscription emits refused and starts m_retry, which calls subscribe again.
 * Incoming connections are taken only from the router's address and only up to MAX_DELIVERIES at a
 * time, read up to a byte limit, checked for method, path and SID, and answered before
 * externalAddressNotified is emitted.
 */
#include "routerevents.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

// The address of this machine that a packet to `router` leaves from: the
// one the router can call back.
QHostAddress localAddressTowards(const QHostAddress& router, quint16 port)
{
    // Connecting a UDP socket sends nothing; it only lets the system pick the route and the source
    // address towards the router.
    QUdpSocket probe;
    probe.connectToHost(router, port);
    // When the socket does not connect, the null address makes listen fail.
    return probe.waitForConnected(0) || probe.state() == QAbstractSocket::ConnectedState
               ? probe.localAddress()
               : QHostAddress();
}

QByteArray headerValue(const QList<QByteArray>& lines, QByteArrayView name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Lines come from a split on '\n', so "Content-Length: 12\r" gives "12" once the trailing
        // '\r' is trimmed; names are compared without regard to case.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

void answerAndClose(QTcpSocket* socket, QByteArrayView status)
{
    // Every answer carries no body and closes the connection; disconnectFromHost sends the written
    // bytes before closing.
    socket->write("HTTP/1.1 " + status.toByteArray() +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

} // namespace

RouterEvents::RouterEvents(QNetworkAccessManager* network, Options options, QObject* parent)
    : QObject(parent), m_network(network), m_options(std::move(options))
{
    m_renewal.setSingleShot(true);
    connect(&m_renewal, &QTimer::timeout, this, &RouterEvents::renew);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &RouterEvents::subscribe);
}

RouterEvents::~RouterEvents() = default;

void RouterEvents::follow(const upnp::ConnectionService& service)
{
    // Asking to follow the service already followed keeps the current subscription, and a service
    // without an event URL is ignored.
    if (m_service == service || service.eventUrl.isEmpty())
        return;
    m_service = service;
    m_subscription.clear();
    // The timers of the previous service are stopped so that they do not renew or retry towards
    // the new one.
    m_renewal.stop();
    m_retry.stop();
    if (!listen()) {
        refusedAnew(tr("ルーターからの通知を受ける口を開けません"));
        return;
    }
    subscribe();
}

bool RouterEvents::listen()
{
    // A new service gets a new server; the old one is closed with its deletion.
    delete m_server;
    m_server = nullptr;
    m_router = QHostAddress(m_service->eventUrl.host());
    const QHostAddress local =
        localAddressTowards(m_router, static_cast<quint16>(m_service->eventUrl.port(80)));
    if (local.isNull())
        return false;
    m_server = new QTcpServer(this);
    m_server->setMaxPendingConnections(MAX_DELIVERIES);
    connect(m_server, &QTcpServer::newConnection, this, &RouterEvents::acceptDeliveries);
    // Port 0 lets the system choose a free port, which callbackUrl then reports.
    if (!m_server->listen(local, 0)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // A path nobody else knows: a stray request does not even reach the
    // subscription check.
    m_callbackPath = QStringLiteral("/rivo/%1")
                         .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    return true;
}

QUrl RouterEvents::callbackUrl() const
{
    // Without a server there is no callback to offer.
    if (!m_server)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_server->serverAddress().toString());
    url.setPort(m_server->serverPort());
    url.setPath(m_callbackPath);
    return url;
}

void RouterEvents::subscribe()
{
    // Nothing is sent until follow has set a service and listen has succeeded.
    if (!m_service || !m_server)
        return;
    m_subscription.clear();
    QNetworkRequest request(m_service->eventUrl);
    request.setTransferTimeout(static_cast<int>(m_options.requestTimeout.count()));
    request.setRawHeader("CALLBACK", '<' + callbackUrl().toEncoded() + '>');
    request.setRawHeader("NT", "upnp:event");
    // A requested duration of 1800 seconds is sent as "Second-1800".
    request.setRawHeader("TIMEOUT",
                         "Second-" + QByteArray::number(m_options.requestedDuration.count()));
    QNetworkReply* reply = m_network->sendCustomRequest(request, "SUBSCRIBE");
    connect(reply, &QNetworkReply::finished, this, [this, reply] { answered(reply, false); });
}

void RouterEvents::renew()
{
    // A renewal carries the SID and no CALLBACK or NT.
    QNetworkRequest request(m_service->eventUrl);
    request.setTransferTimeout(static_cast<int>(m_options.requestTimeout.count()));
    request.setRawHeader("SID", m_subscription);
    request.setRawHeader("TIMEOUT",
                         "Second-" + QByteArray::number(m_options.requestedDuration.count()));
    QNetworkReply* reply = m_network->sendCustomRequest(request, "SUBSCRIBE");
    connect(reply, &QNetworkReply::finished, this, [this, reply] { answered(reply, true); });
}

void RouterEvents::answered(QNetworkReply* reply, bool renewal)
{
    reply->deleteLater();
    // The status is 0 when no HTTP answer arrived at all.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray sid = reply->rawHeader("SID").trimmed();
    const std::optional<int> seconds = upnp::subscriptionSeconds(reply->rawHeader("TIMEOUT"));
    // An id longer than 256 bytes is refused, which bounds the SID that deliveries are compared
    // with.
    if (reply->error() != QNetworkReply::NoError || status != 200 || sid.isEmpty() ||
        sid.size() > 256) {
        // A router that restarted no longer knows the subscription it renews.
        if (renewal) {
            // A failed renewal falls back to a fresh subscription without emitting refused.
            subscribe();
            return;
        }
        refusedAnew(reply->error() != QNetworkReply::NoError
                        ? reply->errorString()
                        : tr("ルーターが購読を断りました（HTTP %1）").arg(status));
        // Status 0 means the router could not be reached, so the owner is told to look for it
        // again.
        if (status == 0)
            emit unreachable();
        return;
    }
    m_subscription = sid;
    // Renewed at half the time granted, so a slow router still has the other
    // half; a router that names no time is taken at what was asked for.
    const std::chrono::seconds granted =
        seconds ? std::chrono::seconds(*seconds) : m_options.requestedDuration;
    // Granted 1800 seconds, the renewal runs after 900; granted 1 second, half of it is raised to
    // the 1-second floor.
    m_renewal.start(std::max<std::chrono::milliseconds>(granted / 2, std::chrono::seconds(1)));
    if (!renewal)
        emit subscribed();
}

void RouterEvents::refusedAnew(const QString& why)
{
    m_subscription.clear();
    // When the retry time has passed, m_retry calls subscribe.
    m_retry.start(m_options.retryAfterRefusal);
    emit refused(why);
}

void RouterEvents::acceptDeliveries()
{
    // Every pending connection is taken in one pass.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Only the router delivers; anyone else, and a flood, is closed unread.
        if (!socket->peerAddress().isEqual(m_router, QHostAddress::TolerantConversion) ||
            m_deliveries >= MAX_DELIVERIES) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_deliveries;
        socket->setReadBufferSize(MAX_EVENT_BYTES + 1);
        // The deadline is a child of the socket, so it goes away with it; at deliveryTimeout it
        // aborts a delivery that never completed.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        deadline->start(m_options.deliveryTimeout);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readDelivery(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The counter drops only on disconnect, so an accepted socket counts against
            // MAX_DELIVERIES until it closes.
            --m_deliveries;
            socket->deleteLater();
        });
    }
}

// The socket's read buffer holds one byte more than an event may have: the
// delivery is read whole once it is all there, and a longer one is cut off.
void RouterEvents::readDelivery(QTcpSocket* socket)
{
    // More bytes than an event may have are dropped without an answer.
    if (socket->bytesAvailable() > MAX_EVENT_BYTES) {
        socket->abort();
        return;
    }
    // peek leaves the bytes in the buffer, so each readyRead looks at the whole request again.
    const QByteArray data = socket->peek(MAX_EVENT_BYTES + 1);
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    // The head is not complete yet; the next readyRead tries again.
    if (headEnd < 0)
        return;
    const QByteArray head = data.left(headEnd);
    bool numeric = false;
    const qint64 length = headerValue(head.split('\n'), "Content-Length").toLongLong(&numeric);
    // With the head ending at 100 and a length of 50, the request needs 154 bytes, which must not
    // exceed MAX_EVENT_BYTES; a missing or non-numeric length gets 413 as well.
    if (!numeric || length < 0 || headEnd + 4 + length > MAX_EVENT_BYTES) {
        answerAndClose(socket, "413 Content Too Large");
        return;
    }
    // The body has not fully arrived; wait for more.
    if (data.size() < headEnd + 4 + length)
        return;
    // The buffer is emptied only once the whole request is there.
    socket->readAll();
    delivered(socket, head, data.mid(headEnd + 4, length));
}

void RouterEvents::delivered(QTcpSocket* socket, const QByteArray& head, const QByteArray& body)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // The request line must read like "NOTIFY <callback path> HTTP/1.1"; any other method or path
    // is not this subscription's.
    if (requestLine.value(0) != "NOTIFY" || requestLine.value(1) != m_callbackPath.toLatin1()) {
        answerAndClose(socket, "404 Not Found");
        return;
    }
    // The SID is checked only while a subscription is held.
    if (isSubscribed() && headerValue(lines, "SID") != m_subscription) {
        answerAndClose(socket, "412 Precondition Failed");
        return;
    }
    // The router gets 200 even when the body names no address; the signal goes out only when it
    // does.
    answerAndClose(socket, "200 OK");
    if (const std::optional<QString> text = upnp::externalAddressInEvent(body))
        emit externalAddressNotified(*text);
}
