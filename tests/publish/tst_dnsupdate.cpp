/*
 * Tests the DNS update publish method against real DNS server processes and against a local UDP
 * and TCP server that answers wrongly on purpose. Each publish runs a fresh method with a
 * RecordingSend and waits on the event loop until the send records an outcome. The test then
 * checks the outcome's flags and trace and, for real servers, what dig finds. The servers are
 * started once in initTestCase and shared by every row. A row whose server cannot run is skipped
 * with its reason, and row lists come from serverRows, which is indexed like m_servers and
 * m_unstarted.
 */
#include "dnsserverprocess.h"
#include "dnsupdatemethod.h"
#include "recordingsend.h"
#include "serverreview.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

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

// A secret for the stand-ins, which never check it.
const QString ANY_SECRET = QStringLiteral("c3HfjuKjjL4eh5JuxuR3QE5lCGNqFYL9kRPtXEhabciuJNA=");

// Chooses between the start and the end message; only Send::End sets the job's last field to true.
enum class Send { Start, End };

// One publish of `address` by the method, waited for: the start message's
// or the end message's.
RecordingSend::Outcome publish(ServerReview& review, const QString& address,
                               QStringList* trace = nullptr, int deadlineMs = 3000,
                               Send kind = Send::Start)
{
    // Each call builds its own send and method, so outcomes and traces never mix between
    // publishes.
    RecordingSend send;
    DnsUpdateMethod method(send);
    // The deadline is set before publishing; serverDownThenUp and hostileServer pass 500 and 800
    // ms so that their failures come quickly.
    method.exchange().setDeadline(deadlineMs);
    method.publish(
        PublishJob{0, QStringLiteral("名前"), address, &review, nullptr, kind == Send::End});
    // The wait allows four deadlines plus five seconds, which is 17000 ms at the default 3000.
    // Without an outcome, the fixed "no outcome" result fails the caller's checks with a readable
    // state, and the trace is left untouched.
    if (!QTest::qWaitFor([&] { return send.outcome.has_value(); }, deadlineMs * 4 + 5000))
        return {false, QStringLiteral("no outcome"), false, false};
    if (trace)
        *trace = send.trace;
    return *send.outcome;
}

// A DNS server that answers every request wrongly in one way.
class HostileServer : public QObject {
public:
    // Each mode spoils the answer in one way; hostileServer_data pairs each mode with the words
    // the failure state must contain.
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
        // Nothing the client writes is ever read; the reply goes out as soon as the connection is
        // taken, which is where TruncatedThenHuge leads after its truncated UDP answer.
        connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_tcp.nextPendingConnection();
            // Says 65535 bytes follow, and sends them.
            socket->write(QByteArray("\xff\xff", 2) + QByteArray(65535, 'x'));
        });
    }
    QString hostField() const { return QStringLiteral("127.0.0.1:%1").arg(m_udp.localPort()); }
    // Both sockets must be up before a publish, so a bind or listen failure fails the test here
    // instead of as a timeout.
    bool ready() const
    {
        return m_udp.state() == QAbstractSocket::BoundState && m_tcp.isListening();
    }

