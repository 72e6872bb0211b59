#include "shiftjis.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr const char* CODEC_NAME = "Shift_JIS";

// Unicode's JIS mapping and the windows-31j mapping give different code points
// for these characters; browsers decode the bytes with the windows-31j one,
// while input methods on Linux type the other.
constexpr std::array<std::pair<char16_t, char16_t>, 6> JIS_TO_WINDOWS_31J = {{
    {u'\u301C', u'\uFF5E'}, // WAVE DASH -> FULLWIDTH TILDE
    {u'\u2212', u'\uFF0D'}, // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {u'\u2016', u'\u2225'}, // DOUBLE VERTICAL LINE -> PARALLEL TO
    {u'\u00A2', u'\uFFE0'}, // CENT SIGN -> FULLWIDTH CENT SIGN
    {u'\u00A3', u'\uFFE1'}, // POUND SIGN -> FULLWIDTH POUND SIGN
    {u'\u00AC', u'\uFFE2'}, // NOT SIGN -> FULLWIDTH NOT SIGN
}};

QString withWindows31jTwins(QStringView text)
{
    QString mapped = text.toString();
    for (QChar& c : mapped) {
        const auto twin = std::find_if(JIS_TO_WINDOWS_31J.begin(), JIS_TO_WINDOWS_31J.end(),
                                       [c](const auto& pair) { return pair.first == c; });
        if (twin != JIS_TO_WINDOWS_31J.end())
            c = twin->second;
    }
    return mapped;
}

QByteArray characterReference(char32_t codePoint)
{
    return "&#" + QByteArray::number(quint32(codePoint)) + ';';
}

// Qt 6.4 keeps an encoder's error flag across resetState(), so every code
// point gets an encoder of its own.
QByteArray encodeEachCodePoint(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            out.append(char(unit));
            ++i;
            continue;
        }
        const bool pair =
            QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView character = text.sliced(i, pair ? 2 : 1);
        QStringEncoder encoder(CODEC_NAME);
        const QByteArray encoded = encoder.encode(character);
        if (encoder.hasError())
            out += characterReference(pair ? QChar::surrogateToUcs4(character[0], character[1])
                                           : char32_t(unit));
        else
            out += encoded;
        i += character.size();
    }
    return out;
}

} // namespace

QByteArray toShiftJis(QStringView text)
{
    const QString mapped = withWindows31jTwins(text);
    QStringEncoder encoder(CODEC_NAME);
    QByteArray encoded = encoder.encode(mapped);
    if (!encoder.hasError())
        return encoded;
    return encodeEachCodePoint(mapped);
}

QString fromShiftJis(QByteArrayView bytes)
{
    QStringDecoder decoder(CODEC_NAME);
    return decoder.decode(bytes);
}
