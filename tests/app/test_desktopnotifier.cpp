/*
 * Tests DesktopNotifier against a dbus-daemon the test starts itself, where a second connection
 * exports a fake notification service that records every Notify call. init gives each test
 * function a fresh bus, or skips it when the daemon is absent, and cleanup closes both named
 * connections before the bus is destroyed. One test checks the fields sent, and that the body is
 * escaped only for a service that lists body-markup. The other checks that a notification sent
 * while no service exists is not held back.
 */
#include "desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString DBUS_DAEMON = QStringLiteral("/usr/bin/dbus-daemon");

// A session bus of the test's own, never the user's. It starts no service
// by itself: a notification service installed on the machine must not stand
// in for the test's.
class PrivateBus {
public:
    // Ends the daemon with SIGTERM, kills it if it is still running after 5 s, and waits again to
    // reap it. Members are destroyed after this body in reverse order, so the temporary folder
    // that holds the socket is removed last.
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    bool start()
    {
        // The config has the daemon listen on a socket in the temporary folder and lets any
        // connection send, receive and own any name, so the fake service can claim the
        // notification name.
        const QString config = m_dir.filePath("session.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(m_dir.path()) +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                   "</policy></busconfig>\n");
        file.close();
        // --nofork keeps the daemon a child of this QProcess, so terminate reaches it;
        // --print-address=1 writes its address as the first line of standard output.
        m_daemon.start(DBUS_DAEMON,
                       {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
        if (!m_daemon.waitForStarted(10000))
            return false;
        // Waits for a whole line. Returns false if 10 s pass with no output, if the daemon exits,
        // or if the first line is blank.
        while (m_daemon.waitForReadyRead(10000)) {
            if (m_daemon.canReadLine()) {
                m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
                return !m_address.isEmpty();
            }
        }
        return false;
    }

    QDBusConnection connect(const QString& name) const
    {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

struct Notification {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QVariantMap hints;
    int expiry = 0;
};

// Stands in for the desktop's notification service: records what it is
// shown and answers with ids from 7 on.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList capabilities;
    QList<Notification> shown;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // ExportAllSlots makes these slots D-Bus methods of the interface named in Q_CLASSINFO. The id
    // is 6 plus the count after appending: 7 for the first call, 8 for the second.
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList&,
                const QVariantMap& hints, int expiry)
    {
        shown << Notification{appName, replacesId, icon, summary, body, hints, expiry};
        return 6 + shown.size();
    }
};

// Registers the object at the standard path, and only then claims the well-known name. Returns
// false if either step fails, for instance when the name is already owned.
bool offer(QDBusConnection& bus, NotificationService& service)
{
    return bus.registerObject("/org/freedesktop/Notifications", &service,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService("org.freedesktop.Notifications");
}

} // namespace

class DesktopNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shownByTheService_data();
    void shownByTheService();
    void serviceThatComesLater();

private:
    std::unique_ptr<PrivateBus> m_bus;
};

void DesktopNotifierTest::init()
{
    if (!QFileInfo(DBUS_DAEMON).isExecutable())
        QSKIP("dbus-daemon is not installed (scripts/install-deps installs it)");
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->start(), "the private session bus did not start");
}

void DesktopNotifierTest::cleanup()
{
    // Qt returns the existing connection when one with the same name is still open. Without this,
    // the next test would get connections to this bus's dead daemon.
    QDBusConnection::disconnectFromBus("service");
    QDBusConnection::disconnectFromBus("rivo");
    m_bus.reset();
}

void DesktopNotifierTest::shownByTheService_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");

    const QString text = "「<b>&Co」: FTPサーバーが応答しません。";
    QTest::newRow("plain text service") << QStringList{"body"} << text;
    // With body-markup, the notifier must turn <, > and & into entities and leave every other
    // character alone; a plain-text service gets the text unchanged.
    QTest::newRow("service that reads markup")
        << QStringList{"body", "body-markup"}
        << "「&lt;b&gt;&amp;Co」: FTPサーバーが応答しません。";
}

void DesktopNotifierTest::shownByTheService()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);

    QDBusConnection serviceBus = m_bus->connect("service");
    NotificationService service;
    service.capabilities = capabilities;
    QVERIFY(offer(serviceBus, service));

    DesktopNotifier notifier(m_bus->connect("rivo"));
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    // Waiting for the first shown signal before the second notify makes sure the service has
    // answered the failure with its id before the recovery is sent.
    notifier.notify("RIVO: 転送できませんでした", "「<b>&Co」: FTPサーバーが応答しません。");
    QTRY_COMPARE(shown.size(), 1);
    notifier.notify("RIVO: 転送できました", "すべてのレビューを転送しました。");
    QTRY_COMPARE(shown.size(), 2);

    QCOMPARE(service.shown.size(), 2);
    const Notification& failure = service.shown[0];
    QCOMPARE(failure.appName, "RIVO");
    QCOMPARE(failure.replacesId, 0u);
    QCOMPARE(failure.icon, "rivo");
    QCOMPARE(failure.summary, "RIVO: 転送できませんでした");
    QCOMPARE(failure.body, body);
    QCOMPARE(failure.hints.value("desktop-entry").toString(), "rivo");
    // The failure was the first Notify, so the service answered 6 + 1 = 7, which is the id the
    // recovery must replace.
    QCOMPARE(failure.expiry, -1);
    // The recovery takes the place of the failure it ends.
    QCOMPARE(service.shown[1].replacesId, 7u);
    QCOMPARE(service.shown[1].summary, "RIVO: 転送できました");
}

// Without a service nothing is shown and nothing waits; once the desktop
// starts one, the next notification reaches it.
void DesktopNotifierTest::serviceThatComesLater()
{
    DesktopNotifier notifier(m_bus->connect("rivo"));
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    notifier.notify("RIVO: 転送できませんでした", "「main」: 認証されません。");
    QTest::qWait(300);
    QCOMPARE(shown.size(), 0);

    QDBusConnection serviceBus = m_bus->connect("service");
    NotificationService service;
    service.capabilities = {"body"};
    QVERIFY(offer(serviceBus, service));
    notifier.notify("RIVO: 転送できました", "すべてのレビューを転送しました。");
    QTRY_COMPARE(shown.size(), 1);
    // Only one call was recorded, so the notification sent before the service existed was not
    // queued and delivered later.
    QCOMPARE(service.shown.size(), 1);
    QCOMPARE(service.shown[0].summary, "RIVO: 転送できました");
}

QTEST_GUILESS_MAIN(DesktopNotifierTest)
#include "test_desktopnotifier.moc"
