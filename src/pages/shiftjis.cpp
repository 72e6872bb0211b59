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

bool isLeadByte(uchar b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(uchar b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Single bytes that browsers read as the code point of the same value, but
// the converter's table does not: it swaps the three controls and lacks 0x80.
bool isMistakenByte(uchar b)
{
    return b == 0x1A || b == 0x1C || b == 0x7F || b == 0x80;
}

// Encodes the text if its bytes read back as the text, otherwise its halves,
// down to the single code points that a page cannot carry as Shift_JIS: the
// converter maps some characters one way only (U+F86F to the bytes of "№"),
// which a browser would show as another character. A fresh encoder each time:
// Qt 6.4 keeps an encoder's error flag across resetState().
void encodeOrSplit(QStringView text, QByteArray& out)
{
    QStringEncoder encoder(CODEC_NAME);
    const QByteArray encoded = encoder.encode(text);
    if (!encoder.hasError() && fromShiftJis(encoded) == text) {
        out += encoded;
        return;
    }
    if (isOneCodePoint(text)) {
        const char32_t codePoint = text.size() == 2 ? QChar::surrogateToUcs4(text[0], text[1])
                                                    : char32_t(text[0].unicode());
        // ASCII and U+0080 are their own byte to a browser.
        if (codePoint <= 0x80)
            out += char(codePoint);
        else
            out += characterReference(codePoint);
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

// The converter reads every two-byte code the way browsers do; the single
// bytes it gets wrong are taken as browsers take them.
QString fromShiftJis(QByteArrayView bytes)
{
    QString text;
    qsizetype runStart = 0;
    const auto decodeRun = [&](qsizetype end) {
        if (end > runStart) {
            QStringDecoder decoder(CODEC_NAME, QStringDecoder::Flag::Stateless);
            text += decoder.decode(bytes.sliced(runStart, end - runStart));
        }
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = uchar(bytes[i]);
        if (isLeadByte(b) && i + 1 < bytes.size() && isTrailByte(uchar(bytes[i + 1]))) {
            i += 2;
        } else if (isMistakenByte(b)) {
            decodeRun(i);
            text += QChar(b);
            runStart = ++i;
        } else {
            ++i;
        }
    }
    decodeRun(bytes.size());
    return text;
}
