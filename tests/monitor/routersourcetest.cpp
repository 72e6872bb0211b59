// The router source against a UPnP gateway stand-in on 127.0.0.1: the
// messages it reads, what it takes from a gateway that behaves and what it
// refuses from one that does not, and how it keeps and loses the service.

#include "routeraddresssource.h"
#include "routerevents.h"
#include "scriptpeer.h"
#include "upnpmessages.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Looked for inside whyNoAddress, to tell a question still under way apart from one that has ended
// in failure.
const QString ASKING = QStringLiteral("問い合わせています");
// The service type that the expected POST lines and most of the built descriptions use.
const QString SERVICE = QStringLiteral("urn:schemas-upnp-org:service:WANIPConnection:1");

// Builds a device description. When base is given it goes into URLBase, so relative control paths
// resolve against it instead of against the description's own URL.
QByteArray description(const QByteArray& services, const QByteArray& base = {})
{
    return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">" +
           (base.isEmpty() ? QByteArray() : "<URLBase>" + base + "</URLBase>") +
           "<device><serviceList>" + services + "</serviceList></device></root>";
}

QByteArray service(const QByteArray& type, const QByteArray& control)
{
    return "<service><serviceType>" + type + "</serviceType><controlURL>" + control +
           "</controlURL></service>";
}

constexpr auto ROUND = 400ms; // the shortest time between two questions to the router

// Points the search at the script peer's first port on localhost instead of the usual search
// address. Waits are kept at 1 s so that failing rows end quickly, and ROUND limits how often the
// source may ask.
RouterAddressSource::Options optionsFor(const ScriptPeer& gateway)
{
    RouterAddressSource::Options options;
    options.searchAddress = QHostAddress::LocalHost;
    options.searchPort = gateway.ports().value(0);
    options.searchWait = 1s;
    options.requestTimeout = 1s;
    options.minimumInterval = ROUND;
    return options;
}

// Asks the source once, waits for its answer and reads it before the source
// would ask again.
std::optional<QString> askedOnce(RouterAddressSource& source)
{
    // Waiting ROUND plus 50 ms first lets the minimum interval since the previous question pass,
    // so the call below can start a new question.
    QTest::qWait(ROUND.count() + 50);
    QSignalSpy changed(&source, &AddressSource::changed);
    source.currentAddress();
    // Done once the address has changed, or once whyNoAddress holds a reason other than the asking
    // one, which means a failure. Either must happen within 5 s.
    const bool answered = QTest::qWaitFor(
        [&] {
            const QString why = source.whyNoAddress();
            return changed.count() > 0 || (!why.isEmpty() && !why.contains(ASKING));
        },
        5000);
    if (!answered)
        return QStringLiteral("(no answer)");
    // After a failure this is whatever currentAddress then gives, which the rows compare as absent
    // or empty.
    return source.currentAddress();
}

// Tells the gateway stand-in to move to its next address or to forget its
// subscriptions.
void tellGateway(const ScriptPeer& gateway, const QByteArray& command)
{
    QUdpSocket socket;
    // Commands go as datagrams to the same first port that the search uses.
    socket.writeDatagram(command, QHostAddress::LocalHost, gateway.ports().value(0));
}

int countOf(const QStringList& lines, const QString& prefix)
{
    // Counts the lines of the peer's request log that start with the prefix, for example "POST" or
    // "SUBSCRIBE new".
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(prefix); }));
}

