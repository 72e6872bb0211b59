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

bool isOneCodePoint(QStringView text)
{
    return text.size() == 1 ||
           (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
}

// Encodes the text if it can, otherwise its halves, down to the single code
// points that Shift_JIS cannot hold. A fresh encoder each time: Qt 6.4 keeps
// an encoder's error flag across resetState().
void encodeOrSplit(QStringView text, QByteArray& out)
{
    QStringEncoder encoder(CODEC_NAME);
    const QByteArray encoded = encoder.encode(text);
    if (!encoder.hasError()) {
        out += encoded;
        return;
    }
    if (isOneCodePoint(text)) {
        out += characterReference(text.size() == 2 ? QChar::surrogateToUcs4(text[0], text[1])
                                                   : char32_t(text[0].unicode()));
        return;
    }
    qsizetype half = text.size() / 2;
    if (text[half].isLowSurrogate() && text[half - 1].isHighSurrogate())
        ++half;
    encodeOrSplit(text.first(half), out);
    encodeOrSplit(text.sliced(half), out);
}

} // namespace

QByteArray toShiftJis(QStringView text)
{
    QByteArray out;
    encodeOrSplit(withWindows31jTwins(text), out);
    return out;
}

QString fromShiftJis(QByteArrayView bytes)
{
    QStringDecoder decoder(CODEC_NAME);
    return decoder.decode(bytes);
}
