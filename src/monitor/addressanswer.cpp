#include "addressanswer.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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
    return text.contains(u':') && form.match(text).hasMatch();
}

} // namespace

std::optional<QString> addressInAnswer(QByteArrayView answer)
{
    const QByteArrayView core = trimmed(answer);
    if (core.isEmpty() || core.size() > 45)
        return std::nullopt;
    const QString text = QString::fromLatin1(core);
    if (!isDottedQuad(text) && !looksLikeIpv6(text))
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(text) || !address.isGlobal() || address.isLinkLocal())
        return std::nullopt;
    return address.toString();
}