// A NOTIFY as a router sends it, carrying ExternalIPAddress.
// `padding` white space after the property set makes it as large as wanted.
QByteArray notifyRequest(const QUrl& callback, const QByteArray& sid, const QByteArray& address,
                         qsizetype padding)
{
    // Content-Length is taken from the body including the padding, so a large padding gives a
    // well-formed but huge request: padding of 10 MiB gives a body of 10 MiB plus the XML.
    const QByteArray body = "<?xml version=\"1.0\"?><e:propertyset "
                            "xmlns:e=\"urn:schemas-upnp-org:event-1-0\"><e:property>"
                            "<ExternalIPAddress>" +
                            address + "</ExternalIPAddress></e:property></e:propertyset>" +
                            QByteArray(padding, ' ');
    // The request line and HOST come from the callback URL the source subscribed with, so the
    // request reaches its listener at the right path.
    return "NOTIFY " + callback.path().toLatin1() +
           " HTTP/1.1\r\nHOST: " + callback.authority().toLatin1() +
           "\r\nNT: upnp:event\r\nNTS: upnp:propchange\r\nSID: " + sid +
           "\r\nSEQ: 1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A connection to the listener from `from`, as another machine on the LAN
// would make it (every 127/8 address is this machine's).
std::unique_ptr<QTcpSocket> connectFrom(const QString& from, const QUrl& to)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(from));
    socket->connectToHost(QHostAddress(to.host()), static_cast<quint16>(to.port()));
    return socket;
}

} // namespace

class RouterSourceTest : public QObject {
    Q_OBJECT

private slots:
    void searchReply_data();
    void searchReply();
    void connectionService_data();
    void connectionService();
    void externalAddressIn_data();
    void externalAddressIn();
    void answerOfTheGateway_data();
    void answerOfTheGateway();
    void keepsTheServiceUntilItFails();
    void eventMessages_data();
    void eventMessages();
    void eventsAskAtOnce();
    void eventDuringAQuestionAsksAgain();
    void subscriptionIsRenewedAndMadeAnew();
    void withoutEventsTheCheckAsks_data();
    void withoutEventsTheCheckAsks();
    void listenerRefusesOrBounds_data();
    void listenerRefusesOrBounds();
    void manyConnectionsLeaveTheListenerUsable();
};

void RouterSourceTest::searchReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("url"); // empty: refused

    const QByteArray head = "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n";
    QTest::newRow("router") << head + "LOCATION: http://192.168.1.1:5000/rootDesc.xml\r\n\r\n"
                            << "192.168.1.1"
                            << "http://192.168.1.1:5000/rootDesc.xml";
    // Header names are matched without regard to case, and line ends of LF alone are accepted.
    QTest::newRow("header in lower case, LF only")
        << QByteArray("HTTP/1.1 200 OK\nlocation:http://192.168.1.1/d.xml\n\n") << "192.168.1.1"
        << "http://192.168.1.1/d.xml";
    // The description URL must be http and must lie on the host that sent the reply. Another
    // address, a host name, a file URL, a missing LOCATION, a request instead of a response and a
    // non-200 status all give no URL.
    QTest::newRow("location on another host")
        << head + "LOCATION: http://203.0.113.9/rootDesc.xml\r\n\r\n"
        << "192.168.1.1"
        << "";
    QTest::newRow("location by name") << head + "LOCATION: http://router.lan/d.xml\r\n\r\n"
                                      << "192.168.1.1"
                                      << "";
    QTest::newRow("not http") << head + "LOCATION: file:///etc/passwd\r\n\r\n"
                              << "192.168.1.1"
                              << "";
    QTest::newRow("no location") << head + "\r\n"
                                 << "192.168.1.1"
                                 << "";
    QTest::newRow("not a reply")
        << QByteArray("NOTIFY * HTTP/1.1\r\nLOCATION: http://192.168.1.1/d.xml\r\n\r\n")
        << "192.168.1.1"
        << "";
    QTest::newRow("error status")
        << QByteArray("HTTP/1.1 404 Not Found\r\nLOCATION: http://192.168.1.1/d.xml\r\n\r\n")
        << "192.168.1.1"
        << "";
}

void RouterSourceTest::searchReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, sender);
    QFETCH(QString, url);

    // The sender is the address the reply came from, which LOCATION's host is checked against.
    const std::optional<QUrl> found = upnp::descriptionUrlInReply(reply, QHostAddress(sender));
    // A refused reply compares as the empty string of a default QUrl.
    QCOMPARE(found.value_or(QUrl()).toString(), url);
}

