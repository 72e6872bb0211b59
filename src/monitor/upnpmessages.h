#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <optional>

// The messages a home router's UPnP gateway speaks, as pure functions: what
// the router source sends and what it takes from the answers.
namespace upnp {

// The search targets: the gateway device and its connection services.
inline const QStringList SEARCH_TARGETS{
    QStringLiteral("urn:schemas-upnp-org:device:InternetGatewayDevice:1"),
    QStringLiteral("urn:schemas-upnp-org:service:WANIPConnection:1"),
};

// An SSDP search for `target`, sent to `host` (the multicast group and port).
QByteArray searchRequest(const QString& target, const QString& host);

// The device description a search reply points to. Only a plain http address
// on the very machine that answered is taken: a reply must not send this
// program to ask another host.
std::optional<QUrl> descriptionUrlInReply(QByteArrayView datagram, const QHostAddress& sender);

// A connection service of a gateway, where to ask it and where to subscribe
// to its events (empty when it offers none).
struct ConnectionService {
    QString serviceType;
    QUrl controlUrl;
    QUrl eventUrl = {};
    bool operator==(const ConnectionService&) const = default;
};

// The first WAN IP or PPP connection service of a device description, its
// control and event addresses resolved against the description's base; none
// when it has none, or only one on another host than the description. An
// event address on another host is left out.
std::optional<ConnectionService> connectionServiceIn(QByteArrayView description,
                                                     const QUrl& descriptionUrl);

// The SOAP action header value and body that ask a service for its external address.
QByteArray externalAddressAction(const QString& serviceType);
QByteArray externalAddressRequest(const QString& serviceType);

// The text of NewExternalIPAddress in the answer; none when the answer has no
// such element (a fault, or no SOAP at all).
std::optional<QString> externalAddressIn(QByteArrayView answer);

// The seconds a subscription lasts by its TIMEOUT header ("Second-1800");
// none for anything else, "infinite" included: a subscription is renewed.
std::optional<int> subscriptionSeconds(QByteArrayView timeoutHeader);

// The text of ExternalIPAddress in the property set of an event; none when
// the event does not carry it.
std::optional<QString> externalAddressInEvent(QByteArrayView body);

} // namespace upnp
