// The dial-up layer against the kernel: TUN interfaces named like pppd's,
// inside a network namespace that this test process enters before anything
// else runs, so the machine's own interfaces are never seen or touched.

#include "linuxdialup.h"
#include "sleepingchild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Enters a network namespace of our own. It must run while the process has
// one thread only, as unshare(2) moves just the calling thread. Gives the
// reason when the machine does not allow it.
QString enterOwnNetworkNamespace()
{
    if (geteuid() != 0)
        return QStringLiteral("creating network interfaces needs root");
    if (access("/dev/net/tun", R_OK | W_OK) != 0)
        return QStringLiteral("this machine has no usable /dev/net/tun");
    if (unshare(CLONE_NEWNET) != 0)
        return QStringLiteral("network namespaces are not available here: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString ipProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ip"),
                                          {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// Runs ip(8) inside the namespace; a failure is the test's failure.
bool ip(const QStringList& arguments)
{
    QProcess process;
    process.start(ipProgram(), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << "ip" << arguments.join(' ')
                             << "failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

std::optional<NetworkInterface> interfaceNamed(const QString& name)
{
    for (const NetworkInterface& interface :
         systemInterfaces().value_or(std::vector<NetworkInterface>{})) {
        if (interface.name == name)
            return interface;
    }
    return std::nullopt;
}

// The kernel reports RUNNING once the link state has settled, shortly after
// the interface goes up.
bool waitForRunning(const QString& name, bool running)
{
    return QTest::qWaitFor([&] {
        const auto interface = interfaceNamed(name);
        return interface && bool(interface->flags & IFF_RUNNING) == running;
    });
}

// A TUN interface held open by this process, as pppd holds its ppp unit.
class TunInterface {
public:
    explicit TunInterface(const QString& name) : m_name(name)
    {
        m_fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
        ifreq request{};
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strncpy(request.ifr_name, name.toLatin1().constData(), IFNAMSIZ - 1);
        if (m_fd >= 0 && ioctl(m_fd, TUNSETIFF, &request) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~TunInterface()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (m_persistent)
            ip({"link", "del", m_name});
    }
    TunInterface(const TunInterface&) = delete;
    TunInterface& operator=(const TunInterface&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Brings the interface up as a point-to-point link with the address.
    bool connect(const QString& local, const QString& peer)
    {
        return ip({"addr", "add", local, "peer", peer, "dev", m_name}) &&
               ip({"link", "set", m_name, "up"}) && waitForRunning(m_name, true);
    }

    bool changeAddress(const QString& local, const QString& peer)
    {
        return ip({"addr", "flush", "dev", m_name}) &&
               ip({"addr", "add", local, "peer", peer, "dev", m_name});
    }

    // Lets go of the interface but keeps it, up and with its address, as a
    // link whose process died: it loses its carrier.
    bool abandon()
    {
        if (ioctl(m_fd, TUNSETPERSIST, 1) != 0)
            return false;
        m_persistent = true;
        close(m_fd);
        m_fd = -1;
        return waitForRunning(m_name, false);
    }

private:
    QString m_name;
    int m_fd = -1;
    bool m_persistent = false;
};

} // namespace

class DialUpLinuxTest : public QObject {
    Q_OBJECT

public:
    explicit DialUpLinuxTest(QString skipReason) : m_skipReason(std::move(skipReason)) {}

private slots:
    void initTestCase();
    void addressFollowsTheLink();
    void twoLinksAreNoConnection();
    void linkWithoutItsProcessIsNoConnection();
    void otherPointToPointIsNoDialUp();
    void hangUpEndsEveryPppd();

private:
    QString m_skipReason;
};

void DialUpLinuxTest::initTestCase()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    if (ipProgram().isEmpty())
        QSKIP("ip(8) from iproute2 is not installed");
    const auto interfaces = systemInterfaces();
    QVERIFY(interfaces);
    // A fresh namespace holds the loopback interface and nothing else.
    QCOMPARE(interfaces->size(), std::size_t(1));
    QCOMPARE(interfaces->front().name, QStringLiteral("lo"));
}

void DialUpLinuxTest::addressFollowsTheLink()
{
    const LinuxDialUp dialUp;
    TunInterface ppp0("ppp0");
    QVERIFY(ppp0.isOpen());
    QVERIFY(ip({"addr", "add", "192.0.2.1", "peer", "192.0.2.254", "dev", "ppp0"}));
    QVERIFY(!dialUp.FindDialUpConnection());

    QVERIFY(ip({"link", "set", "ppp0", "up"}));
    QVERIFY(waitForRunning("ppp0", true));
    QCOMPARE(dialUp.FindDialUpConnection(), std::optional(QStringLiteral("ppp0")));
    QCOMPARE(dialUp.GetDialUpAddress(), QStringLiteral("192.0.2.1"));

    QVERIFY(ppp0.changeAddress("198.51.100.7", "198.51.100.1"));
    QCOMPARE(dialUp.GetDialUpAddress(), QStringLiteral("198.51.100.7"));

    QVERIFY(ip({"addr", "flush", "dev", "ppp0"}));
    QVERIFY(!dialUp.FindDialUpConnection());
    QCOMPARE(dialUp.GetDialUpAddress(), QString());
}

void DialUpLinuxTest::twoLinksAreNoConnection()
{
    const LinuxDialUp dialUp;
    TunInterface ppp0("ppp0");
    QVERIFY(ppp0.connect("192.0.2.1", "192.0.2.254"));
    {
        TunInterface ppp1("ppp1");
        QVERIFY(ppp1.connect("203.0.113.9", "203.0.113.1"));
        QVERIFY(!dialUp.FindDialUpConnection());
        QCOMPARE(dialUp.GetDialUpAddress(), QString());
    }
    // Closing a TUN interface that is not persistent removes it.
    QCOMPARE(dialUp.GetDialUpAddress(), QStringLiteral("192.0.2.1"));
}

void DialUpLinuxTest::linkWithoutItsProcessIsNoConnection()
{
    const LinuxDialUp dialUp;
    TunInterface ppp0("ppp0");
    QVERIFY(ppp0.connect("192.0.2.1", "192.0.2.254"));
    QVERIFY(dialUp.FindDialUpConnection());

    QVERIFY(ppp0.abandon());
    const auto left = interfaceNamed("ppp0");
    QVERIFY(left);
    QVERIFY(left->flags & IFF_UP);
    QCOMPARE(left->ipv4, QStringLiteral("192.0.2.1"));
    QVERIFY(!dialUp.FindDialUpConnection());
}

void DialUpLinuxTest::otherPointToPointIsNoDialUp()
{
    const LinuxDialUp dialUp;
    TunInterface tun0("tun0");
    QVERIFY(tun0.connect("192.0.2.1", "192.0.2.254"));
    QVERIFY(interfaceNamed("tun0")->flags & IFF_POINTOPOINT);
    QVERIFY(!dialUp.FindDialUpConnection());
}

void DialUpLinuxTest::hangUpEndsEveryPppd()
{
    QTemporaryDir pidDirectory;
    QVERIFY(pidDirectory.isValid());
    TunInterface ppp0("ppp0"), ppp1("ppp1");
    QVERIFY(ppp0.connect("192.0.2.1", "192.0.2.254"));
    QVERIFY(ppp1.connect("198.51.100.7", "198.51.100.1"));
    SleepingChild pppd0, pppd1;
    pppd0.writePidFile(pidDirectory.path(), "ppp0");
    pppd1.writePidFile(pidDirectory.path(), "ppp1");
    LinuxDialUp dialUp(systemInterfaces, pidDirectory.path());
    QStringList notes;

    QVERIFY(dialUp.HangUpAll([&](const QString& line) { notes << line; }));

    QCOMPARE(pppd0.waitForSignal(5000), SIGTERM);
    QCOMPARE(pppd1.waitForSignal(5000), SIGTERM);
    QCOMPARE(notes, QStringList());
}

int main(int argc, char** argv)
{
    const QString skipReason = enterOwnNetworkNamespace();
    QCoreApplication app(argc, argv);
    DialUpLinuxTest test(skipReason);
    return QTest::qExec(&test, argc, argv);
}

#include "dialuplinuxtest.moc"