void RouterSourceTest::connectionService_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("control"); // empty: none

    const QByteArray ip = SERVICE.toLatin1();
    const QByteArray ppp = "urn:schemas-upnp-org:service:WANPPPConnection:1";
    const QByteArray other = "urn:schemas-upnp-org:service:Layer3Forwarding:1";
    QTest::newRow("relative control address")
        << description(service(other, "/l3f") + service(ip, "/ctl/IPConn")) << SERVICE
        << "http://192.168.1.1:5000/ctl/IPConn";
    QTest::newRow("PPP connection, version 2 style base")
        << description(service(ppp, "ctl/PPP"), "http://192.168.1.1:49000/") << QString(ppp)
        << "http://192.168.1.1:49000/ctl/PPP";
    QTest::newRow("absolute on the same host")
        << description(service(ip, "http://192.168.1.1:6000/c")) << SERVICE
        << "http://192.168.1.1:6000/c";
    QTest::newRow("control on another host")
        << description(service(ip, "http://203.0.113.9/c")) << ""
        << "";
    QTest::newRow("base on another host")
        << description(service(ip, "/c"), "http://203.0.113.9/") << ""
        << "";
    QTest::newRow("no connection service") << description(service(other, "/l3f")) << ""
                                           << "";
    QTest::newRow("service without control address") << description(service(ip, "")) << ""
                                                     << "";
    QTest::newRow("not XML") << QByteArray("<html><p>busy</html") << ""
                             << "";
}

void RouterSourceTest::connectionService()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, type);
    QFETCH(QString, control);

    const auto found =
        upnp::connectionServiceIn(description, QUrl("http://192.168.1.1:5000/rootDesc.xml"));
    QCOMPARE(found.has_value(), !control.isEmpty());
    if (found) {
        QCOMPARE(found->serviceType, type);
        QCOMPARE(found->controlUrl.toString(), control);
    }
}

void RouterSourceTest::externalAddressIn_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("address"); // null: none

    // White space around the address is trimmed.
    QTest::newRow("answer")
        << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                      "<u:GetExternalIPAddressResponse xmlns:u=\"x\"><NewExternalIPAddress> "
                      "198.51.100.23 </NewExternalIPAddress></u:GetExternalIPAddressResponse>"
                      "</s:Body></s:Envelope>")
        << "198.51.100.23";
    // An empty element gives an empty string, which the test tells apart from the null, no-value
    // result of the fault row.
    QTest::newRow("empty") << QByteArray("<r><NewExternalIPAddress/></r>") << "";
    QTest::newRow("fault")
        << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<s:Body><s:Fault><faultstring>UPnPError</faultstring></s:Fault>"
                      "</s:Body></s:Envelope>")
        << QString();
    // Child elements inside the address element are refused, not flattened into text.
    QTest::newRow("nested markup") << QByteArray("<r><NewExternalIPAddress><b>1.2.3.4</b>"
                                                 "</NewExternalIPAddress></r>")
                                   << QString();
    // The nested entities would expand to 3 × 10^5 characters (a is 10 characters, b 100, c 1000,
    // d 10^4, e 10^5, and e appears three times); the parser must give no address for it.
    QTest::newRow("entity bomb")
        << QByteArray("<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;"
                      "&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
                      "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;"
                      "&d;\">]><r><NewExternalIPAddress>&e;&e;&e;</NewExternalIPAddress></r>")
        << QString();
}

void RouterSourceTest::externalAddressIn()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, address);

    const std::optional<QString> found = upnp::externalAddressIn(answer);
    // The row's null or empty address decides whether a value is expected at all.
    QCOMPARE(found.has_value(), !address.isNull());
    if (found)
        QCOMPARE(*found, address);
}