private:
    // Every pending datagram is answered in the loop, since several may queue up between readyRead
    // signals.
    void answer()
    {
        while (m_udp.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_udp.receiveDatagram();
            // The answer starts as the request's first 12 bytes, its header, so the ID matches
            // unless a mode changes it.
            QByteArray header = request.data().left(12);
            header[2] = char(quint8(header[2]) | 0x80); // an answer
            header.replace(4, 8, QByteArray(8, '\0'));  // no records
            QByteArray answer = header;
            switch (m_mode) {
            // Silent and OtherSender skip the shared write at the end with continue; Silent sends
            // nothing at all.
            case Mode::Silent:
                continue;
            case Mode::WrongId:
                // XOR with 0x5a flips bits in the ID's second byte, so the ID never matches the
                // request's.
                answer[1] = char(answer[1] ^ 0x5a);
                break;
            // The bare header with no records carries no signature.
            case Mode::Unsigned:
                break;
            case Mode::Garbage:
                // Keeps the request's ID but follows it with flags and counts of 0xffff that the
                // few bytes after them cannot fill.
                answer = header.left(2) + QByteArray("\x81\x80\xff\xff\xff\xff garbage", 16);
                break;
            case Mode::OtherSender:
                m_other.writeDatagram(answer, request.senderAddress(), request.senderPort());
                continue;
            case Mode::HugeDatagram:
                // Adds 60000 bytes after the header, far more than any answer to an update needs.
                answer += QByteArray(60000, 'x');
                break;
            case Mode::TruncatedThenHuge:
                // Sets the TC bit (0x02 in byte 2), so the client takes the answer as cut short
                // and asks again over TCP, where the connection handler replies.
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

// Lets HostileServer::Mode be a column in QTest's data table.
Q_DECLARE_METATYPE(HostileServer::Mode)

class TestDnsUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void publishesTheAddress_data();
    void publishesTheAddress();
    void replacesTheRecord_data();
    void replacesTheRecord();
    void refusals_data();
    void refusals();
    void clockOffIsNamed();
    void settingsRefusedBeforeSending_data();
    void settingsRefusedBeforeSending();
    void clockOffIsNamed_data();
    void serverDownThenUp_data();
    void serverDownThenUp();
    void endMessage_data();
    void endMessage();
    void hostileServer_data();
    void hostileServer();

private:
    // The server of the current row, started; skips the row with the reason
    // when it cannot run here.
    DnsServerProcess* serverOfRow();
    // Every test that needs a real server runs against each kind: a row for
    // each, with the server's index and the start of the row's name.
    QList<std::pair<int, QString>> serverRows() const;

    // Holds every kind of DNS server the tests run against; an index into this vector is the value
    // of a row's server column.
    std::vector<std::unique_ptr<DnsServerProcess>> m_servers = everyDnsServer();
    QStringList m_unstarted; // by server: why it does not run, empty when it does
};

// Starts each available server once for the whole case and records one entry per server in the
// same order, so m_unstarted[i] belongs to m_servers[i]. An unavailable server keeps its own
// reason, and a failed start gets the server's name and error text.
void TestDnsUpdate::initTestCase()
{
    for (const auto& server : m_servers) {
        QString reason = server->unavailableReason();
        if (reason.isEmpty() && !server->start())
            reason = server->name() + QStringLiteral(" did not start: ") + server->errorString();
        m_unstarted << reason;
    }
}

// QFETCH reads the server column of the row now running; a nonempty reason means the server is not
// running, and nullptr is returned so that the macro skips the row.
DnsServerProcess* TestDnsUpdate::serverOfRow()
{
    QFETCH(int, server);
    if (!m_unstarted.value(server).isEmpty())
        return nullptr;
    return m_servers[size_t(server)].get();
}

// Pairs each index with its name and a colon, e.g. {0, "X: "} for a first server named X, so that
// row names read "X: IPv4, zone given".
QList<std::pair<int, QString>> TestDnsUpdate::serverRows() const
{
    QList<std::pair<int, QString>> rows;
    for (size_t i = 0; i < m_servers.size(); ++i)
        rows.append({int(i), m_servers[i]->name() + QStringLiteral(": ")});
    return rows;
}

// The row's server, or the row skipped with the reason it cannot run.
#define SERVER_OF_ROW(name)                                                                        \
    DnsServerProcess* const name = serverOfRow();                                                  \
    if (name == nullptr) {                                                                         \
        QFETCH(int, server);                                                                       \
        QSKIP(qPrintable(m_unstarted.value(server)));                                              \
    }

// Each server gets four rows: IPv4 and IPv6 with the zone given, then two with an empty zone for
// the method to find. Of those two, one name has a trailing dot and one sits below a name that
// does not exist; the last row also writes the algorithm in capitals.
void TestDnsUpdate::publishesTheAddress_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("algorithm");

    for (const auto& [server, on] : serverRows()) {
        QTest::newRow(qPrintable(on + "IPv4, zone given")) << server << "v4.home.test"
                                                           << "home.test"
                                                           << "192.0.2.10"
                                                           << "A"
                                                           << "hmac-sha256";
        QTest::newRow(qPrintable(on + "IPv6, zone given")) << server << "v6.home.test"
                                                           << "home.test"
                                                           << "2001:db8::10"
                                                           << "AAAA"
                                                           << "hmac-sha256";
        QTest::newRow(qPrintable(on + "zone found by SOA, name pasted with a trailing dot"))
            << server << "found.home.test."
            << ""
            << "192.0.2.11"
            << "A"
            << "hmac-sha256";
        QTest::newRow(qPrintable(on + "new name below a name that does not exist"))
            << server << "a.b.home.test"
            << ""
            << "192.0.2.12"
            << "A"
            << "HMAC-SHA256";
    }
}

void TestDnsUpdate::publishesTheAddress()
{
    QFETCH(QString, name);
    QFETCH(QString, zone);
    QFETCH(QString, address);
    QFETCH(QString, type);
    QFETCH(QString, algorithm);
    // SERVER_OF_ROW fetches the server column itself and skips the row when that server is down.
    SERVER_OF_ROW(dns);
    ServerReview review = dnsReview(dns->hostField(), dns->keySecret());
    // The row's name, zone and algorithm replace dnsReview's; an empty zone leaves the method to
    // find it.
    review.editDnsName = name;
    review.editDnsZone = zone;
    review.editDnsAlgorithm = algorithm;

    QStringList trace;
    const auto outcome = publish(review, address, &trace);
    QVERIFY2(outcome.published, qPrintable(outcome.state + "\n" + trace.join('\n')));
    QCOMPARE(outcome.state, name.trimmed() + " → " + address);
    // dig must return exactly the published address for the row's record type, A or AAAA.
    QCOMPARE(dns->dig(name, type), QStringList{address});
    // No trace line may contain the key's secret.
    QVERIFY(!trace.join('\n').contains(dns->keySecret()));
}

void TestDnsUpdate::replacesTheRecord_data()
{
    QTest::addColumn<int>("server");
    for (const auto& [server, on] : serverRows())
        QTest::newRow(qPrintable(on + "twice")) << server;
}

void TestDnsUpdate::replacesTheRecord()
{
    SERVER_OF_ROW(dns);
    ServerReview review = dnsReview(dns->hostField(), dns->keySecret());
    // The same name is published twice with different addresses. dig must then find only the
    // second, so the update replaces the A record instead of adding to it.
    QVERIFY(publish(review, QStringLiteral("192.0.2.20")).published);
    QVERIFY(publish(review, QStringLiteral("192.0.2.21")).published);
    QCOMPARE(dns->dig(review.editDnsName, QStringLiteral("A")),
             QStringList{QStringLiteral("192.0.2.21")});
    // A changed TTL must still publish over a record that already exists.
    review.editDnsTtl = 120;
    QVERIFY(publish(review, QStringLiteral("192.0.2.22")).published);
}

// Gives four refusals per server, each with the code the failure state must contain: a wrong
// secret, an unknown key name, a zone the key may not change, and a name outside the given zone.
void TestDnsUpdate::refusals_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<bool>("wrongSecret");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("reason");

    for (const auto& [server, on] : serverRows()) {
        // The server is matched by name, so the expected code holds whatever index it has in
        // m_servers.
        const bool knot = m_servers[size_t(server)]->name() == u"Knot";
        QTest::newRow(qPrintable(on + "wrong secret"))
            << server << "rivo-key" << true << "x.home.test"
            << "home.test"
            << "BADSIG";
        QTest::newRow(qPrintable(on + "wrong key name"))
            << server << "no-such-key" << false << "x.home.test"
            << "home.test"
            << "BADKEY";
        // Knot refuses a key its access list does not name as a key it does
        // not know, as RFC 8945 lets it.
        QTest::newRow(qPrintable(on + "zone the key may not update"))
            << server << "rivo-key" << false << "x.locked.test"
            << "locked.test" << (knot ? "BADKEY" : "REFUSED");
        // The name x.locked.test does not lie below the given zone home.test, so NOTZONE is
        // expected.
        QTest::newRow(qPrintable(on + "name outside the zone"))
            << server << "rivo-key" << false << "x.locked.test"
            << "home.test"
            << "NOTZONE";
    }
}

