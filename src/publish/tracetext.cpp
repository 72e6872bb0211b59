/*
 * Makes server replies fit for the trace. Reply bytes become text as UTF-8, or as Shift_JIS once
 * UTF-8 decoding reports an error. Any text becomes one trace line, with its line-breaking
 * characters escaped and its length cut to maxChars plus an ellipsis.
 */
#include "tracetext.h"

#include "shiftjis.h"

#include <QStringDecoder>

namespace {

bool breaksTheLine(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

QString escaped(char16_t c)
{
    const bool byte = c <= 0xff;
    return QLatin1String(byte ? "\\x" : "\\u") +
           QString::number(c, 16).toUpper().rightJustified(byte ? 2 : 4, QLatin1Char('0'));
}

} // namespace

QString decodeReplyLine(QByteArrayView line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (!utf8.hasError())
        return text;
    return fromShiftJis(line);
}

QString traceText(QStringView text, qsizetype maxChars)
{
    QString shown;
    shown.reserve(std::min(text.size(), maxChars + 8));
    for (const QChar c : text) {
        // The loop stops once the text is past maxChars. A single escape of up to six characters
        // can carry it beyond that, and the cut below trims the excess.
        if (shown.size() > maxChars)
            break;
        if (breaksTheLine(c.unicode()))
            shown += escaped(c.unicode());
        else
            shown += c;
    }
    if (shown.size() <= maxChars)
        return shown;
    qsizetype cut = maxChars;
    if (shown.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    shown.truncate(cut);
    return shown + QStringLiteral("…");
}
