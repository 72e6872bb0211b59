// The web service source against a real HTTPS service on 127.0.0.1 with
// certificates of its own making: which answers it takes, which certificates
// it refuses, how it bounds a hostile answer and how often it asks.

#include "addressanswer.h"
#include "connectionmonitor.h"
#include "fakes.h"
#include "instantcheck.h"
#include "scriptpeer.h"
#include "systemtruststore.h"
#include "webserviceaddresssource.h"

#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A reason holding this text means a request is still out. Its absence tells a test that the fetch
// has ended.
const QString ASKING = QStringLiteral("問い合わせています");

// Which authorities the source is handed besides the system store: the service's own, none, or one
// made by a second service in its own folder.
enum class Trust { TheServiceAuthority, NoOwnAuthority, AnotherAuthority };

} // namespace

// Needed so that Trust can be a QTest data column.
Q_DECLARE_METATYPE(Trust)

class WebServiceSourceTest : public QObject {
    Q_OBJECT

public:
    // The text comes from entering a mount namespace in main. Empty means authorityTheSystemTrusts
    // can run; otherwise that test is skipped with this text.
    explicit WebServiceSourceTest(QString mountNamespaceProblem)
        : m_mountNamespaceProblem(std::move(mountNamespaceProblem))
    {
    }

private slots:
    void initTestCase();
    void addressInAnswer_data();
    void addressInAnswer();
    void answerOfTheService_data();
    void answerOfTheService();
    void asksAtMostOncePerInterval();
    void noAddressIsToldWhenItHappens();
    void authorityTheSystemTrusts_data();
    void authorityTheSystemTrusts();
    void asksAgainAfterALocalChange();

private:
    // A service started with its certificates in a folder of `directory`.
    bool startService(ScriptPeer& service, const QString& folder, const QStringList& arguments);
    // Reads ca.pem from a service's folder. It is called only after startService, once the service
    // has made its certificates there.
    QList<QSslCertificate> authorityOf(const QString& folder) const;

    QString m_mountNamespaceProblem;
    // Holds every certificate folder, each named by its test or data row, and is removed with the
    // test object.
    QTemporaryDir m_directory;
};

void WebServiceSourceTest::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

bool WebServiceSourceTest::startService(ScriptPeer& service, const QString& folder,
                                        const QStringList& arguments)
{
    const QString path = m_directory.filePath(folder);
    // The folder must exist before the service writes its certificates into it. A name with spaces
    // goes to the script as one argument.
    QDir().mkpath(path);
    if (!service.start(QStringLiteral("webservice.py"),
                       QStringList{QStringLiteral("--certificates"), path} + arguments)) {
        qWarning() << service.errorString();
        // False lets the caller's QVERIFY fail the test, with the warning above giving the cause.
        return false;
    }
    return true;
}

QList<QSslCertificate> WebServiceSourceTest::authorityOf(const QString& folder) const
{
    // An empty list, for example when the file is missing, hands the source no extra authority.
    return QSslCertificate::fromPath(m_directory.filePath(folder + QStringLiteral("/ca.pem")));
}

void WebServiceSourceTest::addressInAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    // A refused answer gives an empty optional, and value_or(QHostAddress()) turns it into a null
    // address whose text is "". Accepted IPv6 comes back normalised: " \t2001:DB8:0:0::45 \r\n"
    // gives "2001:db8::45".
    QTest::addColumn<QString>("address"); // empty: refused

    QTest::newRow("IPv4 with a line break") << QByteArray("203.0.113.7\n") << "203.0.113.7";
    QTest::newRow("IPv6 with white space around")
        << QByteArray(" \t2001:DB8:0:0::45 \r\n") << "2001:db8::45";
    QTest::newRow("private IPv4, read as written") << QByteArray("192.168.1.20") << "192.168.1.20";
    QTest::newRow("IPv4 written as IPv6")
        << QByteArray("::ffff:203.0.113.7") << "::ffff:203.0.113.7";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("white space only") << QByteArray(" \r\n") << "";
    QTest::newRow("two addresses") << QByteArray("203.0.113.7 203.0.113.8") << "";
    QTest::newRow("in a page") << QByteArray("<html>203.0.113.7</html>") << "";
    QTest::newRow("with a label") << QByteArray("IP: 203.0.113.7") << "";
    QTest::newRow("trailing NUL") << QByteArray("203.0.113.7\0", 12) << "";
    QTest::newRow("part over 255") << QByteArray("203.0.113.256") << "";
    QTest::newRow("three parts") << QByteArray("1.2.3") << "";
    QTest::newRow("one number") << QByteArray("3405803783") << "";
    QTest::newRow("octal part") << QByteArray("010.1.1.1") << "";
    QTest::newRow("hex part") << QByteArray("0x7f.0.0.1") << "";
    QTest::newRow("IPv6 with a zone") << QByteArray("2001:db8::1%eth0") << "";
    QTest::newRow("IPv6 in brackets") << QByteArray("[2001:db8::1]") << "";
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe"
                                             "203.0.113.7")
                               << "";
}

