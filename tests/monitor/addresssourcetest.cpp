/*
 * Unit tests for how addresses are judged and chosen: classifying an address by its reach, picking
 * the address to publish from an interface's state, switching a SelectedAddressSource between
 * dial-up and built sources, coalescing change reports in InstantCheck, refusing bad source
 * choices, and the trace notes a ConnectionMonitor writes. Interface lists are passed to
 * InterfaceAddressSource as a lambda over a local vector, so each check sees whatever the test
 * last assigned, with no real interfaces involved. The monitor tests drive one check at a time
 * through timrCheckTimer() and read the results from the fake send controls and ProgramValues.
 */
#include "addresssourcetest.h"

#include "addressanswer.h"
#include "connectionmonitor.h"
#include "dialupaddresssource.h"
#include "fakes.h"
#include "instantcheck.h"
#include "interfaceaddresssource.h"
#include "selectedaddresssource.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The flags follow the address in the order temporary, then deprecated. entry("2001:db8::bbbb",
// false, true) is therefore a deprecated address that is not temporary.
InterfaceAddress entry(const char* text, bool temporary = false, bool deprecated = false)
{
    return {QHostAddress(QString::fromLatin1(text)), temporary, deprecated};
}

// A source whose address the test sets, as the other kinds are built.
class FixedSource : public AddressSource {
public:
    // The address is whatever the factory passed in, and currentAddress() returns it on every
    // call.
    explicit FixedSource(QString address) : m_address(std::move(address)) {}
    std::optional<QString> currentAddress() override { return m_address; }

private:
    QString m_address;
};

} // namespace

// These declarations let the custom types serve as QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(InterfaceState)
Q_DECLARE_METATYPE(AddressSourceChoice)
Q_DECLARE_METATYPE(AddressReach)

void AddressSourceTest::reachOf_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressReach>("reach");

    // The rows sit on both sides of each range edge. 172.16 to 172.31 is private while 172.32 is
    // Internet, 100.64 to 100.127 is carrier-grade NAT while 100.63 and 100.128 are not, and 9.x
    // and 11.x bracket 10/8. The documentation ranges count as Internet, and IPv4-mapped IPv6
    // addresses are judged by their IPv4 part.
    const struct {
        const char* address;
        AddressReach reach;
    } rows[] = {
        {"192.0.2.1", AddressReach::Internet},
        {"198.51.100.7", AddressReach::Internet},
        {"203.0.113.255", AddressReach::Internet},
        {"2001:db8::45", AddressReach::Internet},
        {"9.255.255.255", AddressReach::Internet},
        {"2a00:1450::1", AddressReach::Internet},
        {"10.1.2.3", AddressReach::PrivateNetwork},
        {"11.0.0.1", AddressReach::Internet},
        {"172.16.0.1", AddressReach::PrivateNetwork},
        {"172.31.255.255", AddressReach::PrivateNetwork},
        {"172.32.0.1", AddressReach::Internet},
        {"192.168.1.20", AddressReach::PrivateNetwork},
        {"192.169.0.1", AddressReach::Internet},
        {"100.64.0.9", AddressReach::CarrierGradeNat},
        {"100.127.255.255", AddressReach::CarrierGradeNat},
        {"100.63.255.255", AddressReach::Internet},
        {"100.128.0.1", AddressReach::Internet},
        {"169.254.3.4", AddressReach::LinkLocal},
        {"127.0.0.1", AddressReach::Loopback},
        {"127.255.0.9", AddressReach::Loopback},
        {"0.0.0.0", AddressReach::Unspecified},
        {"0.1.2.3", AddressReach::Unspecified},
        {"224.0.0.1", AddressReach::Multicast},
        {"239.255.255.250", AddressReach::Multicast},
        {"240.0.0.1", AddressReach::Reserved},
        {"255.255.255.255", AddressReach::Reserved},
        {"::", AddressReach::Unspecified},
        {"::1", AddressReach::Loopback},
        {"fe80::1", AddressReach::LinkLocal},
        {"febf::1", AddressReach::LinkLocal},
        {"fc00::1", AddressReach::UniqueLocal},
        {"fdff:ffff::1", AddressReach::UniqueLocal},
        {"fbff::1", AddressReach::Internet},
        {"ff02::1", AddressReach::Multicast},
        {"::ffff:10.1.2.3", AddressReach::PrivateNetwork},
        {"::ffff:203.0.113.7", AddressReach::Internet},
    };
    for (const auto& row : rows)
        QTest::newRow(row.address) << QString::fromLatin1(row.address) << row.reach;
}

