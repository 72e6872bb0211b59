#include "bindprocess.h"
#include "dnsupdatemethod.h"
#include "serverreview.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <optional>

namespace {

// The send a method works for, recording what the method tells it.
class RecordingSend : public PublishSend {
public:
    struct Outcome {
        bool published = false;
        QString state;
        bool showBox = false;
        bool retryable = false;
    };
    QStringList trace;
    std::optional<Outcome> outcome;

    void traceLine(const QString& line) override { trace << line; }
    void showState(const QString&) override {}
    void reviewPublished(const QString& published) override
    {
        outcome = Outcome{true, published, false, true};
    }
    void reviewFailed(const QString& state, bool showBox, bool retryable) override
    {
        outcome = Outcome{false, state, showBox, retryable};
    }
    void logInRefused() override
    {
        outcome = Outcome{false, QStringLiteral("refused"), true, true};
    }
    bool askYesNo(const QString&) override { return false; }
    void keepTrustedCertificate(const QString&) override {}
    void restartReview() override {}
    void runPeerStep(const std::function<void()>& step) override { step(); }

    qsizetype traceLinesContaining(const QString& text) const
    {
        return std::count_if(trace.begin(), trace.end(),
                             [&](const QString& l) { return l.contains(text); });
    }
};

ServerReview dnsReview(const QString& server, const QString& secret)
{
    ServerReview review = ServerReview::defaults();
    review.dropPublishMethod = 1;
    review.editDnsServer = server;
    review.editDnsName = QStringLiteral("www.home.test");
    review.editDnsZone = QStringLiteral("home.test");
    review.editDnsKeyName = QStringLiteral("rivo-key");
    review.editDnsSecret = secret;
    return review;
}

// One publish of `address` by the method, waited for.
RecordingSend::Outcome publish(ServerReview& review, const QString& address,
                               QStringList* trace = nullptr, int deadlineMs = 3000)
{
    RecordingSend send;
    DnsUpdateMethod method(send);
    method.exchange().setDeadline(deadlineMs);
    method.publish(PublishJob{0, QStringLiteral("名前"), address, &review, nullptr});
    if (!QTest::qWaitFor([&] { return send.outcome.has_value(); }, deadlineMs * 4 + 5000))
        return {false, QStringLiteral("no outcome"), false, false};
    if (trace)
        *trace = send.trace;
    return *send.outcome;
}

// A DNS server that answers every request wrongly in one way.
class HostileServer : public QObject {
public:
    enum class Mode {
        Silent,
        WrongId,
        Unsigned,
        Garbage,
        OtherSender,
        HugeDatagram,
        TruncatedThenHuge
    };

    explicit HostileServer(Mode mode) : m_mode(mode)
    {
        m_udp.bind(QHostAddress::LocalHost, 0);
        m_tcp.listen(QHostAddress::LocalHost, m_udp.localPort());
        m_other.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        connect(&m_udp, &QUdpSocket::readyRead, this, &HostileServer::answer);
        connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_tcp.nextPendingConnection();
            // Says 65535 bytes follow, and sends them.
            socket->write(QByteArray("\xff\xff", 2) + QByteArray(65535, 'x'));
        });
    }
    QString hostField() const { return QStringLiteral("127.0.0.1:%1").arg(m_udp.localPort()); }
    bool ready() const
    {
        return m_udp.state() == QAbstractSocket::BoundState && m_tcp.isListening();
    }

private:
    void answer()
    {
        while (m_udp.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_udp.receiveDatagram();
            QByteArray header = request.data().left(12);
            header[2] = char(quint8(header[2]) | 0x80); // an answer
            header.replace(4, 8, QByteArray(8, '\0'));  // no records
            QByteArray answer = header;
            switch (m_mode) {
            case Mode::Silent:
                continue;
            case Mode::WrongId:
                answer[1] = char(answer[1] ^ 0x5a);
                break;
            case Mode::Unsigned:
                break;
            case Mode::Garbage:
                answer = header.left(2) + QByteArray("\x81\x80\xff\xff\xff\xff garbage", 16);
                break;
            case Mode::OtherSender:
                m_other.writeDatagram(answer, request.senderAddress(), request.senderPort());
                continue;
            case Mode::HugeDatagram:
                answer += QByteArray(60000, 'x');
                break;
            case Mode::TruncatedThenHuge:
                answer[2] = char(quint8(answer[2]) | 0x02);
                break;
            }
            m_udp.writeDatagram(answer, request.senderAddress(), request.senderPort());
        }
    }

    Mode m_mode;
    QUdpSocket m_udp;
    QUdpSocket m_other;
    QTcpServer m_tcp;
};

} // namespace

Q_DECLARE_METATYPE(HostileServer::Mode)

class TestDnsUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void publishesTheAddress_data();
    void publishesTheAddress();
    void replacesTheRecord();
    void refusals_data();
    void refusals();
    void clockOffIsNamed();
    void settingsRefusedBeforeSending_data();
    void settingsRefusedBeforeSending();
    void serverDownThenUp();
    void hostileServer_data();
    void hostileServer();

