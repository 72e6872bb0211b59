// The dial-up layer against the kernel: TUN interfaces named like pppd's,
// inside a network namespace that this test process enters before anything
// else runs, so the machine's own interfaces are never seen or touched.

#include "instantcheck.h"
#include "linuxdialup.h"
#include "netns.h"
#include "selectedaddresssource.h"
#include "sleepingchild.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <net/if.h>

// main() passes in the reason the namespace could not be entered, if there was one. A QSKIP in
// initTestCase then skips every test in the class.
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
    void kernelReportsOfPppLinksCheckAtOnce();

private:
    QString m_skipReason;
};

void DialUpLinuxTest::initTestCase()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    // The helpers drive the kernel through the ip program, so without it no test can set up its
    // links.
    if (ipProgram().isEmpty())
        QSKIP("ip(8) from iproute2 is not installed");
    const auto interfaces = systemInterfaces();
    // A failure to list the interfaces fails the test case here, before any test relies on the
    // list.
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
    // An address on a link that is still down is not a connection.
    QVERIFY(!dialUp.FindDialUpConnection());

    QVERIFY(ip({"link", "set", "ppp0", "up"}));
    // The test waits until the kernel marks the link running, since a connection is only expected
    // after that.
    QVERIFY(waitForRunning("ppp0", true));
    QCOMPARE(dialUp.FindDialUpConnection(), std::optional(QStringLiteral("ppp0")));
    QCOMPARE(dialUp.GetDialUpAddress(), QStringLiteral("192.0.2.1"));

    QVERIFY(ppp0.changeAddress("198.51.100.7", "198.51.100.1"));
    // A changed address is reported on the next call, with nothing cached from before.
    QCOMPARE(dialUp.GetDialUpAddress(), QStringLiteral("198.51.100.7"));

    QVERIFY(ip({"addr", "flush", "dev", "ppp0"}));
    // Once the link has no address, it reports neither a connection nor an address.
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
        // Two ppp links at once count as no connection, and the address is empty too.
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

    // After abandon() the link is still up and keeps its address, as the next checks show, yet the
    // dial-up layer finds no connection.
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
    // A point-to-point link that is not named like pppd's is not taken as dial-up.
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
    // Each child's pid goes into a file named for its interface in the temporary directory.
    pppd0.writePidFile(pidDirectory.path(), "ppp0");
    pppd1.writePidFile(pidDirectory.path(), "ppp1");
    // The constructor takes the interface lister and the pid directory, so the hang-up reads the
    // test's own pid files.
    LinuxDialUp dialUp(systemInterfaces, pidDirectory.path());
    QStringList notes;

    QVERIFY(dialUp.HangUpAll([&](const QString& line) { notes << line; }));

    QCOMPARE(pppd0.waitForSignal(5000), SIGTERM);
    QCOMPARE(pppd1.waitForSignal(5000), SIGTERM);
    // Both children receive SIGTERM, and the notes callback is never called.
    QCOMPARE(notes, QStringList());
}

void DialUpLinuxTest::kernelReportsOfPppLinksCheckAtOnce()
{
    LinuxDialUp dialUp;
    SelectedAddressSource source(dialUp, makeSystemAddressSource);
    QStringList seen;
    InstantCheck instant({.enabled = [] { return true; },
                          .sendInProgress = [] { return false; },
                          .check = [&] { seen << source.currentAddress().value_or("none"); }});
    connect(&source, &AddressSource::changed, &instant, &InstantCheck::sourceChanged);
    // The source reports changes as they happen, but it has seen none until the first kernel
    // report arrives.
    QVERIFY(source.reportsChangesAtOnce());
    QVERIFY(!source.lastChangeSeen());

    // The checks that follow a step, once the kernel's reports have settled.
    const auto checksAfter = [&](const std::function<bool()>& step) {
        seen.clear();
        if (!step())
            return QStringList{"step failed"};
        // Three coalescing periods let a burst of kernel reports merge and its check run before
        // the list is read.
        QTest::qWait(3 * InstantCheck::COALESCE_MS);
        return seen;
    };

    auto ppp0 = std::make_unique<TunInterface>("ppp0");
    auto ppp1 = std::make_unique<TunInterface>("ppp1");
    TunInterface tun0("tun0");
    QVERIFY(ppp0->isOpen() && ppp1->isOpen() && tun0.isOpen());

    // pppd brings the link up and IPCP gives it its address a moment later.
    QStringList checks = checksAfter([&] { return ip({"link", "set", "ppp0", "up"}); });
    QVERIFY2(!checks.isEmpty(), "link up");
    // Bringing the link up may trigger several checks; only the last must find no address, because
    // none is assigned yet.
    QCOMPARE(checks.last(), QStringLiteral("none"));
    QVERIFY(source.lastChangeSeen());
    checks = checksAfter([&] {
        return ip({"addr", "add", "192.0.2.1", "peer", "192.0.2.254", "dev", "ppp0"});
    });
    // Assigning the address triggers exactly one check, and that check sees the address.
    QCOMPARE(checks, QStringList{"192.0.2.1"});

    // The old address goes and the new one comes in one burst: one check.
    QCOMPARE(checksAfter([&] { return ppp0->changeAddress("198.51.100.7", "198.51.100.1"); }),
             QStringList{"198.51.100.7"});

    // tun0 triggers no check at all.
    QCOMPARE(checksAfter([&] { return tun0.connect("203.0.113.5", "203.0.113.1"); }),
             QStringList());

    // A second link is no connection, as at the periodic check.
    checks = checksAfter([&] { return ppp1->connect("203.0.113.9", "203.0.113.1"); });
    QVERIFY2(!checks.isEmpty(), "second link");
    QCOMPARE(checks.last(), QStringLiteral("none"));
    checks = checksAfter([&] {
        // Destroying the object closes the second link, and the kernel removes it, so the first
        // link counts again with its new address.
        ppp1.reset();
        return true;
    });
    QVERIFY2(!checks.isEmpty(), "second link gone");
    QCOMPARE(checks.last(), QStringLiteral("198.51.100.7"));

    // The call ends: pppd closes its unit and the kernel removes it.
    checks = checksAfter([&] {
        ppp0.reset();
        return true;
    });
    QVERIFY2(!checks.isEmpty(), "link gone");
    QCOMPARE(checks.last(), QStringLiteral("none"));
}

// An empty text from enterOwnNetworkNamespace() means the namespace was entered; any other text
// becomes the skip reason.
int main(int argc, char** argv)
{
    const QString skipReason = enterOwnNetworkNamespace();
    QCoreApplication app(argc, argv);
    DialUpLinuxTest test(skipReason);
    // qExec runs initTestCase first, and then each test slot in the order it is declared.
    return QTest::qExec(&test, argc, argv);
}

#include "dialuplinuxtest.moc"