void AddressSourceTest::reachOf()
{
    QFETCH(QString, address);
    QFETCH(AddressReach, reach);

    const QHostAddress host(address);
    // A row whose text does not parse would otherwise test a null address instead of the one
    // named.
    QVERIFY(!host.isNull());
    // The leading :: reaches the free function, which the slot of the same name would otherwise
    // hide.
    QCOMPARE(::reachOf(host), reach);
}

void AddressSourceTest::publishedAddress_data()
{
    QTest::addColumn<InterfaceState>("interface");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QString>("published");

    // In this lambda the two flags are set as the "down" and "up without carrier" rows use them:
    // the second is up and the third is carrier.
    const auto up = [](QList<InterfaceAddress> addresses) {
        return InterfaceState{"wan0", true, true, std::move(addresses)};
    };
    // List order decides among usable addresses: the link-local ones are passed over and the first
    // of the two global addresses wins.
    QTest::newRow("first global IPv4")
        << up({entry("fe80::1"), entry("169.254.0.9"), entry("192.0.2.1"), entry("192.0.2.2")})
        << false << "192.0.2.1";
    QTest::newRow("private range is the interface's own")
        << up({entry("10.1.2.3")}) << false << "10.1.2.3";
    QTest::newRow("loopback and link-local only")
        << up({entry("127.0.0.2"), entry("169.254.0.9")}) << false << "";
    QTest::newRow("IPv6 asked, IPv4 only") << up({entry("192.0.2.1")}) << true << "";
    QTest::newRow("IPv6 skips link-local, temporary and deprecated")
        << up({entry("fe80::1"), entry("2001:db8::aaaa", true),
               entry("2001:db8::bbbb", false, true), entry("2001:db8::1"), entry("2001:db8::2")})
        << true << "2001:db8::1";
    // The long, upper-case form must come out in the short lower-case form, so an equal address is
    // always published as the same text.
    QTest::newRow("IPv6 written short")
        << up({entry("2001:0DB8:0000:0000:0000:0000:0000:0001")}) << true << "2001:db8::1";
    QTest::newRow("down") << InterfaceState{"wan0", false, false, {entry("192.0.2.1")}} << false
                          << "";
    QTest::newRow("up without carrier")
        << InterfaceState{"wan0", true, false, {entry("192.0.2.1")}} << false << "";
}

void AddressSourceTest::publishedAddress()
{
    QFETCH(InterfaceState, interface);
    QFETCH(bool, ipv6);
    QFETCH(QString, published);

    // An empty expected string stands for no address, because value_or turns nullopt into an empty
    // QString and QCOMPARE sees null and empty as equal.
    QCOMPARE(::publishedAddress(interface, ipv6).value_or(QString()), published);
}

void AddressSourceTest::dialUpUntilChosenOtherwise()
{
    FakeDialUp dialUp;
    int made = 0;
    // The factory counts its calls so the test can prove that a dial-up choice never builds a
    // source.
    SelectedAddressSource source(dialUp, [&](const AddressSourceChoice&) {
        ++made;
        return std::make_unique<FixedSource>("203.0.113.5");
    });
    QSignalSpy changes(&source, &AddressSource::changed);

    QCOMPARE(source.currentAddress(), std::nullopt);
    dialUp.connect(QStringLiteral("192.0.2.1"));
    QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("192.0.2.1")));
    // An address text the dial-up layer gives that is no address.
    dialUp.connect(QStringLiteral("x192.0.2.1"));
    QCOMPARE(source.currentAddress(), std::nullopt);
    QVERIFY(source.canHangUp());

    // What a settings file without a choice loads.
    source.choose(AddressSourceChoice{});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(made, 0);
}

void AddressSourceTest::choiceSwitchesTheSource()
{
    FakeDialUp dialUp;
    dialUp.connect(QStringLiteral("192.0.2.1"));
    QList<AddressSourceChoice> made;
    SelectedAddressSource source(dialUp, [&](const AddressSourceChoice& choice) {
        made << choice;
        return std::make_unique<FixedSource>(choice.interfaceName == "wan0" ? "203.0.113.5"
                                                                            : "198.51.100.7");
    });
    QSignalSpy changes(&source, &AddressSource::changed);

    const AddressSourceChoice wan0{AddressSourceKind::NetworkInterface, "wan0", false, {}};
    source.choose(wan0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("203.0.113.5")));
    QVERIFY(!source.canHangUp());

    // Choosing the source already in use again neither rebuilds it nor emits changed.
    source.choose(wan0);
    QCOMPARE(made.size(), 1);
    QCOMPARE(changes.count(), 1);

    source.choose({AddressSourceKind::NetworkInterface, "wan1", false, {}});
    QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("198.51.100.7")));
    QCOMPARE(changes.count(), 2);

    // Going back to dial-up uses the dial-up link directly, so the factory count stays at 2.
    source.choose(AddressSourceChoice{});
    QCOMPARE(source.currentAddress(), std::optional(QStringLiteral("192.0.2.1")));
    QVERIFY(source.canHangUp());
    QCOMPARE(made.size(), 2);
}

