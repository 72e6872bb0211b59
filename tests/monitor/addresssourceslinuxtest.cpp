// The interface source and the kernel's change reports against real
// interfaces: dummy links inside a network namespace that this test process
// enters before anything else runs.

#include "instantcheck.h"
#include "interfaceaddresssource.h"
#include "linkchangewatcher.h"
#include "linuxdialup.h"
#include "netns.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Address changes on an interface.
bool addAddress(const QString& interfaceName, const QString& address, const QStringList& more = {})
{
    return ip(QStringList{"addr", "add", address, "dev", interfaceName} + more);
}

bool removeAddress(const QString& interfaceName, const QString& address)
{
    return ip({"addr", "del", address, "dev", interfaceName});
}

// An interface up and running as a link of a DHCP client or a tunnel is: a
// TUN interface held open by this process.
struct UpInterface : TunInterface {
    explicit UpInterface(const QString& name) : TunInterface(name)
    {
        up = isOpen() && ip({"link", "set", name, "up"}) && waitForRunning(name, true);
    }
    bool up = false;
};

// Settles after the kernel's reports of a change have been read.
void letReportsArrive()
{
    QTest::qWait(50);
}

} // namespace

class AddressSourcesLinuxTest : public QObject {
    Q_OBJECT

public:
    explicit AddressSourcesLinuxTest(QString skipReason) : m_skipReason(std::move(skipReason)) {}

private slots:
    void initTestCase();
    void ipv4FollowsTheInterface();
    void ipv6IsGlobalAndStable();
    void kernelReportsChangesOfTheWatchedInterface();
    void burstOfReportsIsOneCheck();

private:
    QString m_skipReason;
};

void AddressSourcesLinuxTest::initTestCase()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    if (ipProgram().isEmpty())
        QSKIP("ip(8) from iproute2 is not installed");
}

void AddressSourcesLinuxTest::ipv4FollowsTheInterface()
{
    InterfaceAddressSource source(QStringLiteral("wan0"), false);
    QCOMPARE(source.currentAddress(), std::nullopt);
    {
        TunInterface wan0("wan0");
        QVERIFY(wan0.isOpen());
        QVERIFY(addAddress("wan0", "192.0.2.10/24"));
        // Not up: no address to publish yet.
        QCOMPARE(source.currentAddress(), std::nullopt);
        QVERIFY(ip({"link", "set", "wan0", "up"}) && waitForRunning("wan0", true));
        QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("192.0.2.10")));

        QVERIFY(removeAddress("wan0", "192.0.2.10/24"));
        QVERIFY(addAddress("wan0", "169.254.3.3/16"));
        QVERIFY(addAddress("wan0", "2001:db8::5/64", {"nodad"}));
        QCOMPARE(source.currentAddress(), std::nullopt);

        QVERIFY(addAddress("wan0", "198.51.100.7/24"));
        QVERIFY(addAddress("wan0", "198.51.100.8/24"));
        QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("198.51.100.7")));

        QVERIFY(ip({"link", "set", "wan0", "down"}));
        QCOMPARE(source.currentAddress(), std::nullopt);
        QVERIFY(ip({"link", "set", "wan0", "up"}) && waitForRunning("wan0", true));
        QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("198.51.100.7")));
    }
    // Closing the TUN interface removes it.
    QCOMPARE(source.currentAddress(), std::nullopt);
}

void AddressSourcesLinuxTest::ipv6IsGlobalAndStable()
{
    UpInterface wan0("wan0");
    QVERIFY(wan0.up);
    InterfaceAddressSource source(QStringLiteral("wan0"), true);
    QVERIFY(addAddress("wan0", "192.0.2.10/24"));
    QVERIFY(addAddress("wan0", "fe80::1/64", {"nodad"}));
    QCOMPARE(source.currentAddress(), std::nullopt);

    // An address past its preferred lifetime is on its way out.
    QVERIFY(addAddress("wan0", "2001:db8::dead/64", {"nodad", "preferred_lft", "0"}));
    QCOMPARE(source.currentAddress(), std::nullopt);

    QVERIFY(addAddress("wan0", "2001:db8:0:1::5/64", {"nodad"}));
    QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("2001:db8:0:1::5")));

    QVERIFY(removeAddress("wan0", "2001:db8:0:1::5/64"));
    QCOMPARE(source.currentAddress(), std::nullopt);
}

void AddressSourcesLinuxTest::kernelReportsChangesOfTheWatchedInterface()
{
    LinkChangeWatcher watcher(QStringLiteral("wan0"));
    QVERIFY(watcher.isListening());
    QSignalSpy reports(&watcher, &LinkChangeWatcher::linkChanged);

    UpInterface lan0("lan0");
    QVERIFY(lan0.up);
    QVERIFY(addAddress("lan0", "10.0.0.1/24"));
    letReportsArrive();
    QCOMPARE(reports.count(), 0);

    // The interface comes after the watcher, twice: its index is learnt from
    // the kernel's report of the new link each time.
    for (int round = 0; round < 2; ++round) {
        {
            UpInterface wan0("wan0");
            QVERIFY(wan0.up);
            QVERIFY(QTest::qWaitFor([&] { return reports.count() > 0; }, 2000));

            const struct {
                const char* what;
                QStringList arguments;
            } steps[] = {
                {"address added", {"addr", "add", "192.0.2.10/24", "dev", "wan0"}},
                {"IPv6 address added", {"addr", "add", "2001:db8::5/64", "dev", "wan0", "nodad"}},
                {"address removed", {"addr", "del", "192.0.2.10/24", "dev", "wan0"}},
                {"link down", {"link", "set", "wan0", "down"}},
                {"link up", {"link", "set", "wan0", "up"}},
            };
            for (const auto& step : steps) {
                reports.clear();
                QVERIFY2(ip(step.arguments), step.what);
                QVERIFY2(QTest::qWaitFor([&] { return reports.count() > 0; }, 2000), step.what);
            }
            reports.clear();
        }
        QVERIFY2(QTest::qWaitFor([&] { return reports.count() > 0; }, 2000), "interface removed");
        reports.clear();
    }

    letReportsArrive();
    reports.clear();
    QVERIFY(removeAddress("lan0", "10.0.0.1/24"));
    letReportsArrive();
    QCOMPARE(reports.count(), 0);
}

void AddressSourcesLinuxTest::burstOfReportsIsOneCheck()
{
    UpInterface wan0("wan0");
    QVERIFY(wan0.up);
    QVERIFY(addAddress("wan0", "192.0.2.10/24"));
    InterfaceAddressSource source(QStringLiteral("wan0"), false);
    QStringList seen;
    InstantCheck instant({.enabled = [] { return true; },
                          .sendInProgress = [] { return false; },
                          .check = [&] { seen << source.currentAddress().value_or("none"); }});
    connect(&source, &AddressSource::changed, &instant, &InstantCheck::sourceChanged);

    // What a DHCP client does on a new lease: the old address goes, the new
    // one comes a moment later.
    QVERIFY(removeAddress("wan0", "192.0.2.10/24"));
    QVERIFY(addAddress("wan0", "198.51.100.7/24"));
    QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 2000));
    QTest::qWait(3 * InstantCheck::COALESCE_MS);
    QCOMPARE(seen, QStringList{"198.51.100.7"});
}

int main(int argc, char** argv)
{
    const QString skipReason = enterOwnNetworkNamespace();
    QCoreApplication app(argc, argv);
    AddressSourcesLinuxTest test(skipReason);
    return QTest::qExec(&test, argc, argv);
}

#include "addresssourceslinuxtest.moc"
