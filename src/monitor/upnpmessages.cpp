/*
 * Builds what is sent to a UPnP gateway and reads what comes back: SSDP search replies, device
 * descriptions, SOAP answers and GENA event bodies. No function keeps state between calls. Each
 * reader returns std::nullopt rather than a partial value when a message is malformed, or when it
 * points to a host other than the one that answered. The readers follow a conversation in order:
 * descriptionUrlInReply reads a search reply, connectionServiceIn reads the description it points
 * to, and externalAddressIn, subscriptionSeconds and externalAddressInEvent read the answers of
 * the service found there.
 */
#include "upnpmessages.h"

#include <QXmlStreamReader>

namespace upnp {

namespace {

// Only the prefix is compared, so every version number of either service type matches, ":1" and
// ":2" alike.
bool isConnectionService(const QString& type)
{
    return type.startsWith(QLatin1String("urn:schemas-upnp-org:service:WANIPConnection:")) ||
           type.startsWith(QLatin1String("urn:schemas-upnp-org:service:WANPPPConnection:"));
}

bool sameHost(const QUrl& url, const QHostAddress& host)
{
    QHostAddress address;
    return address.setAddress(url.host()) &&
           address.isEqual(host, QHostAddress::TolerantConversion);
}

} // namespace

QByteArray searchRequest(const QString& target, const QString& host)
{
    return "M-SEARCH * HTTP/1.1\r\n"
           "HOST: " +
           host.toLatin1() +
           "\r\n"
           "MAN: \"ssdp:discover\"\r\n"
           "MX: 2\r\n"
           "ST: " +
           target.toLatin1() + "\r\n\r\n";
}

std::optional<QUrl> descriptionUrlInReply(QByteArrayView datagram, const QHostAddress& sender)
{
    // Splitting on '\n' alone leaves the '\r' of CRLF lines at their ends, and trimmed() removes
    // it below.
    const QList<QByteArray> lines = QByteArray(datagram.data(), datagram.size()).split('\n');
    const QByteArray status = lines.value(0).trimmed();
    // "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200" and "OK", so the second field is the status
    // code. Any other code, or a NOTIFY line, drops the datagram.
    if (!status.startsWith("HTTP/1.") || status.split(' ').value(1) != "200")
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are matched without regard to case or spaces before the colon. The value
        // starts after the first colon, so the colons inside the URL itself stay.
        if (colon < 0 || line.left(colon).trimmed().toLower() != "location")
            continue;
        const QUrl url(QString::fromLatin1(line.mid(colon + 1).trimmed()), QUrl::StrictMode);
        // The first LOCATION header decides. If it is not a valid http URL on the sender's
        // address, the whole reply is dropped and no later header is tried.
        if (!url.isValid() || url.scheme() != QLatin1String("http") || !sameHost(url, sender))
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

std::optional<ConnectionService> connectionServiceIn(QByteArrayView description,
                                                     const QUrl& descriptionUrl)
{
    QXmlStreamReader xml(description.toByteArray());
    // An absolute URLBase replaces the description's own address as the base for relative control
    // and event paths. An invalid or relative one is ignored.
    QUrl base = descriptionUrl;
    QString serviceType;
    QString controlUrl;
    QString eventUrl;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("URLBase")) {
                const QUrl stated(xml.readElementText().trimmed());
                if (stated.isValid() && !stated.isRelative())
                    base = stated;
            } else if (xml.name() == QLatin1String("service")) {
                // The fields are cleared at the start of each service, so an earlier service's
                // values never carry into the next one.
                serviceType.clear();
                controlUrl.clear();
                eventUrl.clear();
            } else if (xml.name() == QLatin1String("serviceType")) {
                serviceType = xml.readElementText().trimmed();
            } else if (xml.name() == QLatin1String("controlURL")) {
                controlUrl = xml.readElementText().trimmed();
            } else if (xml.name() == QLatin1String("eventSubURL")) {
                eventUrl = xml.readElementText().trimmed();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("service") &&
                   isConnectionService(serviceType) && !controlUrl.isEmpty()) {
            // The control address must lead back to the device that answered.
            const auto onTheDevice = [&](const QUrl& url) {
                // Only scheme and host are compared, so a control address on another port of the
                // same device is accepted.
                return url.scheme() == QLatin1String("http") && url.host() == descriptionUrl.host();
            };
            // resolved() keeps an absolute controlURL as it stands, so only the host check below
            // rejects one that points to another machine.
            const QUrl control = base.resolved(QUrl(controlUrl));
            // A service with no eventSubURL gets an empty URL here. onTheDevice rejects that
            // because it has no scheme, so the service comes back without events.
            const QUrl events = eventUrl.isEmpty() ? QUrl() : base.resolved(QUrl(eventUrl));
            // A connection service whose control address is off the device is passed over, and the
            // parsing goes on to look for a later one.
            if (onTheDevice(control))
                return ConnectionService{serviceType, control,
                                         onTheDevice(events) ? events : QUrl()};
        }
    }
    return std::nullopt;
}

QByteArray externalAddressAction(const QString& serviceType)
{
    // The value is quoted whole, for example
    // "\"urn:schemas-upnp-org:service:WANIPConnection:1#GetExternalIPAddress\"".
    return '"' + serviceType.toLatin1() + "#GetExternalIPAddress\"";
}

QByteArray externalAddressRequest(const QString& serviceType)
{
    return "<?xml version=\"1.0\"?>\r\n"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<s:Body><u:GetExternalIPAddress xmlns:u=\"" +
           serviceType.toLatin1() + "\"></u:GetExternalIPAddress></s:Body></s:Envelope>\r\n";
}

std::optional<QString> externalAddressIn(QByteArrayView answer)
{
    QXmlStreamReader xml(answer.toByteArray());
    while (!xml.atEnd()) {
        xml.readNext();
        // The element is matched by its local name, whatever namespace prefix the router gives it.
        if (xml.isStartElement() && xml.name() == QLatin1String("NewExternalIPAddress")) {
            const QString text = xml.readElementText();
            // readElementText fails on a child element or a broken document. Then no address is
            // taken, rather than the text read up to the error.
            if (xml.hasError())
                return std::nullopt;
            return text.trimmed();
        }
    }
    return std::nullopt;
}

std::optional<int> subscriptionSeconds(QByteArrayView timeoutHeader)
{
    const QByteArray text = timeoutHeader.toByteArray().trimmed();
    // The prefix test ignores case, so "SECOND-1800" counts too. mid(7) then reads the original
    // text after the seven characters of "second-".
    if (!text.toLower().startsWith("second-"))
        return std::nullopt;
    bool ok = false;
    const int seconds = text.mid(7).toInt(&ok);
    // "Second-infinite" fails toInt, and "Second-0" or a negative count is refused as well.
    if (!ok || seconds <= 0)
        return std::nullopt;
    return seconds;
}

std::optional<QString> externalAddressInEvent(QByteArrayView body)
{
    QXmlStreamReader xml(body.toByteArray());
    // ExternalIPAddress counts only inside a property element, and an element of that name
    // anywhere else is skipped.
    bool inProperty = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("property")) {
            inProperty = true;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("property")) {
            inProperty = false;
        } else if (inProperty && xml.isStartElement() &&
                   xml.name() == QLatin1String("ExternalIPAddress")) {
            const QString text = xml.readElementText();
            if (xml.hasError())
                return std::nullopt;
            return text.trimmed();
        }
    }
    return std::nullopt;
}

} // namespace upnp