void AddressSourceTest::instantCheckWaitsForTheSendAndTheSetting()
{
    bool enabled = true;
    bool sending = false;
    int checks = 0;
    InstantCheck instant({.enabled = [&] { return enabled; },
                          .sendInProgress = [&] { return sending; },
                          .check = [&] { ++checks; }});

    // Two reports before the coalescing delay has passed produce a single check. The check of 0
    // right after them shows the check does not run inside sourceChanged.
    instant.sourceChanged();
    instant.sourceChanged();
    QCOMPARE(checks, 0);
    QTRY_COMPARE(checks, 1);
    QVERIFY(!instant.isPending());

    // A change during a send is checked once the send is over.
    sending = true;
    instant.sourceChanged();
    // Waiting three coalescing periods shows the check is held back, not just late, while a send
    // is in progress.
    QTest::qWait(3 * InstantCheck::COALESCE_MS);
    QCOMPARE(checks, 1);
    QVERIFY(instant.isPending());
    sending = false;
    // No new report is made here, so the held check runs on its own once the send has ended.
    QTRY_COMPARE(checks, 2);

    // Without automatic checks a change is only noted by the next manual one.
    enabled = false;
    instant.sourceChanged();
    // When the setting is off, the report is dropped instead of being kept pending for later.
    QTest::qWait(2 * InstantCheck::COALESCE_MS);
    QCOMPARE(checks, 2);
    QVERIFY(!instant.isPending());
}

void AddressSourceTest::refusedChoices_data()
{
    QTest::addColumn<AddressSourceChoice>("choice");
    QTest::addColumn<bool>("refused");

    using K = AddressSourceKind;
    // The rows reuse values the monitor could load. An interface name of 16 bytes is refused,
    // since Linux allows at most 15 bytes plus the terminating zero, and a web service needs an
    // https URL with a host.
    QTest::newRow("dial-up") << AddressSourceChoice{} << false;
    QTest::newRow("router") << AddressSourceChoice{K::Router, {}, false, {}} << false;
    QTest::newRow("interface") << AddressSourceChoice{K::NetworkInterface, "enp3s0", true, {}}
                               << false;
    QTest::newRow("interface without a name")
        << AddressSourceChoice{K::NetworkInterface, {}, false, {}} << true;
    QTest::newRow("interface name with a space")
        << AddressSourceChoice{K::NetworkInterface, "eth 0", false, {}} << true;
    QTest::newRow("interface name with a slash")
        << AddressSourceChoice{K::NetworkInterface, "../x", false, {}} << true;
    QTest::newRow("interface name of 16 bytes")
        << AddressSourceChoice{K::NetworkInterface, "abcdefghijklmnop", false, {}} << true;
    QTest::newRow("web service")
        << AddressSourceChoice{K::WebService, {}, false, "https://ip.example.net/"} << false;
    QTest::newRow("web service over plain http")
        << AddressSourceChoice{K::WebService, {}, false, "http://ip.example.net/"} << true;
    QTest::newRow("web service without a host")
        << AddressSourceChoice{K::WebService, {}, false, "https:///"} << true;
    QTest::newRow("web service without a URL")
        << AddressSourceChoice{K::WebService, {}, false, {}} << true;
}

void AddressSourceTest::refusedChoices()
{
    QFETCH(AddressSourceChoice, choice);
    QFETCH(bool, refused);

    // Only whether a refusal text exists is checked, not its wording.
    QCOMPARE(!addressSourceRefusal(choice).isEmpty(), refused);
}