void WebServiceSourceTest::addressInAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, address);

    // The leading :: reaches the free function rather than this slot of the same name.
    QCOMPARE(::addressInAnswer(answer).value_or(QHostAddress()).toString(), address);
}

void WebServiceSourceTest::answerOfTheService_data()
{
    QTest::addColumn<QStringList>("service");
    QTest::addColumn<Trust>("trust");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("problem");

    const QStringList plain{"--answer", "203.0.113.7\n"};
    QTest::newRow("trusted authority, IPv4") << plain << Trust::TheServiceAuthority << "203.0.113.7"
                                             << "";
    QTest::newRow("trusted authority, IPv6")
        << QStringList{"--answer", "2001:db8::45"} << Trust::TheServiceAuthority << "2001:db8::45"
        << "";
    // Only the system store is trusted here, and the service's self-made authority is not in it.
    QTest::newRow("authority the system does not know") << plain << Trust::NoOwnAuthority << ""
                                                        << "証明書を信頼できない";
    QTest::newRow("another authority") << plain << Trust::AnotherAuthority << ""
                                       << "証明書を信頼できない";
    QTest::newRow("certificate for another name")
        << QStringList{"--name", "localhost", "--answer", "203.0.113.7"}
        << Trust::TheServiceAuthority << ""
        << "証明書を信頼できない";
    QTest::newRow("page instead of an address")
        << QStringList{"--answer", "<html><body>203.0.113.7</body></html>"}
        << Trust::TheServiceAuthority << ""
        << "IP アドレスではありません";
    QTest::newRow("server error") << QStringList{"--status", "503", "--answer", "203.0.113.7"}
                                  << Trust::TheServiceAuthority << ""
                                  << "HTTP 503";
    // Flooding must be cut off at the answer length limit. Trickling must hit the 1 s timeout set
    // below.
    QTest::newRow("endless answer") << QStringList{"--flood"} << Trust::TheServiceAuthority << ""
                                    << "長すぎます（256 バイトまで）";
    QTest::newRow("answer one byte at a time")
        << QStringList{"--trickle"} << Trust::TheServiceAuthority << ""
        << "1 秒以内に答えません";
    QTest::newRow("home network address")
        << QStringList{"--answer", "192.168.0.7"} << Trust::TheServiceAuthority << ""
        << "答えたアドレス 192.168.0.7 は家庭や会社の中だけのアドレス（プライベートアドレス）です。"
           "インターネットからは届かないため、公開しません";
    QTest::newRow("carrier-grade NAT")
        << QStringList{"--answer", "100.64.0.9\n"} << Trust::TheServiceAuthority << ""
        << "100.64.0.9 はプロバイダーの内側のアドレスです（キャリアグレード NAT）";
    QTest::newRow("unique local IPv6")
        << QStringList{"--answer", "fd00::7"} << Trust::TheServiceAuthority << ""
        << "fd00::7 は家庭や会社の中だけの IPv6 アドレス（ユニークローカル）です";
    QTest::newRow("loopback") << QStringList{"--answer", "127.0.0.1"} << Trust::TheServiceAuthority
                              << ""
                              << "127.0.0.1 はこのコンピューター自身を指すアドレス";
}

void WebServiceSourceTest::answerOfTheService()
{
    QFETCH(QStringList, service);
    QFETCH(Trust, trust);
    QFETCH(QString, address);
    QFETCH(QString, problem);

    // Each row makes its own authorities, so that one trusted by another row
    // cannot vouch for this one.
    const QString folder = QString::fromLatin1(QTest::currentDataTag());
    ScriptPeer peer;
    QVERIFY(startService(peer, folder, service));
    WebServiceAddressSource::Options options;
    options.timeout = 1s;
    if (trust == Trust::TheServiceAuthority)
        options.extraAuthorities = authorityOf(folder);
    if (trust == Trust::AnotherAuthority) {
        // This second service is started only so that it makes its own authority. It ends at the
        // closing brace, once its ca.pem has been read.
        ScriptPeer another;
        QVERIFY(startService(another, folder + QStringLiteral(" other"), {}));
        options.extraAuthorities = authorityOf(folder + QStringLiteral(" other"));
    }
    WebServiceAddressSource source(
        QUrl(QStringLiteral("https://127.0.0.1:%1/ip").arg(peer.ports().value(0))), options);
    QSignalSpy changed(&source, &AddressSource::changed);

    // The first call only starts the fetch: there is no address yet and the reason says a request
    // is out.
    QCOMPARE(source.currentAddress(), std::nullopt);
    QVERIFY(source.whyNoAddress().contains(ASKING));
    // Waits up to 5 s for the fetch to end, seen either as a reason without the asking text or as
    // a change report.
    QTRY_VERIFY_WITH_TIMEOUT(!source.whyNoAddress().contains(ASKING) || changed.count() > 0, 5000);

    // Rows expecting no address hold "", which matches a nullopt through value_or.
    QCOMPARE(source.currentAddress().value_or(QString()), address);
    // A reason for no address is news as much as an address is.
    QCOMPARE(changed.count(), 1);
    if (!problem.isEmpty()) {
        QVERIFY2(source.whyNoAddress().contains(problem), qPrintable(source.whyNoAddress()));
        // The trace names the service's host, never its whole address, which
        // may carry a key of the user's.
        QVERIFY(source.whyNoAddress().contains(QStringLiteral("127.0.0.1")));
        QVERIFY(!source.whyNoAddress().contains(QStringLiteral("/ip")));
    }
}