void RouterSourceTest::answerOfTheGateway_data()
{
    QTest::addColumn<QStringList>("gateway");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("requests"); // what the gateway was asked, in order

    // Every question starts with these two searches, one for the device type and one for the
    // service type, as the peer logs them.
    const QStringList searches{"M-SEARCH urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                               "M-SEARCH urn:schemas-upnp-org:service:WANIPConnection:1"};
    // A full successful round: the two searches, the description fetch and one SOAP POST.
    const QStringList all = searches + QStringList{"GET /rootDesc.xml",
                                                   "POST \"" + SERVICE + "#GetExternalIPAddress\""};
    QTest::newRow("gateway") << QStringList{} << "198.51.100.23"
                             << "" << all;
    // Rows that fail during the search log only the searches. Rows that fail on the description
    // add its GET. Rows that fail at the action show the whole sequence.
    QTest::newRow("no answer to the search")
        << QStringList{"--silent"} << ""
        << "ルーターが見つかりません（1 秒待ちました）" << searches;
    QTest::newRow("search reply naming another host")
        << QStringList{"--location-host", "127.0.0.2"} << ""
        << "ルーターが見つかりません" << searches;
    QTest::newRow("control address on another host")
        << QStringList{"--control-url", "http://127.0.0.2:80/ctl"} << ""
        << "外部アドレスを教えるサービスがありません"
        << searches + QStringList{"GET /rootDesc.xml"};
    QTest::newRow("no WAN connection service") << QStringList{"--no-wan-service"} << ""
                                               << "外部アドレスを教えるサービスがありません"
                                               << searches + QStringList{"GET /rootDesc.xml"};
    // The reason names 131072 bytes, the size limit on the description.
    QTest::newRow("endless description")
        << QStringList{"--huge-description"} << ""
        << "長すぎます（131072 バイトまで）" << searches + QStringList{"GET /rootDesc.xml"};
    QTest::newRow("SOAP fault") << QStringList{"--soap-fault"} << ""
                                << "HTTP 500" << all;
    QTest::newRow("action never answered") << QStringList{"--hang-soap"} << ""
                                           << "1 秒以内に答えませんでした" << all;
    // An empty address from the router is reported as a problem rather than taken as the address.
    QTest::newRow("line to the provider down") << QStringList{"--address", ""} << ""
                                               << "インターネット側が未接続です" << all;
    QTest::newRow("no address in the answer") << QStringList{"--address", "198.51.100.300"} << ""
                                              << "使える IP アドレスではありません" << all;
    QTest::newRow("home network behind another router")
        << QStringList{"--address", "192.168.1.20"} << ""
        << "ルーターのインターネット側のアドレス 192.168.1.20 は家庭や会社の中だけのアドレス"
           "（プライベートアドレス）です。インターネットからは届かないため、公開しません"
        << all;
    QTest::newRow("private range 10/8") << QStringList{"--address", "10.1.2.3"} << ""
                                        << "10.1.2.3 は家庭や会社の中だけのアドレス" << all;
    QTest::newRow("carrier-grade NAT")
        << QStringList{"--address", "100.64.0.9"} << ""
        << "ルーターのインターネット側のアドレス 100.64.0.9 はプロバイダーの内側のアドレスです"
           "（キャリアグレード NAT）"
        << all;
    QTest::newRow("documentation range stands for the internet")
        << QStringList{"--address", "203.0.113.7"} << "203.0.113.7"
        << "" << all;
    // An answer that holds more than a bare valid address, even inside CDATA, is refused.
    QTest::newRow("markup in the answer")
        << QStringList{"--address", "<![CDATA[198.51.100.23 and more]]>"} << ""
        << "使える IP アドレスではありません" << all;
}

void RouterSourceTest::answerOfTheGateway()
{
    QFETCH(QStringList, gateway);
    QFETCH(QString, address);
    QFETCH(QString, problem);
    QFETCH(QStringList, requests);

    ScriptPeer peer;
    QVERIFY2(peer.start(QStringLiteral("upnpgateway.py"), gateway), qPrintable(peer.errorString()));
    RouterAddressSource source(optionsFor(peer));

    // Right after construction, whyNoAddress already reports that the source is asking.
    QVERIFY(source.whyNoAddress().contains(ASKING));
    QCOMPARE(askedOnce(source).value_or(QString()), address);
    if (!problem.isEmpty())
        QVERIFY2(source.whyNoAddress().contains(problem), qPrintable(source.whyNoAddress()));
    // The lists are joined by newlines so that a mismatch prints both whole sequences.
    QCOMPARE(peer.requests().join(u'\n'), requests.join(u'\n'));
}

void RouterSourceTest::keepsTheServiceUntilItFails()
{
    ScriptPeer first;
    QVERIFY(first.start(QStringLiteral("upnpgateway.py"),
                        {"--address", "198.51.100.23", "--address", "198.51.100.24"}));
    RouterAddressSource source(optionsFor(first));
    QSignalSpy changed(&source, &AddressSource::changed);
    // The first round logs four requests: two searches, the description GET and one POST.
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    QCOMPARE(first.requests().size(), 4);

    // The service found is asked directly: no new search, no description.
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.24"));
    // The second round adds a single POST, because the control URL found before is kept.
    QCOMPARE(first.requests().size(), 5);
    QVERIFY(first.requests().last().startsWith(QStringLiteral("POST")));
    QCOMPARE(changed.count(), 2);

    // The router restarts on another HTTP port: the kept service fails and the
    // router is searched for anew in the same round.
    const quint16 searchPort = first.ports().value(0);
    first.stop();
    ScriptPeer second;
    QVERIFY(
        second.start(QStringLiteral("upnpgateway.py"),
                     {"--udp-port", QString::number(searchPort), "--address", "198.51.100.25"}));
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.25"));
    // The new peer sees all four requests within the one askedOnce: after the kept service failed,
    // the search, the description and the action were repeated.
    QCOMPARE(second.requests().size(), 4);
    // changed fires once for each new address: .23, .24 and .25 make three.
    QCOMPARE(changed.count(), 3);
}

void RouterSourceTest::eventMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("found"); // "-": none

    const QByteArray set = "<e:propertyset xmlns:e=\"urn:schemas-upnp-org:event-1-0\">";
    // The event URL is resolved like the control URL: relative to the description's host, and
    // empty when it lies on another host or is missing.
    QTest::newRow("event address relative")
        << description("<service><serviceType>" + SERVICE.toLatin1() +
                       "</serviceType><controlURL>/ctl</controlURL><eventSubURL>/evt/IPConn"
                       "</eventSubURL></service>")
        << "http://192.168.1.1:5000/evt/IPConn";
    QTest::newRow("event address on another host")
        << description("<service><serviceType>" + SERVICE.toLatin1() +
                       "</serviceType><controlURL>/ctl</controlURL><eventSubURL>"
                       "http://203.0.113.9/evt</eventSubURL></service>")
        << "";
    QTest::newRow("no event address") << description(service(SERVICE.toLatin1(), "/ctl")) << "";
    // The address in an event is trimmed as well.
    QTest::newRow("event with the address")
        << set + "<e:property><ExternalIPAddress> 203.0.113.7 </ExternalIPAddress>"
                 "</e:property></e:propertyset>"
        << "203.0.113.7";
    // A property set without ExternalIPAddress, an address outside e:property and broken XML all
    // give nothing, shown as "-".
    QTest::newRow("event of other variables")
        << set + "<e:property><ConnectionStatus>Connected</ConnectionStatus></e:property>"
                 "</e:propertyset>"
        << "-";
    QTest::newRow("address outside a property")
        << set + "<ExternalIPAddress>203.0.113.7</ExternalIPAddress></e:propertyset>"
        << "-";
    QTest::newRow("broken XML") << set + "<e:property><ExternalIPAddress>203.0.113.7</e:property>"
                                << "-";
}

