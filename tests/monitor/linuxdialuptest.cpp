/*
 * Checks LinuxDialUp against interface lists that a lambda hands it instead of the system's, and
 * checks which point-to-point link it reports as the single dial-up connection and with which
 * address. It also checks how pid-file text is parsed. The hang-up tests put SleepingChild
 * processes in place of pppd units and write their pids into a temporary directory. They then read
 * back which signal each child received, using a short wait to show that a child got no signal.
 * Each _data slot feeds rows, through QTest columns, to the test slot of the same name.
 */
#include "linuxdialuptest.h"

#include "linuxdialup.h"
#include "sleepingchild.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <net/if.h>

using Interfaces = std::vector<NetworkInterface>;
// Registers the vector type so that QTest columns and QFETCH can carry whole interface lists as
// one value.
Q_DECLARE_METATYPE(Interfaces)

namespace {

// The flags a live dial-up link has in these tests; the rows below drop one of them at a time to
// show that each one is needed.
constexpr unsigned int LIVE_LINK = IFF_UP | IFF_RUNNING | IFF_POINTOPOINT;

// Builds a ppp-like interface. An empty ipv4 models a link still negotiating, which the connection
// rows do not count as connected.
NetworkInterface pointToPoint(const QString& name, const QString& ipv4 = {},
                              unsigned int flags = LIVE_LINK)
{
    return {name, flags, ipv4};
}

// Wraps a fixed list as an InterfaceSource: the lambda keeps its own copy and returns it on every
// call, so the dial-up object sees the same list however often it asks.
InterfaceSource sourceOf(Interfaces interfaces)
{
    return [interfaces] { return std::optional(interfaces); };
}

} // namespace

void LinuxDialUpTest::connection_data()
{
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("connection"); // empty for none
    QTest::addColumn<QString>("address");

    const NetworkInterface loopback{"lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, "127.0.0.1"};
    const NetworkInterface ethernet{"eth0", IFF_UP | IFF_RUNNING | IFF_BROADCAST, "198.51.100.20"};

    // With no interfaces at all, both the connection name and the address come out empty.
    QTest::newRow("nothing") << Interfaces{} << ""
                             << "";
    QTest::newRow("one link among others")
        << Interfaces{loopback, ethernet, pointToPoint("ppp0", "192.0.2.1")} << "ppp0"
        << "192.0.2.1";
    // An address ending in .255 on a point-to-point link is still accepted; the last octet is not
    // filtered.
    QTest::newRow("widest address") << Interfaces{pointToPoint("ppp3", "203.0.113.255")} << "ppp3"
                                    << "203.0.113.255";
    // Two live links make the choice ambiguous, so neither is reported: a connection is given only
    // when exactly one link qualifies.
    QTest::newRow("two links") << Interfaces{pointToPoint("ppp0", "192.0.2.1"),
                                             pointToPoint("ppp1", "192.0.2.2")}
                               << ""
                               << "";
    // The link with no address does not count, which leaves ppp1 as the only one, and so it is
    // chosen.
    QTest::newRow("one link and one still negotiating")
        << Interfaces{pointToPoint("ppp0"), pointToPoint("ppp1", "192.0.2.2")} << "ppp1"
        << "192.0.2.2";
    QTest::newRow("no address yet") << Interfaces{pointToPoint("ppp0")} << ""
                                    << "";
    // Without IFF_RUNNING (no carrier), IFF_UP or IFF_POINTOPOINT, the link is refused even though
    // it has an address.
    QTest::newRow("no carrier") << Interfaces{pointToPoint("ppp0", "192.0.2.1",
                                                           IFF_UP | IFF_POINTOPOINT)}
                                << ""
                                << "";
    QTest::newRow("down") << Interfaces{pointToPoint("ppp0", "192.0.2.1", IFF_POINTOPOINT)} << ""
                          << "";
    QTest::newRow("not point-to-point")
        << Interfaces{pointToPoint("ppp0", "192.0.2.1", IFF_UP | IFF_RUNNING)} << ""
        << "";
    // The name matters as well: a live point-to-point tun0 with an address is not taken as
    // dial-up.
    QTest::newRow("point-to-point but not ppp")
        << Interfaces{pointToPoint("tun0", "192.0.2.1")} << ""
        << "";
}

void LinuxDialUpTest::connection()
{
    QFETCH(Interfaces, interfaces);
    QFETCH(QString, connection);
    QFETCH(QString, address);
    const LinuxDialUp dialUp(sourceOf(interfaces));

    // value_or turns "no connection" into an empty string, so one column covers both outcomes.
    QCOMPARE(dialUp.FindDialUpConnection().value_or(QString()), connection);
    QCOMPARE(dialUp.GetDialUpAddress(), address);
}

void LinuxDialUpTest::pidFromPidFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("pid"); // 0 for none

    // Only a plain decimal number, with blanks and line ends around it allowed, is taken. 0, -1
    // and negative numbers are refused because kill(2) would then reach a process group or every
    // process. A number beyond the pid range, or one followed by more text, is refused too.
    QTest::newRow("as pppd writes it") << QByteArray("4242\n") << 4242;
    QTest::newRow("blanks around") << QByteArray("  17 \r\n") << 17;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("zero: own process group") << QByteArray("0\n") << 0;
    QTest::newRow("minus one: every process") << QByteArray("-1\n") << 0;
    QTest::newRow("negative: a process group") << QByteArray("-4242\n") << 0;
    QTest::newRow("beyond pid range") << QByteArray("4294967297\n") << 0;
    QTest::newRow("text") << QByteArray("pppd\n") << 0;
    QTest::newRow("number and more") << QByteArray("4242 ppp0\n") << 0;
}