void AddressSourceTest::whyNoAddressIsTracedOncePerReason()
{
    std::vector<InterfaceState> interfaces;
    InterfaceAddressSource source(QStringLiteral("wan0"), false, [&] { return interfaces; });
    FakeDialUp dialUp;
    DialUpAddressSource dialUpSource(dialUp);
    ProgramValues values;
    FakeLiveSettings settings;
    FakeSendControls controls;
    FakeClock clock;
    int sends = 0;
    // The first hook counts the sends the monitor makes, and the other two keep the monitor from
    // doing anything else through its hooks.
    const ConnectionMonitor::Hooks hooks{[&] { ++sends; }, [] { return false; }, [] {}};
    ConnectionMonitor monitor(values, settings, controls, source, clock, hooks);
    const auto checkWith = [&](std::vector<InterfaceState> now) {
        interfaces = std::move(now);
        monitor.timrCheckTimer();
    };

    // Seven checks leave four trace lines because a reason is written only when it differs from
    // the last one. The repeated down state adds nothing, the first good address clears the reason
    // and triggers the one send, and the second down state is written again.
    checkWith({});
    checkWith({{"wan0", false, false, {entry("192.0.2.1")}}});
    checkWith({{"wan0", false, false, {entry("192.0.2.1")}}});
    checkWith({{"wan0", true, true, {entry("fe80::1")}}});
    checkWith({{"wan0", true, true, {entry("192.0.2.1")}}});
    checkWith({{"wan0", true, true, {entry("192.0.2.1")}}});
    checkWith({{"wan0", false, false, {}}});
    QCOMPARE(controls.trace, (QStringList{"インターフェース wan0 がありません",
                                          "インターフェース wan0 はダウンしています",
                                          "インターフェース wan0 には IPv4 アドレスがありません",
                                          "インターフェース wan0 はダウンしています"}));
    QCOMPARE(sends, 1);

    interfaces = {{"wan0", true, true, {entry("192.0.2.1"), entry("fe80::1")}}};
    InterfaceAddressSource ipv6Source(QStringLiteral("wan0"), true, [&] { return interfaces; });
    // The reason is filled in by currentAddress(), so it must be called before whyNoAddress() is
    // read.
    ipv6Source.currentAddress();
    QCOMPARE(ipv6Source.whyNoAddress(),
             "インターフェース wan0 にはグローバル IPv6 アドレスがありません");

    // The remark keeps the latest reason from the first monitor's run, the interface being down.
    QCOMPARE(values.addressRemark, "インターフェース wan0 はダウンしています");

    // The dial-up link has nothing to add to 未接続です: its checks stay silent.
    FakeSendControls dialUpControls;
    ConnectionMonitor dialUpMonitor(values, settings, dialUpControls, dialUpSource, clock, hooks);
    dialUpMonitor.timrCheckTimer();
    QCOMPARE(dialUpControls.trace, QStringList());
}

// A site for the home network alone is the user's to choose: the address is
// published, and the trace says once that visitors from outside cannot
// reach it.
void AddressSourceTest::addressOutOfReachIsPublishedWithANote()
{
    std::vector<InterfaceState> interfaces;
    InterfaceAddressSource source(QStringLiteral("lan0"), false, [&] { return interfaces; });
    ProgramValues values;
    FakeLiveSettings settings;
    FakeSendControls controls;
    FakeClock clock;
    int sends = 0;
    ConnectionMonitor monitor(values, settings, controls, source, clock,
                              {[&] { ++sends; }, [] { return false; }, [] {}});
    const auto checkWith = [&](const char* address) {
        interfaces = {{"lan0", true, true, {entry(address)}}};
        monitor.timrCheckTimer();
    };

    // The second check with the same address neither sends again nor repeats the note, so both the
    // send count and the trace stay at one.
    checkWith("192.168.0.7");
    checkWith("192.168.0.7");
    QCOMPARE(sends, 1);
    QCOMPARE(values.currentIp, "192.168.0.7");
    const QString note =
        "インターフェース lan0 のアドレス 192.168.0.7 は家庭や会社の中だけのアドレス"
        "（プライベートアドレス）です。インターネットからは届きませんが、"
        "選ばれたとおり公開します";
    QCOMPARE(controls.trace, QStringList{note});
    QCOMPARE(values.addressRemark, note);

    // A public address clears the remark, while the earlier note stays in the trace.
    checkWith("203.0.113.7");
    QCOMPARE(sends, 2);
    QCOMPARE(values.addressRemark, QString());
    // A carrier-grade NAT address is published too and adds its own note, bringing the trace to
    // two lines.
    checkWith("100.64.0.9");
    QCOMPARE(sends, 3);
    QCOMPARE(controls.trace.size(), 2);
    QVERIFY(controls.trace.last().contains("100.64.0.9 はプロバイダーの内側のアドレスです"));
}