// The event address of a description, or the address an event carries.
void RouterSourceTest::eventMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, found);

    // Description rows are told apart by their root element.
    if (message.contains("<root")) {
        const auto service =
            upnp::connectionServiceIn(message, QUrl("http://192.168.1.1:5000/rootDesc.xml"));
        // Each description row has a usable control URL, so a service is expected even when its
        // event URL is empty.
        QVERIFY(service);
        QCOMPARE(service->eventUrl.toString(), found);
    } else {
        QCOMPARE(upnp::externalAddressInEvent(message).value_or(QStringLiteral("-")), found);
    }
    // Run for every row: subscriptionSeconds reads Second-N as N seconds and gives nothing for
    // infinite or a negative count.
    QCOMPARE(upnp::subscriptionSeconds("Second-1800"), std::optional(1800));
    QCOMPARE(upnp::subscriptionSeconds("infinite"), std::nullopt);
    QCOMPARE(upnp::subscriptionSeconds("Second--5"), std::nullopt);
}

void RouterSourceTest::eventsAskAtOnce()
{
    ScriptPeer gateway;
    QVERIFY(
        gateway.start(QStringLiteral("upnpgateway.py"),
                      {"--events", "--address", "198.51.100.23", "--address", "198.51.100.24"}));
    // A 1 h interval means only events can make the source ask again within the test.
    RouterAddressSource::Options options = optionsFor(gateway);
    // The periodic check cannot explain what follows.
    options.minimumInterval = 1h;
    RouterAddressSource source(options);
    QSignalSpy changed(&source, &AddressSource::changed);
    QSignalSpy noted(&source, &AddressSource::noted);
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    // The source reports changes at once only after it has subscribed, so the test polls for it.
    QTRY_VERIFY(source.reportsChangesAtOnce());
    QCOMPARE(source.events().callbackUrl().host(), QStringLiteral("127.0.0.1"));
    // Subscribing gives exactly one note.
    QTRY_COMPARE(noted.count(), 1);
    QVERIFY(noted.at(0).at(0).toString().contains(QStringLiteral("通知します")));
    // The initial event carries the address already known: nothing changes.
    QTRY_COMPARE(countOf(gateway.requests(), "NOTIFY 0"), 1);
    QTRY_COMPARE(countOf(gateway.requests(), "POST"), 2);
    QCOMPARE(changed.count(), 1);

    // NEXT moves the peer to its next address; the change shows within 2 s, far inside the 1 h
    // interval, so it came through the event.
    tellGateway(gateway, "NEXT");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 2000);
    QCOMPARE(source.currentAddress(), QStringLiteral("198.51.100.24"));
    // No further note comes with the change.
    QCOMPARE(noted.count(), 1);
}

