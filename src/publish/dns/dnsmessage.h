#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

class LdnsLibrary;

// A TSIG key (RFC 8945) as the review holds it: its name, its algorithm
// ("hmac-sha256", …) and its secret in base64.
struct TsigKey {
    QString name;
    QString algorithm;
    QString secret;
};

// Why a key cannot sign, or empty when it can. hmac-md5 is refused: RFC 8945
// no longer allows it.
QString tsigKeyRefusal(const TsigKey& key);

// Why a name cannot be a DNS owner name (labels of letters, digits, '-' and
// '_', 63 bytes each, 253 in all), or empty when it can. A trailing dot is
// allowed.
QString dnsNameRefusal(const QString& name);

// A signed request as it goes on the wire, with what its answer is checked
// against.
struct DnsRequest {
    QByteArray wire;
    quint16 id = 0;
    QByteArray mac;  // the request's TSIG MAC, which the answer's MAC covers
    QString summary; // what the request asks, for the trace
};

// The update of one name (RFC 2136): its RRset of the address's type deleted
// and the address added, in one message. With `prerequisiteOnly` it only asks
// whether the zone exists: a signed update that changes nothing.
DnsRequest makeAddressUpdate(const LdnsLibrary& ldns, const QString& zone, const QString& name,
                             const QHostAddress& address, int ttl, const TsigKey& key);
DnsRequest makeZoneCheck(const LdnsLibrary& ldns, const QString& zone, const TsigKey& key);
// The deletion of the name's address records, its A and its AAAA RRsets, in
// one message.
DnsRequest makeAddressDeletion(const LdnsLibrary& ldns, const QString& zone, const QString& name,
                               const TsigKey& key);
// A signed query for the name's records of the address's type, or for the
// SOA that names its zone.
DnsRequest makeAddressQuery(const LdnsLibrary& ldns, const QString& name,
                            QAbstractSocket::NetworkLayerProtocol family, const TsigKey& key);
DnsRequest makeSoaQuery(const LdnsLibrary& ldns, const QString& name, const TsigKey& key);

// An answer, read and checked against its request.
struct DnsAnswer {
    enum class Check {
        Signed,        // signed with the key, over the request's MAC
        Unsigned,      // no TSIG record
        WronglySigned, // a TSIG record that the key does not verify
        Unreadable,    // not a DNS message
    };
    Check check = Check::Unreadable;
    int rcode = 0;     // the header's answer code
    int tsigError = 0; // the TSIG record's error (BADSIG 16, BADKEY 17, BADTIME 18)
    bool truncated = false;
    std::optional<QDateTime> serverTime; // the server's clock, with BADTIME
    QList<QHostAddress> addresses;       // A and AAAA records of the answer section
    QString soaOwner;                    // the owner of an SOA in the answer or authority
};
DnsAnswer readAnswer(const LdnsLibrary& ldns, const QByteArray& wire, const DnsRequest& request,
                     const TsigKey& key);

// What the server's refusal of the key (BADKEY, BADSIG, BADTIME, naming the
// clock difference) asks of the user; empty when the answer holds none.
// These refusals come unsigned, as RFC 8945 has them.
QString tsigErrorText(const DnsAnswer& answer, const TsigKey& key);

// The answer code's name: "NOERROR", "REFUSED", …, "BADTIME".
QString rcodeName(int rcode);

inline constexpr int RCODE_NOERROR = 0;
inline constexpr int RCODE_SERVFAIL = 2;
inline constexpr int RCODE_NXDOMAIN = 3;
inline constexpr int RCODE_REFUSED = 5;
inline constexpr int RCODE_NOTAUTH = 9;
inline constexpr int RCODE_NOTZONE = 10;
inline constexpr int TSIG_BADSIG = 16;
inline constexpr int TSIG_BADKEY = 17;
inline constexpr int TSIG_BADTIME = 18;