// What only the user can mend is told at once and not tried again by itself.
void TestDnsUpdate::refusals()
{
    QFETCH(QString, keyName);
    QFETCH(bool, wrongSecret);
    QFETCH(QString, name);
    QFETCH(QString, zone);
    QFETCH(QString, reason);
    SERVER_OF_ROW(dns);
    ServerReview review = dnsReview(dns->hostField(), dns->keySecret());
    review.editDnsKeyName = keyName;
    review.editDnsName = name;
    review.editDnsZone = zone;
    // The replacement is a secret other than the server's, so the request goes out and its
    // signature fails.
    if (wrongSecret)
        review.editDnsSecret = QStringLiteral("d3Fetkypw8NpnbP8DU8pHUSrLAT3qNTjQUtorfwuIWL=");

    QStringList trace;
    const auto outcome = publish(review, QStringLiteral("192.0.2.30"), &trace);
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(reason), qPrintable(outcome.state + "\n" + trace.join('\n')));
    // A refusal must show a box, must not be left to the retry schedule, and must leave no A
    // record behind for the name.
    QVERIFY(outcome.showBox);
    QVERIFY(!outcome.retryable);
    QCOMPARE(dns->dig(name, QStringLiteral("A")), QStringList());
}

// One row per server; the test body only runs when the process clock is shifted.
void TestDnsUpdate::clockOffIsNamed_data()
{
    QTest::addColumn<int>("server");
    for (const auto& [server, on] : serverRows())
        QTest::newRow(qPrintable(on + "ten minutes back")) << server;
}