void RouterSourceTest::eventDuringAQuestionAsksAgain()
{
    ScriptPeer gateway;
    // --soap-delay 0.5 holds each answer for half a second, so the event can arrive while a
    // question is still open.
    QVERIFY(gateway.start(QStringLiteral("upnpgateway.py"),
                          {"--events", "--soap-delay", "0.5", "--address", "198.51.100.23",
                           "--address", "198.51.100.24"}));
    RouterAddressSource::Options options = optionsFor(gateway);
    options.minimumInterval = 1h;
    RouterAddressSource source(options);
    QSignalSpy changed(&source, &AddressSource::changed);
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    // The initial event has the router asked again; the address moves while
    // that question is under way, so its answer is already out of date.
    QTRY_COMPARE(countOf(gateway.requests(), "ANSWERING"), 2);
    tellGateway(gateway, "NEXT");
    // The answer already on its way has the old address, so the source must ask yet again after
    // the event; reaching .24 shows that it did.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 3000);
    QCOMPARE(source.currentAddress(), QStringLiteral("198.51.100.24"));
}

void RouterSourceTest::subscriptionIsRenewedAndMadeAnew()
{
    ScriptPeer gateway;
    // --event-timeout 2 makes the peer grant subscriptions for 2 seconds.
    QVERIFY(gateway.start(QStringLiteral("upnpgateway.py"),
                          {"--events", "--event-timeout", "2", "--address", "198.51.100.23",
                           "--address", "198.51.100.24"}));
    RouterAddressSource::Options options = optionsFor(gateway);
    options.minimumInterval = 1h;
    RouterAddressSource source(options);
    QSignalSpy changed(&source, &AddressSource::changed);
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    QTRY_COMPARE(countOf(gateway.requests(), "SUBSCRIBE new"), 1);
    // Granted for two seconds, renewed before they are over.
    QTRY_COMPARE_WITH_TIMEOUT(countOf(gateway.requests(), "SUBSCRIBE renew"), 1, 3000);

    // The router restarts and forgets the subscription: the next renewal is
    // refused and a new subscription is made, which events reach again.
    tellGateway(gateway, "RESTART");
    // RESTART makes the peer forget its subscriptions; the next renewal is refused, and a new
    // subscription must follow within 4 s.
    QTRY_COMPARE_WITH_TIMEOUT(countOf(gateway.requests(), "SUBSCRIBE new"), 2, 4000);
    // The test waits for the new subscription before NEXT, so the event has somewhere to go.
    QTRY_VERIFY(source.reportsChangesAtOnce());
    tellGateway(gateway, "NEXT");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 2000);
    QCOMPARE(source.currentAddress(), QStringLiteral("198.51.100.24"));
}