void WebServiceSourceTest::asksAtMostOncePerInterval()
{
    ScriptPeer peer;
    // Three answers, which the test expects to be served to successive requests: two addresses and
    // then text that is not an address.
    QVERIFY(
        startService(peer, QStringLiteral("interval"),
                     {"--answer", "203.0.113.7", "--answer", "203.0.113.8", "--answer", "gone"}));
    WebServiceAddressSource::Options options;
    // The 1.5 s interval is longer than the ten checks 100 ms apart below, about 1 s in all, so
    // those checks must not ask again.
    options.minimumInterval = 1500ms;
    options.extraAuthorities = authorityOf(QStringLiteral("interval"));
    WebServiceAddressSource source(
        QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(peer.ports().value(0))), options);
    QSignalSpy changed(&source, &AddressSource::changed);

    QCOMPARE(source.currentAddress(), std::nullopt);
    QTRY_COMPARE(changed.count(), 1);
    // Checks in quick succession get the answer learnt, without asking again.
    for (int check = 0; check < 10; ++check) {
        QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.7"));
        QTest::qWait(100);
    }
    QCOMPARE(peer.requests().size(), 1);

    // Once the interval is over, a check still gets the old answer at once and
    // the new one comes with a change report.
    QTest::qWait(600);
    QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.7"));
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.8"));
    QCOMPARE(peer.requests().size(), 2);

    // An answer that is no address takes the address away.
    QTest::qWait(1600);
    // Only starts the third request, since the interval has passed again. The returned value is
    // not needed.
    source.currentAddress();
    QTRY_COMPARE(changed.count(), 3);
    QCOMPARE(source.currentAddress(), std::nullopt);
    QVERIFY(source.whyNoAddress().contains(QStringLiteral("IP アドレスではありません")));
}

// The copy as it runs: a service that does not answer in time is told in the
// trace and the status when the fetch gives up, not at the next periodic
// check (which here never comes).
void WebServiceSourceTest::noAddressIsToldWhenItHappens()
{
    ScriptPeer peer;
    QVERIFY(startService(peer, QStringLiteral("slow"), {"--trickle"}));
    WebServiceAddressSource::Options options;
    options.timeout = 1s;
    options.extraAuthorities = authorityOf(QStringLiteral("slow"));
    WebServiceAddressSource source(
        QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(peer.ports().value(0))), options);
    ProgramValues values;
    FakeLiveSettings settings;
    FakeSendControls controls;
    FakeClock clock;
    // Fakes for everything but the source. The three callbacks do nothing or return false.
    ConnectionMonitor monitor(values, settings, controls, source, clock,
                              {[] {}, [] { return false; }, [] {}});
    // The instant check is always enabled, never sees a send in progress, and runs the monitor's
    // timer check. Wired to changed, it makes the end of the fetch reach the trace without the
    // timer.
    InstantCheck instant({.enabled = [] { return true; },
                          .sendInProgress = [] { return false; },
                          .check = [&] { monitor.timrCheckTimer(); }});
    connect(&source, &AddressSource::changed, &instant, &InstantCheck::sourceChanged);

    // The first check finds no address yet and traces the asking reason once.
    monitor.timrCheckTimer();
    QCOMPARE(controls.trace.size(), 1);
    QVERIFY(controls.trace.last().contains(ASKING));
    // The second trace line can come only through changed and the instant check. 5 s leaves room
    // for the 1 s timeout.
    QTRY_COMPARE_WITH_TIMEOUT(controls.trace.size(), 2, 5000);
    const QString told = QStringLiteral("Web サービス 127.0.0.1 が 1 秒以内に答えませんでした");
    QCOMPARE(controls.trace.last(), told);
    // The status remark must carry the same text as the trace.
    QCOMPARE(values.addressRemark, told);
}

