#pragma once

#include "upnpmessages.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpServer;
class QTcpSocket;

// The events of the router's WAN connection service (UPnP GENA): a
// subscription whose callback lies on the LAN address the router is reached
// from, renewed before it runs out and made anew when the router refuses the
// renewal (it restarted, or forgot the subscription). Only the router may
// deliver an event, and each delivery is bounded in size and time; the
// listener lives as long as this object.
class RouterEvents : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds requestTimeout{5000};
        std::chrono::milliseconds deliveryTimeout{5000};
        std::chrono::seconds requestedDuration{1800};
        std::chrono::milliseconds retryAfterRefusal{60000};
    };

    // The longest event taken, head and body: the property set of one
    // connection service is a few hundred bytes.
    static constexpr qint64 MAX_EVENT_BYTES = 16 * 1024;
    // Deliveries read at the same time; more are turned away at once.
    static constexpr int MAX_DELIVERIES = 4;

    RouterEvents(QNetworkAccessManager* network, Options options, QObject* parent = nullptr);
    ~RouterEvents() override;

    // Subscribes to the events of the service, unless it is the one already
    // followed. A service without an event address is not followed.
    void follow(const upnp::ConnectionService& service);

    bool isSubscribed() const { return !m_subscription.isEmpty(); }
    // Where the router delivers events; empty while nothing listens.
    QUrl callbackUrl() const;

signals:
    // An event of the subscription carried ExternalIPAddress: its text as the
    // router wrote it.
    void externalAddressNotified(const QString& text);
    // A new subscription was granted (not a renewal).
    void subscribed();
    // The router refused a new subscription or could not be asked.
    void refused(const QString& why);
    // Nothing answered at the event address: the router may have restarted
    // on another port, or be gone.
    void unreachable();

private:
    bool listen();
    void subscribe();
    void renew();
    void answered(QNetworkReply* reply, bool renewal);
    void refusedAnew(const QString& why);
    void acceptDeliveries();
    void readDelivery(QTcpSocket* socket);
    void delivered(QTcpSocket* socket, const QByteArray& head, const QByteArray& body);

    QNetworkAccessManager* m_network;
    Options m_options;
    std::optional<upnp::ConnectionService> m_service;
    QHostAddress m_router;
    QTcpServer* m_server = nullptr;
    QString m_callbackPath;
    QByteArray m_subscription; // the SID granted
    QTimer m_renewal;
    QTimer m_retry;
    int m_deliveries = 0;
};