private:
    BindProcess m_bind;
};

void TestDnsUpdate::initTestCase()
{
    if (const QString reason = BindProcess::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QVERIFY2(m_bind.start(), qPrintable(m_bind.errorString()));
}

void TestDnsUpdate::publishesTheAddress_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("algorithm");

    QTest::newRow("IPv4, zone given") << "v4.home.test"
                                      << "home.test"
                                      << "192.0.2.10"
                                      << "A"
                                      << "hmac-sha256";
    QTest::newRow("IPv6, zone given") << "v6.home.test"
                                      << "home.test"
                                      << "2001:db8::10"
                                      << "AAAA"
                                      << "hmac-sha256";
    QTest::newRow("zone found by SOA, name pasted with a trailing dot") << "found.home.test."
                                                                        << ""
                                                                        << "192.0.2.11"
                                                                        << "A"
                                                                        << "hmac-sha256";
    QTest::newRow("new name below a name that does not exist") << "a.b.home.test"
                                                               << ""
                                                               << "192.0.2.12"
                                                               << "A"
                                                               << "HMAC-SHA256";
}

void TestDnsUpdate::publishesTheAddress()
{
    QFETCH(QString, name);
    QFETCH(QString, zone);
    QFETCH(QString, address);
    QFETCH(QString, type);
    QFETCH(QString, algorithm);
    ServerReview review = dnsReview(m_bind.hostField(), m_bind.keySecret());
    review.editDnsName = name;
    review.editDnsZone = zone;
    review.editDnsAlgorithm = algorithm;

    QStringList trace;
    const auto outcome = publish(review, address, &trace);
    QVERIFY2(outcome.published, qPrintable(outcome.state + "\n" + trace.join('\n')));
    QCOMPARE(outcome.state, name.trimmed() + " → " + address);
    QCOMPARE(m_bind.dig(name, type), QStringList{address});
    QVERIFY(!trace.join('\n').contains(m_bind.keySecret()));
}

void TestDnsUpdate::replacesTheRecord()
{
    ServerReview review = dnsReview(m_bind.hostField(), m_bind.keySecret());
    QVERIFY(publish(review, QStringLiteral("192.0.2.20")).published);
    QVERIFY(publish(review, QStringLiteral("192.0.2.21")).published);
    QCOMPARE(m_bind.dig(review.editDnsName, QStringLiteral("A")),
             QStringList{QStringLiteral("192.0.2.21")});
    review.editDnsTtl = 120;
    QVERIFY(publish(review, QStringLiteral("192.0.2.22")).published);
}

void TestDnsUpdate::refusals_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<bool>("wrongSecret");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("reason");

    QTest::newRow("wrong secret") << "rivo-key" << true << "x.home.test"
                                  << "home.test"
                                  << "BADSIG";
    QTest::newRow("wrong key name") << "no-such-key" << false << "x.home.test"
                                    << "home.test"
                                    << "BADKEY";
    QTest::newRow("zone the key may not update") << "rivo-key" << false << "x.locked.test"
                                                 << "locked.test"
                                                 << "REFUSED";
    QTest::newRow("name outside the zone") << "rivo-key" << false << "x.locked.test"
                                           << "home.test"
                                           << "NOTZONE";
}

// What only the user can mend is told at once and not tried again by itself.
void TestDnsUpdate::refusals()
{
    QFETCH(QString, keyName);
    QFETCH(bool, wrongSecret);
    QFETCH(QString, name);
    QFETCH(QString, zone);
    QFETCH(QString, reason);
    ServerReview review = dnsReview(m_bind.hostField(), m_bind.keySecret());
    review.editDnsKeyName = keyName;
    review.editDnsName = name;
    review.editDnsZone = zone;
    if (wrongSecret)
        review.editDnsSecret = QStringLiteral("d3Jvbmcgc2VjcmV0IG9mIDMyIGJ5dGVzIGxvbmcgISE=");

    QStringList trace;
    const auto outcome = publish(review, QStringLiteral("192.0.2.30"), &trace);
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(reason), qPrintable(outcome.state + "\n" + trace.join('\n')));
    QVERIFY(outcome.showBox);
    QVERIFY(!outcome.retryable);
    QCOMPARE(m_bind.dig(name, QStringLiteral("A")), QStringList());
}