// Run by its own test with this process's clock put ten minutes back
// (libfaketime): the servers run on the machine's clock (named does not run
// under libfaketime).
void TestDnsUpdate::clockOffIsNamed()
{
    // Skipped unless FAKETIME is exactly -10m, so an ordinary run does not fail on it.
    if (qEnvironmentVariable("FAKETIME") != QStringLiteral("-10m"))
        QSKIP("runs as test_publish_dnsupdate_clock, with the clock ten minutes back");
    SERVER_OF_ROW(dns);
    ServerReview review = dnsReview(dns->hostField(), dns->keySecret());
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
    // The state must give the offset in seconds before the text 秒進んでいます ("seconds ahead"): 600 for
    // ten minutes, with 595 to 605 allowed. A state without that text captures nothing, toInt
    // gives 0, and the check fails.
    QVERIFY2(seconds >= 595 && seconds <= 605, qPrintable(outcome.state));
    QVERIFY(outcome.showBox);
    QVERIFY(!outcome.retryable);
    // The BADTIME refusal must leave no record.
    QCOMPARE(dns->dig(review.editDnsName, QStringLiteral("A")), QStringList());
}

// Each row spoils one field and names the text the failure must contain. These settings must be
// refused before anything is sent, so no server runs for this test.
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
    // 70000 is above 65535, the largest port number.
    QTest::newRow("server port out of range") << "server"
                                              << "127.0.0.1:70000"
                                              << "DNSサーバー";
}

void TestDnsUpdate::settingsRefusedBeforeSending()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    // The server field only needs to pass the checks; the trace check below asserts that nothing
    // was sent to it.
    ServerReview review = dnsReview(QStringLiteral("127.0.0.1:53"), ANY_SECRET);
    // field names the review member that the row overwrites, and any other value means the server.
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
    // Bad settings are never retryable, since only the user can mend them.
    QVERIFY(!outcome.retryable);
    // Trace lines beginning with "> " must be absent; the test reads such lines as messages that
    // went out.
    QCOMPARE(trace.filter(QRegularExpression(QStringLiteral("^> "))), QStringList());
}

void TestDnsUpdate::serverDownThenUp_data()
{
    QTest::addColumn<int>("server");
    for (const auto& [server, on] : serverRows())
        QTest::newRow(qPrintable(on + "stopped, started")) << server;
}

// No answer is a failure the retry schedule mends once the server is back.
void TestDnsUpdate::serverDownThenUp()
{
    SERVER_OF_ROW(dns);
    ServerReview review = dnsReview(dns->hostField(), dns->keySecret());
    review.editDnsName = QStringLiteral("retry.home.test");
    // Stopping the shared server is undone below, so later tests still find it running.
    dns->stop();
    // A 500 ms deadline keeps the failed attempt short, and the lack of an answer must come out as
    // a retryable failure.
    const auto down = publish(review, QStringLiteral("192.0.2.60"), nullptr, 500);
    QVERIFY(!down.published);
    QVERIFY(down.retryable);
    QVERIFY2(dns->start(), qPrintable(dns->errorString()));
    // The retry is a fresh method with the default deadline; it must publish once the server runs
    // again.
    QVERIFY(publish(review, QStringLiteral("192.0.2.60")).published);
    QCOMPARE(dns->dig(review.editDnsName, QStringLiteral("A")),
             QStringList{QStringLiteral("192.0.2.60")});
}