void LinuxDialUpTest::pidFromPidFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, pid);

    const auto parsed = ::pidFromPidFile(content);
    // A pid of 0 in the table means the parser must give no value at all, not a zero.
    QCOMPARE(parsed.has_value(), pid != 0);
    if (parsed)
        QCOMPARE(*parsed, pid);
}

void LinuxDialUpTest::hangUpReachesEveryLink()
{
    QTemporaryDir pidDirectory;
    QVERIFY(pidDirectory.isValid());
    // Each child writes its pid to the file for the interface it plays, in the directory handed to
    // LinuxDialUp below.
    SleepingChild first, second, negotiating, other;
    first.writePidFile(pidDirectory.path(), "ppp0");
    second.writePidFile(pidDirectory.path(), "ppp1");
    negotiating.writePidFile(pidDirectory.path(), "ppp2");
    other.writePidFile(pidDirectory.path(), "tun0");
    // ppp2 has neither RUNNING nor an address, yet it is still expected to get SIGTERM, while the
    // fully live tun0 is not. So hang-up reaches ppp links that the connection search above would
    // skip, and passes over links that are not ppp.
    LinuxDialUp dialUp(
        sourceOf({pointToPoint("ppp0", "192.0.2.1"), pointToPoint("ppp1", "192.0.2.2"),
                  pointToPoint("ppp2", {}, IFF_UP | IFF_POINTOPOINT),
                  pointToPoint("tun0", "192.0.2.3")}),
        pidDirectory.path());
    QStringList notes;

    QVERIFY(dialUp.HangUpAll([&](const QString& line) { notes << line; }));

    // The 5 s waits leave room for delivery. The 200 ms wait on tun0's child only shows that
    // nothing arrived in that time.
    QCOMPARE(first.waitForSignal(5000), SIGTERM);
    QCOMPARE(second.waitForSignal(5000), SIGTERM);
    QCOMPARE(negotiating.waitForSignal(5000), SIGTERM);
    QCOMPARE(other.waitForSignal(200), 0);
    // A hang-up that reaches every link gives no notes.
    QCOMPARE(notes, QStringList());
}

void LinuxDialUpTest::hangUpNotesPidFileTrouble_data()
{
    QTest::addColumn<QByteArray>("content"); // "stale" for the number of an ended process
    QTest::addColumn<QString>("note");

    // The expected notes hold <pidfile> and <pid> markers, which are filled in once the temporary
    // path and the ended child's pid are known.
    QTest::newRow("missing") << QByteArray() << "! ppp0 を切断できません。<pidfile> を読めません。";
    QTest::newRow("no number") << QByteArray("pppd\n")
                               << "! ppp0 を切断できません。<pidfile> にプロセス番号がありません。";
    QTest::newRow("process gone")
        << QByteArray("stale")
        << "! ppp0 を切断できません。<pidfile> のプロセス <pid> はもうありません。";
}

void LinuxDialUpTest::hangUpNotesPidFileTrouble()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, note);
    QTemporaryDir pidDirectory;
    QVERIFY(pidDirectory.isValid());
    const QString pidPath = pidDirectory.filePath("ppp0.pid");
    SleepingChild ended, bystander;
    // For "stale", a real child writes its pid and is then ended, so the file names a process that
    // no longer exists. Other non-empty content is written raw, and empty content leaves no file
    // at all.
    if (content == "stale") {
        ended.writePidFile(pidDirectory.path(), "ppp0");
        ended.endNow();
    } else if (!content.isEmpty()) {
        QFile file(pidPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // ppp1 has a good pid file, to show that trouble on one link neither stops the others nor
    // makes HangUpAll return false.
    bystander.writePidFile(pidDirectory.path(), "ppp1");
    LinuxDialUp dialUp(
        sourceOf({pointToPoint("ppp0", "192.0.2.1"), pointToPoint("ppp1", "192.0.2.2")}),
        pidDirectory.path());
    QStringList notes;

    QVERIFY(dialUp.HangUpAll([&](const QString& line) { notes << line; }));

    // The text gets ppp0.pid's path and the ended child's pid; for the other rows that pid is not
    // part of the note.
    note.replace("<pidfile>", pidPath).replace("<pid>", QString::number(ended.pid()));
    // Exactly one note is expected, and it is about ppp0.
    QCOMPARE(notes, QStringList{note});
    QCOMPARE(bystander.waitForSignal(5000), SIGTERM);
}

void LinuxDialUpTest::hangUpWithoutInterfaceList()
{
    QTemporaryDir pidDirectory;
    QVERIFY(pidDirectory.isValid());
    SleepingChild child;
    child.writePidFile(pidDirectory.path(), "ppp0");
    // The source gives an empty optional, as when listing the interfaces fails.
    LinuxDialUp dialUp([] { return std::optional<Interfaces>(); }, pidDirectory.path());
    QStringList notes;

    // Without a list, HangUpAll returns false, no connection or address is found, and the child
    // named in ppp0.pid gets no signal and no note.
    QVERIFY(!dialUp.HangUpAll([&](const QString& line) { notes << line; }));
    QVERIFY(!dialUp.FindDialUpConnection());
    QVERIFY(dialUp.GetDialUpAddress().isEmpty());
    QCOMPARE(child.waitForSignal(200), 0);
    QCOMPARE(notes, QStringList());
}
