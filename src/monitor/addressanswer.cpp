/*
 * Reads one IP address from a service's plain-text answer and tells how far that address reaches.
 * addressInAnswer trims the answer and caps its length. It then demands a strict IPv4 or IPv6
 * shape before QHostAddress parses the text, so looser forms that parser also takes never get
 * through. reachOf classifies an IPv4 address, including one written as IPv6, by prefix tests, and
 * any other address by byte tests. reachText turns the result into a translatable phrase.
 */
#include "addressanswer.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only space, tab, CR and LF are cut from either end; any other byte stays and later fails the
// shape tests.
QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isAsciiSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isAsciiSpace(text.back()))
        text.chop(1);
    return text;
}

// Four decimal parts without leading zeros: the parser behind QHostAddress
// also takes "1.2.3", "010.1.1.1" (octal) and "0x7f.0.0.1", which a service
// answering with an address never means.
bool isDottedQuad(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$)"));
    return form.match(text).hasMatch();
}

// Hex digits, colons and the dots of an embedded IPv4 part; no zone.
bool looksLikeIpv6(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^[0-9A-Fa-f:.]+$)"));
    // This only keeps out zones and stray text; a string such as ":::" passes here and is refused
    // later by setAddress.
    return text.contains(u':') && form.match(text).hasMatch();
}

bool inRange(quint32 address, quint32 network, int prefixLength)
{
    // A prefix of 0 is handled apart because shifting a 32-bit value by 32 is undefined. For 12
    // the mask is 0xfff00000, so 0xac1f0001 masks to 0xac100000.
    const quint32 mask = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
    return (address & mask) == network;
}

AddressReach reachOfIpv4(quint32 a)
{
    if (inRange(a, 0x00000000, 8))
        return AddressReach::Unspecified;
    if (inRange(a, 0x7f000000, 8))
        return AddressReach::Loopback;
    if (inRange(a, 0xa9fe0000, 16))
        return AddressReach::LinkLocal;
    if (inRange(a, 0x0a000000, 8) || inRange(a, 0xac100000, 12) || inRange(a, 0xc0a80000, 16))
        return AddressReach::PrivateNetwork;
    if (inRange(a, 0x64400000, 10))
        return AddressReach::CarrierGradeNat;
    if (inRange(a, 0xe0000000, 4))
        return AddressReach::Multicast;
    if (inRange(a, 0xf0000000, 4))
        return AddressReach::Reserved;
    return AddressReach::Internet;
}

AddressReach reachOfIpv6(const Q_IPV6ADDR& a)
{
    static const Q_IPV6ADDR unspecified{};
    Q_IPV6ADDR loopback{};
    loopback[15] = 1;
    if (std::equal(a.c, a.c + 16, unspecified.c))
        return AddressReach::Unspecified;
    if (std::equal(a.c, a.c + 16, loopback.c))
        return AddressReach::Loopback;
    // Link-local needs the top two bits of the second byte to be 10, so fe80 through febf match.
    // Unique local ignores the lowest bit of the first byte, taking in both fc and fd.
    if (a[0] == 0xff)
        return AddressReach::Multicast;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80)
        return AddressReach::LinkLocal;
    if ((a[0] & 0xfe) == 0xfc)
        return AddressReach::UniqueLocal;
    return AddressReach::Internet;
}

} // namespace

std::optional<QHostAddress> addressInAnswer(QByteArrayView answer)
{
    const QByteArrayView core = trimmed(answer);
    // 45 characters is the longest text form of an IPv6 address with an embedded IPv4 part.
    if (core.isEmpty() || core.size() > 45)
        return std::nullopt;
    const QString text = QString::fromLatin1(core);
    if (!isDottedQuad(text) && !looksLikeIpv6(text))
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(text))
        return std::nullopt;
    return address;
}

AddressReach reachOf(const QHostAddress& address)
{
    // toIPv4Address also succeeds for an IPv4-mapped IPv6 address, so ::ffff:a.b.c.d is judged by
    // its IPv4 ranges.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return reachOfIpv4(ipv4);
    return reachOfIpv6(address.toIPv6Address());
}

QString reachText(AddressReach reach)
{
    switch (reach) {
    case AddressReach::Internet:
        break;
    case AddressReach::PrivateNetwork:
        return QCoreApplication::translate(
            "AddressReach", "家庭や会社の中だけのアドレス（プライベートアドレス）です");
    case AddressReach::CarrierGradeNat:
        return QCoreApplication::translate(
            "AddressReach", "プロバイダーの内側のアドレスです（キャリアグレード NAT）");
    case AddressReach::UniqueLocal:
        return QCoreApplication::translate(
            "AddressReach", "家庭や会社の中だけの IPv6 アドレス（ユニークローカル）です");
    case AddressReach::LinkLocal:
        return QCoreApplication::translate(
            "AddressReach", "同じネットワークの中だけで使うアドレス（リンクローカル）です");
    case AddressReach::Loopback:
        return QCoreApplication::translate(
            "AddressReach", "このコンピューター自身を指すアドレス（ループバック）です");
    case AddressReach::Unspecified:
        return QCoreApplication::translate("AddressReach",
                                           "どのコンピューターも指さないアドレスです");
    case AddressReach::Multicast:
        return QCoreApplication::translate("AddressReach",
                                           "グループあてのアドレス（マルチキャスト）です");
    case AddressReach::Reserved:
        return QCoreApplication::translate("AddressReach", "使われていない予約済みのアドレスです");
    }
    // Internet leaves the switch and ends here, as does any value outside the enumerators.
    return QCoreApplication::translate("AddressReach", "インターネットのアドレスです");
}