// For each server, end record 0 leaves the name and 1 deletes it. Deletion is tried with the zone
// given, with the zone found by SOA, and with an empty address, as when the link is gone.
void TestDnsUpdate::endMessage_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("endRecord");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("address"); // of the end message's send
    for (const auto& [server, on] : serverRows()) {
        QTest::newRow(qPrintable(on + "left, by default")) << server << 0 << "home.test"
                                                           << "192.0.2.81";
        QTest::newRow(qPrintable(on + "deleted")) << server << 1 << "home.test"
                                                  << "192.0.2.81";
        QTest::newRow(qPrintable(on + "deleted, zone found by SOA")) << server << 1 << ""
                                                                     << "192.0.2.81";
        // The link may be gone by the time the end message goes out.
        QTest::newRow(qPrintable(on + "deleted, no address left")) << server << 1 << "home.test"
                                                                   << "";
    }
}

// The end message leaves the name as the last start message published it,
// or deletes its address records, IPv4 and IPv6 both, in one update.
void TestDnsUpdate::endMessage()
{
    QFETCH(int, endRecord);
    QFETCH(QString, zone);
    QFETCH(QString, address);
    SERVER_OF_ROW(dns);
    ServerReview review = dnsReview(dns->hostField(), dns->keySecret());
    // The name is built from the row's choice and the zone's length: endRecord 1 with home.test (9
    // characters) gives end19.home.test, and with an empty zone end10.home.test. The two rows that
    // both give end19 each publish their own records first.
    review.editDnsName = QStringLiteral("end%1%2.home.test").arg(endRecord).arg(zone.size());
    review.editDnsZone = zone;
    review.dropEndRecord = endRecord;
    // An A and an AAAA record are both published first, so the end message has two record types to
    // leave or delete.
    QVERIFY(publish(review, QStringLiteral("192.0.2.80")).published);
    QVERIFY(publish(review, QStringLiteral("2001:db8::80")).published);

    QStringList trace;
    // The end message carries the row's address, which may be empty.
    const auto outcome = publish(review, address, &trace, 3000, Send::End);
    QVERIFY2(outcome.published, qPrintable(outcome.state + "\n" + trace.join('\n')));
    if (endRecord == 0) {
        // Leaving the name sends nothing and says so exactly once (そのまま残します, "left as it is"), and
        // both records stay as published.
        QCOMPARE(trace.filter(QRegularExpression(QStringLiteral("^> "))), QStringList());
        QCOMPARE(trace.filter(QStringLiteral("そのまま残します")).size(), 1);
        QCOMPARE(dns->dig(review.editDnsName, QStringLiteral("A")),
                 QStringList{QStringLiteral("192.0.2.80")});
        QCOMPARE(dns->dig(review.editDnsName, QStringLiteral("AAAA")),
                 QStringList{QStringLiteral("2001:db8::80")});
    } else {
        // Deletion must remove the A and the AAAA records alike.
        QCOMPARE(dns->dig(review.editDnsName, QStringLiteral("A")), QStringList());
        QCOMPARE(dns->dig(review.editDnsName, QStringLiteral("AAAA")), QStringList());
    }
}

// Pairs each mode with the words the failure state must hold and, where one is given, a trace line
// that must appear exactly once.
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
    // A 60000-byte datagram is dropped as too long, so the exchange ends as if no answer had come.
    QTest::newRow("64 KB datagram") << M::HugeDatagram << "応答しません"
                                    << "長すぎる答えを捨てました";
    // Over TCP the 65535-byte reply is refused as too long, after a note that the request goes out
    // again over TCP.
    QTest::newRow("truncated, then 64 KB over TCP") << M::TruncatedThenHuge << "長すぎます"
                                                    << "TCP で送り直します";
}

void TestDnsUpdate::hostileServer()
{
    QFETCH(HostileServer::Mode, mode);
    QFETCH(QString, reason);
    QFETCH(QString, note);
    // The hostile server exists for this row only, and its ports are picked by the system.
    HostileServer server(mode);
    QVERIFY(server.ready());
    // This server never checks the secret; the method only needs one in order to sign.
    ServerReview review = dnsReview(server.hostField(), ANY_SECRET);

    QStringList trace;
    // Several requests' worth of hostile datagrams would be told once each.
    const auto outcome = publish(review, QStringLiteral("192.0.2.70"), &trace, 800);
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(reason), qPrintable(outcome.state + "\n" + trace.join('\n')));
    // Every hostile answer leaves the failure retryable, unlike the refusals above.
    QVERIFY(outcome.retryable);
    // An empty note means no particular trace line is required.
    if (!note.isEmpty())
        QCOMPARE(trace.filter(note).size(), 1);
}

// Runs without a GUI application; the moc output included below supplies the slot table.
QTEST_GUILESS_MAIN(TestDnsUpdate)
#include "tst_dnsupdate.moc"