// Run by its own test with this process's clock put ten minutes back
// (libfaketime): named does not run under libfaketime.
void TestDnsUpdate::clockOffIsNamed()
{
    if (qEnvironmentVariable("FAKETIME") != QStringLiteral("-10m"))
        QSKIP("runs as test_publish_dnsupdate_clock, with the clock ten minutes back");
    ServerReview review = dnsReview(m_bind.hostField(), m_bind.keySecret());
    review.editDnsName = QStringLiteral("clock.home.test");

    QStringList trace;
    const auto outcome = publish(review, QStringLiteral("192.0.2.40"), &trace);
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(QStringLiteral("BADTIME")),
             qPrintable(outcome.state + "\n" + trace.join('\n')));
    // Ten minutes, give or take the seconds the exchange took.
    const auto seconds = QRegularExpression(QStringLiteral("(\\d+) 秒進んでいます"))
                             .match(outcome.state)
                             .captured(1)
                             .toInt();
    QVERIFY2(seconds >= 595 && seconds <= 605, qPrintable(outcome.state));
    QVERIFY(outcome.showBox);
    QVERIFY(!outcome.retryable);
    QCOMPARE(m_bind.dig(review.editDnsName, QStringLiteral("A")), QStringList());
}

void TestDnsUpdate::settingsRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");

    QTest::newRow("hmac-md5") << "algorithm"
                              << "hmac-md5"
                              << "hmac-md5 は使えません";
    QTest::newRow("unknown algorithm") << "algorithm"
                                       << "hmac-sha3"
                                       << "hmac-sha3";
    QTest::newRow("secret not base64") << "secret"
                                       << "not base64!"
                                       << "base64";
    QTest::newRow("no secret") << "secret"
                               << ""
                               << "base64";
    QTest::newRow("name with a space") << "name"
                                       << "www home.test"
                                       << "DNS の名前";
    QTest::newRow("name with a line break") << "name"
                                            << "www.home.test\nx"
                                            << "DNS の名前";
    QTest::newRow("no server") << "server"
                               << ""
                               << "DNSサーバー";
    QTest::newRow("server port out of range") << "server"
                                              << "127.0.0.1:70000"
                                              << "DNSサーバー";
}

void TestDnsUpdate::settingsRefusedBeforeSending()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    ServerReview review = dnsReview(m_bind.hostField(), m_bind.keySecret());
    if (field == "algorithm")
        review.editDnsAlgorithm = value;
    else if (field == "secret")
        review.editDnsSecret = value;
    else if (field == "name")
        review.editDnsName = value;
    else
        review.editDnsServer = value;

    QStringList trace;
    const auto outcome = publish(review, QStringLiteral("192.0.2.50"), &trace);
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(reason), qPrintable(outcome.state));
    QVERIFY(!outcome.retryable);
    QCOMPARE(trace.filter(QRegularExpression(QStringLiteral("^> "))), QStringList());
}

// No answer is a failure the retry schedule mends once the server is back.
void TestDnsUpdate::serverDownThenUp()
{
    ServerReview review = dnsReview(m_bind.hostField(), m_bind.keySecret());
    review.editDnsName = QStringLiteral("retry.home.test");
    m_bind.stop();
    const auto down = publish(review, QStringLiteral("192.0.2.60"), nullptr, 500);
    QVERIFY(!down.published);
    QVERIFY(down.retryable);
    QVERIFY2(m_bind.start(), qPrintable(m_bind.errorString()));
    QVERIFY(publish(review, QStringLiteral("192.0.2.60")).published);
    QCOMPARE(m_bind.dig(review.editDnsName, QStringLiteral("A")),
             QStringList{QStringLiteral("192.0.2.60")});
}

void TestDnsUpdate::hostileServer_data()
{
    QTest::addColumn<HostileServer::Mode>("mode");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("note"); // the trace line told once, if any

    using M = HostileServer::Mode;
    QTest::newRow("no answer") << M::Silent << "応答しません"
                               << "";
    QTest::newRow("wrong ID") << M::WrongId << "応答しません"
                              << "ID の違う答えを捨てました";
    QTest::newRow("unsigned") << M::Unsigned << "署名がありません"
                              << "";
    QTest::newRow("garbage") << M::Garbage << "正しくありません"
                             << "";
    QTest::newRow("another address") << M::OtherSender << "応答しません"
                                     << "127.0.0.2 ポート";
    QTest::newRow("64 KB datagram") << M::HugeDatagram << "応答しません"
                                    << "長すぎる答えを捨てました";
    QTest::newRow("truncated, then 64 KB over TCP") << M::TruncatedThenHuge << "長すぎます"
                                                    << "TCP で送り直します";
}

void TestDnsUpdate::hostileServer()
{
    QFETCH(HostileServer::Mode, mode);
    QFETCH(QString, reason);
    QFETCH(QString, note);
    HostileServer server(mode);
    QVERIFY(server.ready());
    ServerReview review = dnsReview(server.hostField(), m_bind.keySecret());

    QStringList trace;
    // Several requests' worth of hostile datagrams would be told once each.
    const auto outcome = publish(review, QStringLiteral("192.0.2.70"), &trace, 800);
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(reason), qPrintable(outcome.state + "\n" + trace.join('\n')));
    QVERIFY(outcome.retryable);
    if (!note.isEmpty())
        QCOMPARE(trace.filter(note).size(), 1);
}

QTEST_GUILESS_MAIN(TestDnsUpdate)
#include "tst_dnsupdate.moc"
