// 接続テスト of a review that publishes through a dynamic DNS service, against
// a real HTTPS service on 127.0.0.1: the TLS connection and its certificate
// are tried, and nothing of the account is sent.

#include "connectiontest.h"
#include "scriptpeer.h"
#include "systemtruststore.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every step that ended, "=Step detail" or "!Step detail", then "end Outcome".
struct Recorder {
    QStringList events;

    explicit Recorder(ConnectionTest& test)
    {
        QObject::connect(&test, &ConnectionTest::stepEnded,
                         [this](ConnectionTest::Step, bool passed, const QString& detail) {
                             events << (passed ? "=" : "!") + detail;
                         });
        QObject::connect(&test, &ConnectionTest::finished,
                         [this](ConnectionTest::Outcome outcome, const QString&) {
                             events << QStringLiteral("end %1").arg(int(outcome));
                         });
    }
};

ServerReview serviceReview(const QString& url)
{
    ServerReview review = ServerReview::defaults();
    review.dropPublishMethod = 2;
    review.editServiceUrl = url;
    review.editServiceAccount = QStringLiteral("taro");
    review.editServicePassword = QStringLiteral("secret");
    review.editServiceHosts = QStringLiteral("home.example.org");
    return review;
}

// Takes connections and what they send, and never answers.
class SilentServer : public QTcpServer {
public:
    QByteArray received;

    SilentServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = nextPendingConnection())
                connect(peer, &QTcpSocket::readyRead, this,
                        [this, peer] { received += peer->readAll(); });
        });
    }
};

} // namespace

class ServiceConnectionTest : public QObject {
    Q_OBJECT

public:
    explicit ServiceConnectionTest(QString mountNamespaceProblem)
        : m_mountNamespaceProblem(std::move(mountNamespaceProblem))
    {
    }

private slots:
    void onlyTheTlsConnectionIsTried_data();
    void onlyTheTlsConnectionIsTried();
    void silentServiceIsBounded();

private:
    QString m_mountNamespaceProblem;
    QTemporaryDir m_directory;
};

void ServiceConnectionTest::onlyTheTlsConnectionIsTried_data()
{
    QTest::addColumn<bool>("systemTrusted");
    QTest::addColumn<QString>("detail"); // the start of the step's detail; "=" when it passed

    QTest::newRow("authority the system trusts")
        << true << "=127.0.0.1:%1 に TLS で接続し、証明書を確かめました。";
    QTest::newRow("authority of the service's own") << false << "!サービスの証明書を確認できません";
}

// A publicly trusted service, as users have it: its authority stands in the
// system's store as Debian lays it out. The service sees a handshake and no
// request: the account is checked by the first update.
void ServiceConnectionTest::onlyTheTlsConnectionIsTried()
{
    QFETCH(bool, systemTrusted);
    QFETCH(QString, detail);
    if (systemTrusted && !m_mountNamespaceProblem.isEmpty())
        QSKIP(qPrintable(m_mountNamespaceProblem));

    const QString folder = m_directory.filePath(QTest::currentDataTag());
    QDir().mkpath(folder);
    if (systemTrusted) {
        static SystemTrustStore store;
        static const bool installed = store.install();
        QVERIFY2(installed, qPrintable(store.errorString()));
        for (const auto& [from, to] : {std::pair{store.authorityFile(), "ca.pem"},
                                       std::pair{store.serverCertificateFile(), "server.pem"},
                                       std::pair{store.serverKeyFile(), "server.key"}})
            QVERIFY(QFile::copy(from, folder + u'/' + QLatin1String(to)));
    }
    ScriptPeer service;
    QVERIFY2(service.start(QStringLiteral("webservice.py"), {"--certificates", folder}),
             qPrintable(service.errorString()));
    const quint16 port = service.ports().value(0);

    ConnectionTest test;
    Recorder recorder(test);
    test.start(serviceReview(QStringLiteral("https://127.0.0.1:%1/nic/update").arg(port)), true);
    QCOMPARE(ConnectionTest::stepsFor(serviceReview({}), true),
             QList<ConnectionTest::Step>{ConnectionTest::Step::ServiceConnect});
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 15000);

    QCOMPARE(recorder.events.size(), 2);
    QVERIFY2(recorder.events[0].startsWith(detail.arg(port)), qPrintable(recorder.events[0]));
    QCOMPARE(recorder.events[1],
             QStringLiteral("end %1").arg(int(systemTrusted ? ConnectionTest::Outcome::Passed
                                                            : ConnectionTest::Outcome::Failed)));
    QCOMPARE(service.requests(500), QStringList());
}

// A service that takes the connection and never answers the handshake ends
// the step within its bound, having been sent nothing of the account.
void ServiceConnectionTest::silentServiceIsBounded()
{
    SilentServer silent;
    ConnectionTest test;
    Recorder recorder(test);
    test.start(serviceReview(QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort())),
               false);
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 20000);
    QCOMPARE(recorder.events.size(), 2);
    QVERIFY2(recorder.events[0].startsWith("!サービスが 10 秒以内に応答しません"),
             qPrintable(recorder.events[0]));
    QVERIFY(!silent.received.contains("taro"));
    QVERIFY(!silent.received.contains("secret"));
}

int main(int argc, char** argv)
{
    // Before the first thread: the whole process must move.
    const QString mountNamespaceProblem = SystemTrustStore::enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    ServiceConnectionTest test(mountNamespaceProblem);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serviceconnectiontest.moc"
