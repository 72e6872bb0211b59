#pragma once

#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <optional>

// The address in an answer that should hold one IPv4 or IPv6 address and
// nothing else but white space around it; none when the answer holds
// anything else. Whether visitors can reach it is reachOf's question.
std::optional<QHostAddress> addressInAnswer(QByteArrayView answer);

// Who can reach an address. The documentation ranges (192.0.2.0/24,
// 198.51.100.0/24, 203.0.113.0/24, 2001:db8::/32) count as the internet: they
// stand for it in examples and tests.
enum class AddressReach {
    Internet,
    PrivateNetwork,  // 10/8, 172.16/12, 192.168/16: a home or office network
    CarrierGradeNat, // 100.64/10: shared inside a provider's network
    UniqueLocal,     // fc00::/7: IPv6 of a site's own
    LinkLocal,       // 169.254/16, fe80::/10: one network segment
    Loopback,        // 127/8, ::1: this machine
    Unspecified,     // 0/8, ::: no address at all
    Multicast,       // 224/4, ff00::/8: a group, never one machine
    Reserved,        // 240/4 and the broadcast address
};

// An IPv4 address written as IPv6 (::ffff:a.b.c.d) reaches as far as the
// IPv4 address.
AddressReach reachOf(const QHostAddress& address);

// What the reach means, to follow "the address X is …" in a sentence.
QString reachText(AddressReach reach);
