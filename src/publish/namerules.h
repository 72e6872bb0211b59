#pragma once

#include <QString>

struct ServerReview;

// The rules over the values of a review that publishes a name, as both the
// settings window's 記憶 and `rivo --set` apply them.

inline constexpr quint16 DNS_SERVER_PORT = 53;
inline constexpr int MAX_DNS_TTL = 7 * 24 * 60 * 60;

// Why a name server field cannot be used ("host" or "host:port", port 53 when
// none is given), or empty when it can.
QString dnsServerRefusal(const QString& server);

// Why a TSIG algorithm cannot sign, or empty when it can.
QString tsigAlgorithmRefusal(const QString& algorithm);

// Why the review's DNS update values cannot publish its name, naming the
// field, or empty when they can. The values are taken as the update takes
// them: without the white space around them.
QString dnsUpdateRefusal(const ServerReview& review);

// Why the review's dynamic DNS service values cannot publish its names,
// naming the field, or empty when they can.
QString serviceUpdateRefusal(const ServerReview& review);

// The refusal of the review's own method: empty for a page, whose values
// the required-field check covers.
QString publishedNameRefusal(const ServerReview& review);
