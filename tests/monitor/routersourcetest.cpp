// The router source against a UPnP gateway stand-in on 127.0.0.1: the
// messages it reads, what it takes from a gateway that behaves and what it
// refuses from one that does not, and how it keeps and loses the service.

#include "routeraddresssource.h"
#include "scriptpeer.h"
#include "upnpmessages.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString ASKING = QStringLiteral("問い合わせています");
const QString SERVICE = QStringLiteral("urn:schemas-upnp-org:service:WANIPConnection:1");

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
    QTest::qWait(ROUND.count() + 50);
    QSignalSpy changed(&source, &AddressSource::changed);
    source.currentAddress();
    const bool answered = QTest::qWaitFor(
        [&] {
            const QString why = source.whyNoAddress();
            return changed.count() > 0 || (!why.isEmpty() && !why.contains(ASKING));
        },
        5000);
    if (!answered)
        return QStringLiteral("(no answer)");
    return source.currentAddress();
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
    QTest::newRow("header in lower case, LF only")
        << QByteArray("HTTP/1.1 200 OK\nlocation:http://192.168.1.1/d.xml\n\n") << "192.168.1.1"
        << "http://192.168.1.1/d.xml";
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

    const std::optional<QUrl> found = upnp::descriptionUrlInReply(reply, QHostAddress(sender));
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

    QTest::newRow("answer")
        << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                      "<u:GetExternalIPAddressResponse xmlns:u=\"x\"><NewExternalIPAddress> "
                      "198.51.100.23 </NewExternalIPAddress></u:GetExternalIPAddressResponse>"
                      "</s:Body></s:Envelope>")
        << "198.51.100.23";
    QTest::newRow("empty") << QByteArray("<r><NewExternalIPAddress/></r>") << "";
    QTest::newRow("fault")
        << QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<s:Body><s:Fault><faultstring>UPnPError</faultstring></s:Fault>"
                      "</s:Body></s:Envelope>")
        << QString();
    QTest::newRow("nested markup") << QByteArray("<r><NewExternalIPAddress><b>1.2.3.4</b>"
                                                 "</NewExternalIPAddress></r>")
                                   << QString();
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

    const QStringList searches{"M-SEARCH urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                               "M-SEARCH urn:schemas-upnp-org:service:WANIPConnection:1"};
    const QStringList all = searches + QStringList{"GET /rootDesc.xml",
                                                   "POST \"" + SERVICE + "#GetExternalIPAddress\""};
    QTest::newRow("gateway") << QStringList{} << "198.51.100.23"
                             << "" << all;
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
    QTest::newRow("endless description")
        << QStringList{"--huge-description"} << ""
        << "長すぎます（131072 バイトまで）" << searches + QStringList{"GET /rootDesc.xml"};
    QTest::newRow("SOAP fault") << QStringList{"--soap-fault"} << ""
                                << "HTTP 500" << all;
    QTest::newRow("action never answered") << QStringList{"--hang-soap"} << ""
                                           << "1 秒以内に答えませんでした" << all;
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

    QVERIFY(source.whyNoAddress().contains(ASKING));
    QCOMPARE(askedOnce(source).value_or(QString()), address);
    if (!problem.isEmpty())
        QVERIFY2(source.whyNoAddress().contains(problem), qPrintable(source.whyNoAddress()));
    QCOMPARE(peer.requests().join(u'\n'), requests.join(u'\n'));
}

void RouterSourceTest::keepsTheServiceUntilItFails()
{
    ScriptPeer first;
    QVERIFY(first.start(QStringLiteral("upnpgateway.py"),
                        {"--address", "198.51.100.23", "--address", "198.51.100.24"}));
    RouterAddressSource source(optionsFor(first));
    QSignalSpy changed(&source, &AddressSource::changed);
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.23"));
    QCOMPARE(first.requests().size(), 4);

    // The service found is asked directly: no new search, no description.
    QCOMPARE(askedOnce(source), QStringLiteral("198.51.100.24"));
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
    QCOMPARE(second.requests().size(), 4);
    QCOMPARE(changed.count(), 3);
}

QTEST_GUILESS_MAIN(RouterSourceTest)
#include "routersourcetest.moc"
