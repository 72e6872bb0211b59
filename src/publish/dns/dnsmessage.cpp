/*
 * Builds TSIG-signed DNS requests with the ldns library and reads their answers. Each make
 * function assembles an ldns packet, either an RFC 2136 update through updatePacket or a query
 * through queryPacket, and passes it to signedRequest. signedRequest picks a random ID, signs and
 * serialises the packet, and keeps the request's MAC. readAnswer later parses the returned wire,
 * verifies its TSIG record against that kept MAC and the same key, and collects addresses and an
 * SOA owner. The ldns objects are held in unique_ptrs whose deleters call back into the same
 * LdnsLibrary.
 */
#include "dnsmessage.h"

#include "rivoerror.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include "ldnslibrary.h"

#include <cstdlib>
#include <memory>

namespace {

// How far the two clocks may differ for a signature to be believed (RFC 8945
// recommends 300 s).
constexpr uint16_t TSIG_FUDGE_SECONDS = 300;

// The deleters hold the library that frees, and have no default: a pointer
// cannot be kept without one.
struct PacketFree {
    explicit PacketFree(const LdnsLibrary* l) : library(l) {}
    const LdnsLibrary* library;
    void operator()(ldns_pkt* p) const { library->ldns_pkt_free(p); }
};
using Packet = std::unique_ptr<ldns_pkt, PacketFree>;

struct RdfFree {
    explicit RdfFree(const LdnsLibrary* l) : library(l) {}
    const LdnsLibrary* library;
    void operator()(ldns_rdf* r) const { library->ldns_rdf_deep_free(r); }
};
using Rdf = std::unique_ptr<ldns_rdf, RdfFree>;

struct RrListFree {
    explicit RrListFree(const LdnsLibrary* l) : library(l) {}
    const LdnsLibrary* library;
    // Deep free releases the list together with every record pushed into it, so records added with
    // push_rr belong to the list.
    void operator()(ldns_rr_list* l) const { library->ldns_rr_list_deep_free(l); }
};
using RrList = std::unique_ptr<ldns_rr_list, RrListFree>;

// The algorithms a key may name, as the TSIG record names them.
const std::pair<const char*, const char*> ALGORITHMS[] = {
    {"hmac-sha256", "hmac-sha256."}, {"hmac-sha512", "hmac-sha512."},
    {"hmac-sha384", "hmac-sha384."}, {"hmac-sha224", "hmac-sha224."},
    {"hmac-sha1", "hmac-sha1."},
};

const char* wireAlgorithmOf(const QString& algorithm)
{
    // Matching ignores case, so "HMAC-SHA256" maps to "hmac-sha256."; any name not in the table
    // gives null.
    for (const auto& [name, wireName] : ALGORITHMS) {
        if (algorithm.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return wireName;
    }
    return nullptr;
}

QByteArray absolute(const QString& name)
{
    QByteArray text = name.toLatin1();
    // Adds the dot only when it is missing: "example.org" and "example.org." both become
    // "example.org.".
    if (!text.endsWith('.'))
        text.append('.');
    return text;
}

Rdf dname(const LdnsLibrary& ldns, const QString& name)
{
    // A name that ldns cannot parse throws a user-facing error that quotes the name as given.
    Rdf rdf(ldns.ldns_dname_new_frm_str(absolute(name).constData()), RdfFree{&ldns});
    if (!rdf)
        throw RivoError(
            QCoreApplication::translate("DnsMessage", "名前 %1 は使えません。").arg(name));
    return rdf;
}

ldns_rr* newRr(const LdnsLibrary& ldns, const QString& owner, ldns_rr_type type,
               ldns_rr_class rrClass, uint32_t ttl)
{
    ldns_rr* rr = ldns.ldns_rr_new();
    // release() hands the owner name over to the record, which frees it along with itself.
    ldns.ldns_rr_set_owner(rr, dname(ldns, owner).release());
    ldns.ldns_rr_set_type(rr, type);
    ldns.ldns_rr_set_class(rr, rrClass);
    ldns.ldns_rr_set_ttl(rr, ttl);
    return rr;
}

ldns_rr_type typeOf(QAbstractSocket::NetworkLayerProtocol family)
{
    // Any family other than IPv6 is treated as IPv4.
    return family == QAbstractSocket::IPv6Protocol ? LDNS_RR_TYPE_AAAA : LDNS_RR_TYPE_A;
}

QByteArray rdfBytes(const LdnsLibrary& ldns, const ldns_rdf* rdf)
{
    // A null rdf, such as a missing TSIG field, gives an empty array instead of a read through
    // null.
    return rdf ? QByteArray(reinterpret_cast<const char*>(ldns.ldns_rdf_data(rdf)),
                            qsizetype(ldns.ldns_rdf_size(rdf)))
               : QByteArray();
}

QString rdfText(const LdnsLibrary& ldns, const ldns_rdf* rdf)
{
    char* text = ldns.ldns_rdf2str(rdf);
    const QString result = QString::fromLatin1(text);
    // The text from ldns is released with free once it has been copied into the QString.
    free(text);
    return result;
}

// Signs the packet with a fresh ID and puts it on the wire.
DnsRequest signedRequest(const LdnsLibrary& ldns, Packet packet, const TsigKey& key,
                         const QString& summary)
{
    // An algorithm outside the table is refused with the same message that tsigKeyRefusal gives.
    const char* algorithm = wireAlgorithmOf(key.algorithm);
    if (!algorithm)
        throw RivoError(tsigKeyRefusal(key));
    // The ID is drawn from the system generator over the full 16-bit range and is set before
    // signing, because the signature covers the header.
    const quint16 id = quint16(QRandomGenerator::system()->bounded(0x10000));
    ldns.ldns_pkt_set_id(packet.get(), id);
    // The fudge lets the server accept the request when the two clocks are up to 300 seconds
    // apart.
    if (ldns.ldns_pkt_tsig_sign(packet.get(), absolute(key.name).constData(),
                                key.secret.toLatin1().constData(), TSIG_FUDGE_SECONDS, algorithm,
                                nullptr) != LDNS_STATUS_OK)
        throw RivoError(QCoreApplication::translate(
            "DnsMessage", "TSIG 鍵で署名できません。鍵を確かめてください。"));
    uint8_t* wire = nullptr;
    size_t size = 0;
    if (ldns.ldns_pkt2wire(&wire, packet.get(), &size) != LDNS_STATUS_OK)
        throw RivoError(QCoreApplication::translate("DnsMessage", "DNS の要求を作れません。"));
    DnsRequest request;
    request.wire = QByteArray(reinterpret_cast<const char*>(wire), qsizetype(size));
    // The wire buffer from ldns_pkt2wire belongs to the caller, which frees it after copying.
    free(wire);
    request.id = id;
    // Field 3 of the TSIG record that signing added is its MAC; readAnswer needs it to verify the
    // answer.
    request.mac = rdfBytes(ldns, ldns.ldns_rr_rdf(ldns.ldns_pkt_tsig(packet.get()), 3));
    request.summary = summary;
    return request;
}

Packet updatePacket(const LdnsLibrary& ldns, const QString& zone, ldns_rr_list* prerequisites,
                    ldns_rr_list* updates)
{
    Packet packet(ldns.ldns_update_pkt_new(dname(ldns, zone).release(), LDNS_RR_CLASS_IN,
                                           prerequisites, updates, nullptr),
                  PacketFree{&ldns});
    if (!packet)
        throw RivoError(QCoreApplication::translate("DnsMessage", "DNS の要求を作れません。"));
    ldns.ldns_pkt_set_rd(packet.get(), false);
    return packet;
}

Packet queryPacket(const LdnsLibrary& ldns, const QString& name, ldns_rr_type type)
{
    Packet packet(ldns.ldns_pkt_query_new(dname(ldns, name).release(), type, LDNS_RR_CLASS_IN, 0),
                  PacketFree{&ldns});
    if (!packet)
        throw RivoError(QCoreApplication::translate("DnsMessage", "DNS の要求を作れません。"));
    return packet;
}

QString typeName(QAbstractSocket::NetworkLayerProtocol family)
{
    return family == QAbstractSocket::IPv6Protocol ? QStringLiteral("AAAA") : QStringLiteral("A");
}

} // namespace

QString tsigKeyRefusal(const TsigKey& key)
{
    // Checks run in a fixed order: missing name, bad name syntax, hmac-md5, unknown algorithm,
    // then the secret. Only the first failure is returned.
    if (key.name.trimmed().isEmpty())
        return QCoreApplication::translate("DnsMessage", "TSIG 鍵の名前がありません。");
    if (const QString refusal = dnsNameRefusal(key.name); !refusal.isEmpty())
        return refusal;
    // hmac-md5 is caught by prefix before the table lookup, so it gets its own message instead of
    // the generic unknown-algorithm one.
    if (key.algorithm.startsWith(QLatin1String("hmac-md5"), Qt::CaseInsensitive))
        return QCoreApplication::translate(
            "DnsMessage", "hmac-md5 は使えません。安全でないため RFC 8945 で使われなくなりました。"
                          "hmac-sha256 の鍵を作ってください。");
    if (!wireAlgorithmOf(key.algorithm))
        return QCoreApplication::translate(
                   "DnsMessage",
                   "TSIG のアルゴリズム %1 は使えません"
                   "（hmac-sha256、hmac-sha512、hmac-sha384、hmac-sha224、hmac-sha1）。")
            .arg(key.algorithm);
    // Decoding is strict: any non-base64 character fails, and a secret that decodes to no bytes is
    // refused too.
    const auto secret = QByteArray::fromBase64Encoding(key.secret.toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (key.secret.isEmpty() || !secret || secret.decoded.isEmpty())
        return QCoreApplication::translate("DnsMessage",
                                           "TSIG 鍵の秘密がないか、base64 になっていません。");
    return {};
}

QString tsigErrorText(const DnsAnswer& answer, const TsigKey& key)
{
    switch (answer.tsigError) {
    case TSIG_BADKEY:
        return (QCoreApplication::translate("DnsMessage",
                                            "DNSサーバーは TSIG 鍵 %1 を知りません（BADKEY）。"
                                            "鍵の名前とアルゴリズムを確かめてください。")
                    .arg(key.name));
    case TSIG_BADSIG:
        return (QCoreApplication::translate("DnsMessage",
                                            "DNSサーバーは署名を認めません（BADSIG）。"
                                            "TSIG 鍵の秘密を確かめてください。"));
    case TSIG_BADTIME: {
        // The difference is server time minus local time. With the server at 1000 s and this
        // computer at 940 s it is 60, shown as 60 seconds ahead; a missing server time gives 0.
        const qint64 difference = answer.serverTime ? answer.serverTime->toSecsSinceEpoch() -
                                                          QDateTime::currentSecsSinceEpoch()
                                                    : 0;
        return (QCoreApplication::translate("DnsMessage",
                                            "DNSサーバーとこのコンピューターの時計が合いません"
                                            "（BADTIME、サーバーの時計が %1 秒%2）。"
                                            "時計を合わせてください。")
                    .arg(std::abs(difference))
                    .arg(difference >= 0
                             ? QCoreApplication::translate("DnsMessage", "進んでいます")
                             : QCoreApplication::translate("DnsMessage", "遅れています")));
    }
    default:
        return {};
    }
}

QString dnsNameRefusal(const QString& name)
{
    // Each label is 1 to 63 characters of letters, digits, '_' and '-', with no '-' at either end;
    // the anchoring makes the whole label match.
    static const QRegularExpression label(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?")));
    QString text = name;
    // Only one trailing dot is stripped, so "a..b" or "a.b.." leaves an empty label, which fails
    // the pattern.
    if (text.endsWith(u'.'))
        text.chop(1);
    const QStringList labels = text.split(u'.');
    // The 253-character limit applies to the text without its trailing dot.
    const bool fits = !text.isEmpty() && text.size() <= 253 &&
                      std::all_of(labels.begin(), labels.end(),
                                  [](const QString& l) { return label.match(l).hasMatch(); });
    return fits ? QString()
                : QCoreApplication::translate("DnsMessage", "名前 %1 は DNS の名前になりません。")
                      .arg(name);
}

DnsRequest makeAddressUpdate(const LdnsLibrary& ldns, const QString& zone, const QString& name,
                             const QHostAddress& address, int ttl, const TsigKey& key)
{
    const auto family = address.protocol();
    const ldns_rr_type type = typeOf(family);
    RrList updates(ldns.ldns_rr_list_new(), RrListFree{&ldns});
    // An RR of class ANY with TTL 0 and no data deletes the whole RRset of that type (RFC 2136).
    // The name's old addresses of this family therefore go before the new one is added, in the
    // same message.
    ldns.ldns_rr_list_push_rr(updates.get(), newRr(ldns, name, type, LDNS_RR_CLASS_ANY, 0));
    // Once pushed, the record belongs to the list; the pointer is kept only to attach its address
    // data.
    ldns_rr* add = newRr(ldns, name, type, LDNS_RR_CLASS_IN, uint32_t(ttl));
    ldns.ldns_rr_list_push_rr(updates.get(), add);
    if (family == QAbstractSocket::IPv6Protocol) {
        // Q_IPV6ADDR already holds network byte order, and the IPv4 address is converted to
        // big-endian, so both reach ldns as wire bytes.
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        ldns.ldns_rr_push_rdf(add, ldns.ldns_rdf_new_frm_data(LDNS_RDF_TYPE_AAAA, 16, bytes.c));
    } else {
        const quint32 ip = qToBigEndian(address.toIPv4Address());
        ldns.ldns_rr_push_rdf(add, ldns.ldns_rdf_new_frm_data(LDNS_RDF_TYPE_A, 4, &ip));
    }
    return signedRequest(ldns, updatePacket(ldns, zone, nullptr, updates.get()), key,
                         QStringLiteral("UPDATE %1: %2 %3 %4 %5")
                             .arg(zone, name)
                             .arg(ttl)
                             .arg(typeName(family), address.toString()));
}

DnsRequest makeAddressDeletion(const LdnsLibrary& ldns, const QString& zone, const QString& name,
                               const TsigKey& key)
{
    RrList updates(ldns.ldns_rr_list_new(), RrListFree{&ldns});
    // Both families are deleted, so after this update the name has neither A nor AAAA records.
    for (const ldns_rr_type type : {LDNS_RR_TYPE_A, LDNS_RR_TYPE_AAAA})
        ldns.ldns_rr_list_push_rr(updates.get(), newRr(ldns, name, type, LDNS_RR_CLASS_ANY, 0));
    return signedRequest(ldns, updatePacket(ldns, zone, nullptr, updates.get()), key,
                         QStringLiteral("UPDATE %1: %2 A AAAA %3")
                             .arg(zone, name, QCoreApplication::translate("DnsMessage", "削除")));
}

DnsRequest makeZoneCheck(const LdnsLibrary& ldns, const QString& zone, const TsigKey& key)
{
    RrList prerequisites(ldns.ldns_rr_list_new(), RrListFree{&ldns});
    // A prerequisite of class ANY, type SOA and no data requires that the SOA RRset exists (RFC
    // 2136). The update succeeds only where the zone's SOA is present, and it changes nothing.
    ldns.ldns_rr_list_push_rr(prerequisites.get(),
                              newRr(ldns, zone, LDNS_RR_TYPE_SOA, LDNS_RR_CLASS_ANY, 0));
    // ldns makes no update message without an update section, even an empty one.
    const RrList noUpdates(ldns.ldns_rr_list_new(), RrListFree{&ldns});
    return signedRequest(ldns, updatePacket(ldns, zone, prerequisites.get(), noUpdates.get()), key,
                         QStringLiteral("UPDATE %1: SOA exists").arg(zone));
}

DnsRequest makeAddressQuery(const LdnsLibrary& ldns, const QString& name,
                            QAbstractSocket::NetworkLayerProtocol family, const TsigKey& key)
{
    return signedRequest(ldns, queryPacket(ldns, name, typeOf(family)), key,
                         QStringLiteral("QUERY %1 %2").arg(name, typeName(family)));
}

DnsRequest makeSoaQuery(const LdnsLibrary& ldns, const QString& name, const TsigKey& key)
{
    return signedRequest(ldns, queryPacket(ldns, name, LDNS_RR_TYPE_SOA), key,
                         QStringLiteral("QUERY %1 SOA").arg(name));
}

DnsAnswer readAnswer(const LdnsLibrary& ldns, const QByteArray& wire, const DnsRequest& request,
                     const TsigKey& key)
{
    DnsAnswer answer;
    ldns_pkt* parsed = nullptr;
    if (ldns.ldns_wire2pkt(&parsed, reinterpret_cast<const uint8_t*>(wire.constData()),
                           size_t(wire.size())) != LDNS_STATUS_OK)
        return answer;
    const Packet packet(parsed, PacketFree{&ldns});
    answer.rcode = ldns.ldns_pkt_get_rcode(packet.get());
    answer.truncated = ldns.ldns_pkt_tc(packet.get());

    const ldns_rr* tsig = ldns.ldns_pkt_tsig(packet.get());
    if (!tsig) {
        answer.check = DnsAnswer::Check::Unsigned;
    } else {
        // Field 5 of the TSIG record is its error and field 6 its other data; an error field not
        // exactly 2 bytes long leaves tsigError at 0.
        const QByteArray error = rdfBytes(ldns, ldns.ldns_rr_rdf(tsig, 5));
        if (error.size() == 2)
            answer.tsigError = qFromBigEndian<quint16>(error.constData());
        // A TSIG error replaces the header code, so callers see BADKEY, BADSIG or BADTIME through
        // rcode.
        answer.rcode = answer.tsigError != 0 ? answer.tsigError : answer.rcode;
        const QByteArray other = rdfBytes(ldns, ldns.ldns_rr_rdf(tsig, 6));
        if (answer.tsigError == TSIG_BADTIME && other.size() == 8) {
            qint64 seconds = 0;
            // The first two of the 8 bytes are skipped; bytes 2 to 7 are shifted in one at a time
            // as a 48-bit big-endian count of seconds since the epoch.
            for (int i = 2; i < 8; ++i)
                seconds = (seconds << 8) | quint8(other[i]);
            answer.serverTime = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        }
        // The request's MAC is wrapped back into an rdf, because the answer's signature covers the
        // MAC of the request it answers.
        const Rdf mac(ldns.ldns_rdf_new_frm_data(LDNS_RDF_TYPE_INT16_DATA,
                                                 size_t(request.mac.size()),
                                                 request.mac.constData()),
                      RdfFree{&ldns});
        const bool verified = ldns.ldns_pkt_tsig_verify(
            packet.get(), reinterpret_cast<const uint8_t*>(wire.constData()), size_t(wire.size()),
            absolute(key.name).constData(), key.secret.toLatin1().constData(), mac.get());
        // Even an unverified answer keeps its rcode, TSIG error and records; only check tells
        // callers whether to believe them.
        answer.check = verified ? DnsAnswer::Check::Signed : DnsAnswer::Check::WronglySigned;
    }

    const ldns_rr_list* question = ldns.ldns_pkt_question(packet.get());
    // Address records must match the owner of the first question; without a question, no addresses
    // are taken.
    const ldns_rdf* asked = question && ldns.ldns_rr_list_rr_count(question) > 0
                                ? ldns.ldns_rr_owner(ldns.ldns_rr_list_rr(question, 0))
                                : nullptr;
    for (const ldns_rr_list* section :
         {ldns.ldns_pkt_answer(packet.get()), ldns.ldns_pkt_authority(packet.get())}) {
        for (size_t i = 0; section && i < ldns.ldns_rr_list_rr_count(section); ++i) {
            const ldns_rr* rr = ldns.ldns_rr_list_rr(section, i);
            const ldns_rr_type type = ldns.ldns_rr_get_type(rr);
            // Only the first SOA in the answer or authority section sets soaOwner. Later SOAs are
            // skipped entirely, and no SOA is ever taken as an address.
            if (type == LDNS_RR_TYPE_SOA && answer.soaOwner.isEmpty()) {
                answer.soaOwner = rdfText(ldns, ldns.ldns_rr_owner(rr));
                continue;
            }
            // Address records come only from the answer section and only for the asked name,
            // compared as DNS names.
            if (section != ldns.ldns_pkt_answer(packet.get()) || !asked ||
                ldns.ldns_dname_compare(ldns.ldns_rr_owner(rr), asked) != 0)
                continue;
            const QByteArray data = rdfBytes(ldns, ldns.ldns_rr_rdf(rr, 0));
            // Records whose data has the wrong length for their type are ignored.
            if (type == LDNS_RR_TYPE_A && data.size() == 4)
                answer.addresses << QHostAddress(qFromBigEndian<quint32>(data.constData()));
            else if (type == LDNS_RR_TYPE_AAAA && data.size() == 16)
                answer.addresses << QHostAddress(reinterpret_cast<const quint8*>(data.constData()));
        }
    }
    return answer;
}

QString rcodeName(int rcode)
{
    static const char* const NAMES[] = {"NOERROR", "FORMERR", "SERVFAIL", "NXDOMAIN",
                                        "NOTIMP",  "REFUSED", "YXDOMAIN", "YXRRSET",
                                        "NXRRSET", "NOTAUTH", "NOTZONE"};
    // Codes 0 to 10 come from the table and 16 to 18 by name; any other gives "RCODE n", so 11
    // gives "RCODE 11".
    if (rcode >= 0 && rcode < int(std::size(NAMES)))
        return QLatin1String(NAMES[rcode]);
    switch (rcode) {
    case TSIG_BADSIG:
        return QStringLiteral("BADSIG");
    case TSIG_BADKEY:
        return QStringLiteral("BADKEY");
    case TSIG_BADTIME:
        return QStringLiteral("BADTIME");
    default:
        return QStringLiteral("RCODE %1").arg(rcode);
    }
}