void RouterSourceTest::withoutEventsTheCheckAsks_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Both rows leave the source without events: one has no event URL, the other has its
    // subscription refused.
    QTest::newRow("no event address") << QStringList();
    QTest::newRow("subscription refused") << QStringList{"--events", "--refuse-subscribe"};
}

void RouterSourceTest::withoutEventsTheCheckAsks()
{
    QFETCH(QStringList, arguments);
    ScriptPeer gateway;
    QVERIFY(gateway.start(QStringLiteral("upnpgateway.py"),
                          arguments + QStringList{"--address", "198.51.100.23"}));
    // Default options keep the interval at ROUND, so the periodic check does the asking.
    RouterAddressSource source(optionsFor(gateway));
    QSignalSpy noted(&source, &AddressSource::noted);
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    QTRY_COMPARE(noted.count(), 1);
    // The single note names the periodic check instead of events.
    QVERIFY(noted.at(0).at(0).toString().contains(QStringLiteral("定期確認")));
    QVERIFY(!source.reportsChangesAtOnce());
    QVERIFY(!source.events().isSubscribed());
    // Told once, however often the check asks.
    QTest::qWait(ROUND.count() + 50);
    source.currentAddress();
    QTRY_COMPARE(countOf(gateway.requests(), "POST"), 2);
    QTest::qWait(100);
    QCOMPARE(noted.count(), 1);
}

void RouterSourceTest::listenerRefusesOrBounds_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("sid");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("dripMs"); // >0: the event a byte at a time

    // Every row except "another subscription" carries this SID, so each of those rows is refused
    // for its other value alone.
    const QByteArray sid = "uuid:gateway-subscription-1";
    QTest::newRow("another machine") << "127.0.0.2" << sid << QByteArray("203.0.113.9") << 0 << 0;
    QTest::newRow("another subscription")
        << "127.0.0.1" << QByteArray("uuid:forged") << QByteArray("203.0.113.9") << 0 << 0;
    // Malformed, loopback, private and carrier-grade NAT addresses are refused even when they come
    // from the right subscription.
    QTest::newRow("malformed address")
        << "127.0.0.1" << sid << QByteArray("203.0.113.999") << 0 << 0;
    QTest::newRow("loopback address") << "127.0.0.1" << sid << QByteArray("127.0.0.1") << 0 << 0;
    QTest::newRow("private address") << "127.0.0.1" << sid << QByteArray("192.168.1.20") << 0 << 0;
    QTest::newRow("carrier-grade NAT address")
        << "127.0.0.1" << sid << QByteArray("100.64.0.9") << 0 << 0;
    // A body of 10 MiB goes beyond what the listener accepts.
    QTest::newRow("10 MB body") << "127.0.0.1" << sid << QByteArray("203.0.113.9")
                                << 10 * 1024 * 1024 << 0;
    // At 300 ms a byte, the request would take minutes to send.
    QTest::newRow("slow drip") << "127.0.0.1" << sid << QByteArray("203.0.113.9") << 0 << 300;
}