void WebServiceSourceTest::authorityTheSystemTrusts_data()
{
    QTest::addColumn<bool>("extraAuthority");

    QTest::newRow("nothing else trusted") << false;
    // Extra authorities must add to the system store, not replace it.
    QTest::newRow("another service's authority trusted besides") << true;
}

// A publicly trusted service, as users have it: its authority is in the
// system's store as Debian lays it out, and nothing is handed in.
void WebServiceSourceTest::authorityTheSystemTrusts()
{
    QFETCH(bool, extraAuthority);
    if (!m_mountNamespaceProblem.isEmpty())
        QSKIP(qPrintable(m_mountNamespaceProblem));
    // Static, so the store is installed once and its result reused by both data rows.
    static SystemTrustStore store;
    static const bool installed = store.install();
    QVERIFY2(installed, qPrintable(store.errorString()));

    const QString folder = m_directory.filePath(QStringLiteral("system trusted"));
    QDir().mkpath(folder);
    // Copies the store's authority, server certificate and key under the names the service reads
    // from its folder.
    for (const auto& [from, to] : {std::pair{store.authorityFile(), "ca.pem"},
                                   std::pair{store.serverCertificateFile(), "server.pem"},
                                   std::pair{store.serverKeyFile(), "server.key"}}) {
        // QFile::copy does not overwrite, so the copy left by the earlier row is removed first.
        QFile::remove(folder + u'/' + QLatin1String(to));
        QVERIFY(QFile::copy(from, folder + u'/' + QLatin1String(to)));
    }
    ScriptPeer peer;
    QVERIFY(startService(peer, QStringLiteral("system trusted"), {"--answer", "203.0.113.7"}));
    WebServiceAddressSource::Options options;
    // A longer timeout and a 10 s wait allow for loading the whole system store.
    options.timeout = 5s;
    if (extraAuthority) {
        ScriptPeer another;
        QVERIFY(startService(another, QStringLiteral("own authority"), {}));
        options.extraAuthorities = authorityOf(QStringLiteral("own authority"));
    }
    WebServiceAddressSource source(
        QUrl(QStringLiteral("https://127.0.0.1:%1/ip").arg(peer.ports().value(0))), options);
    QSignalSpy changed(&source, &AddressSource::changed);

    // Starts the fetch. Its result arrives with the change report.
    source.currentAddress();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
    QVERIFY2(source.currentAddress().has_value(), qPrintable(source.whyNoAddress()));
    QCOMPARE(*source.currentAddress(), QStringLiteral("203.0.113.7"));
}

void WebServiceSourceTest::asksAgainAfterALocalChange()
{
    ScriptPeer peer;
    QVERIFY(startService(
        peer, QStringLiteral("local"),
        {"--answer", "203.0.113.7", "--answer", "203.0.113.8", "--answer", "203.0.113.9"}));
    WebServiceAddressSource::Options options;
    options.minimumInterval = 1500ms;
    options.extraAuthorities = authorityOf(QStringLiteral("local"));
    WebServiceAddressSource source(
        QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(peer.ports().value(0))), options);
    QSignalSpy changed(&source, &AddressSource::changed);
    // The first fetch uses the first answer and starts the 1.5 s interval.
    source.currentAddress();
    QTRY_COMPARE(changed.count(), 1);

    // A burst of local changes within the limit: one ask, once the limit is
    // over, without a check asking for it.
    for (int report = 0; report < 3; ++report)
        source.localNetworkChanged();
    QTest::qWait(500);
    // Half a second on, the interval still holds, so no second request has gone out.
    QCOMPARE(peer.requests().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 5000);
    QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.8"));
    // A further half second shows that the burst was merged into one request.
    QTest::qWait(500);
    QCOMPARE(peer.requests().size(), 2);

    // After the limit a local change asks at once.
    QTest::qWait(1100);
    source.localNetworkChanged();
    // The 1 s wait is shorter than the interval, so only a request made at once can pass.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 1000);
    QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.9"));
}

int main(int argc, char** argv)
{
    // Before the first thread: the whole process must move.
    const QString mountNamespaceProblem = SystemTrustStore::enterOwnMountNamespace();
    // The application, and any thread it starts, comes after the namespace change.
    QCoreApplication app(argc, argv);
    WebServiceSourceTest test(mountNamespaceProblem);
    // The namespace result goes into the test object before the tests run.
    return QTest::qExec(&test, argc, argv);
}

#include "webservicesourcetest.moc"
