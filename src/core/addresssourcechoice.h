#pragma once

#include <QString>

// Where the public address comes from. The numbers are stored: never reorder.
enum class AddressSourceKind {
    DialUp = 0,           // the one active dial-up link
    NetworkInterface = 1, // a named network interface
    Router = 2,           // the home router, asked by UPnP
    WebService = 3,       // an HTTPS service that answers with the caller's address
};

struct AddressSourceChoice {
    AddressSourceKind kind = AddressSourceKind::DialUp;
    QString interfaceName; // for NetworkInterface
    bool ipv6 = false;     // NetworkInterface: publish its IPv6 address instead of the IPv4 one
    QString webServiceUrl; // for WebService

    bool operator==(const AddressSourceChoice&) const = default;
};

// The kind for a stored number; anything unknown is the dial-up link.
AddressSourceKind addressSourceKindOf(int stored);

// Why the choice cannot be used, or an empty text when it can.
QString addressSourceRefusal(const AddressSourceChoice& choice);