// What reaches the listener but not from the router's subscription, or not
// within its bounds, never makes the router be asked.
void RouterSourceTest::listenerRefusesOrBounds()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, sid);
    QFETCH(QByteArray, address);
    QFETCH(int, padding);
    QFETCH(int, dripMs);

    ScriptPeer gateway;
    QVERIFY(gateway.start(QStringLiteral("upnpgateway.py"), {"--events"}));
    RouterAddressSource::Options options = optionsFor(gateway);
    options.minimumInterval = 1h;
    RouterAddressSource source(options);
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    QTRY_VERIFY(source.events().isSubscribed());
    // The initial event has the router asked once more; that question may be
    // told before or after the event itself.
    QTRY_COMPARE(countOf(gateway.requests(), "NOTIFY 0"), 1);
    QTRY_COMPARE(countOf(gateway.requests(), "POST"), 2);
    // The initial question plus the one after the initial event; no later POST may appear.
    const int asked = 2;

    const QByteArray request = notifyRequest(source.events().callbackUrl(), sid, address, padding);
    const auto socket = connectFrom(from, source.events().callbackUrl());
    QVERIFY(socket->waitForConnected(2000));
    QElapsedTimer sent;
    sent.start();
    // Dripping stops as soon as the listener has closed the connection.
    if (dripMs > 0) {
        for (qsizetype i = 0;
             i < request.size() && socket->state() == QAbstractSocket::ConnectedState; ++i) {
            socket->write(request.mid(i, 1));
            socket->flush();
            QTest::qWait(dripMs);
        }
    } else {
        socket->write(request);
    }
    // Every row ends with the listener closing the connection within 8 s.
    QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 8000);
    // A drip is cut off at the listener's deadline, long before it is done.
    if (dripMs > 0)
        QVERIFY(sent.elapsed() < request.size() * dripMs);
    // Leaves half a second for any question the message might have started.
    QTest::qWait(500);
    // No extra POST, and the address is unchanged.
    QCOMPARE(countOf(gateway.requests(), "POST"), asked);
    QCOMPARE(source.currentAddress(), QStringLiteral("198.51.100.23"));
}

void RouterSourceTest::manyConnectionsLeaveTheListenerUsable()
{
    ScriptPeer gateway;
    QVERIFY(
        gateway.start(QStringLiteral("upnpgateway.py"),
                      {"--events", "--address", "198.51.100.23", "--address", "198.51.100.24"}));
    RouterAddressSource::Options options = optionsFor(gateway);
    options.minimumInterval = 1h;
    RouterAddressSource source(options);
    QSignalSpy changed(&source, &AddressSource::changed);
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    QTRY_VERIFY(source.events().isSubscribed());
    const QUrl callback = source.events().callbackUrl();

    // 500 idle connections from elsewhere, each closed unread.
    std::vector<std::unique_ptr<QTcpSocket>> strangers;
    for (int i = 0; i < 500; ++i)
        strangers.push_back(connectFrom(QStringLiteral("127.0.0.2"), callback));
    // Waits until at least 100 of them have been closed by the listener.
    QTRY_VERIFY(std::count_if(strangers.begin(), strangers.end(), [](const auto& socket) {
                    return socket->state() == QAbstractSocket::UnconnectedState;
                }) >= 100);
    // The router's own event still gets through.
    tellGateway(gateway, "NEXT");
    // The event caused by NEXT still changes the address within 3 s while the other connections
    // are open.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 3000);
    QCOMPARE(source.currentAddress(), QStringLiteral("198.51.100.24"));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(RouterSourceTest)
#include "routersourcetest.moc"
