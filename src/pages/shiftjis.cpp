#include "shiftjis.h"

#include "shiftjistable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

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

// Half-width katakana are the single bytes 0xA1-0xDF.
constexpr char16_t FIRST_HALF_WIDTH_KATAKANA = 0xFF61;
constexpr char16_t LAST_HALF_WIDTH_KATAKANA = 0xFF9F;
constexpr uchar FIRST_KATAKANA_BYTE = 0xA1;
constexpr uchar LAST_KATAKANA_BYTE = 0xDF;

char16_t windows31jTwin(char16_t c)
{
    const auto twin = std::find_if(JIS_TO_WINDOWS_31J.begin(), JIS_TO_WINDOWS_31J.end(),
                                   [c](const auto& pair) { return pair.first == c; });
    return twin == JIS_TO_WINDOWS_31J.end() ? c : twin->second;
}

void appendCode(int pointer, QByteArray& out)
{
    const ShiftJisBytes code = bytesOfPointer(pointer);
    out += char(code.lead);
    out += char(code.trail);
}

// The pointer of the code that a browser reads back as the character, or -1.
int pointerOfCharacter(char16_t c)
{
    if (c >= SHIFT_JIS_FIRST_USER_CHARACTER && c <= SHIFT_JIS_FIRST_USER_CHARACTER +
                                                        SHIFT_JIS_LAST_USER_POINTER -
                                                        SHIFT_JIS_FIRST_USER_POINTER)
        return c - SHIFT_JIS_FIRST_USER_CHARACTER + SHIFT_JIS_FIRST_USER_POINTER;
    const auto code = std::lower_bound(
        SHIFT_JIS_CODES.begin(), SHIFT_JIS_CODES.end(), c,
        [](const ShiftJisCode& code, char16_t character) { return code.character < character; });
    return code != SHIFT_JIS_CODES.end() && code->character == c ? code->pointer : -1;
}

char16_t characterAtPointer(int pointer)
{
    if (isUserDefinedPointer(pointer))
        return char16_t(SHIFT_JIS_FIRST_USER_CHARACTER + pointer - SHIFT_JIS_FIRST_USER_POINTER);
    return SHIFT_JIS_CHARACTERS[pointer];
}

// ASCII and U+0080 are their own byte to a browser; a code point that no
// bytes give back goes out as an HTML numeric character reference.
void appendCodePoint(char32_t codePoint, QByteArray& out)
{
    if (codePoint <= 0x80) {
        out += char(codePoint);
        return;
    }
    if (codePoint >= FIRST_HALF_WIDTH_KATAKANA && codePoint <= LAST_HALF_WIDTH_KATAKANA) {
        out += char(codePoint - FIRST_HALF_WIDTH_KATAKANA + FIRST_KATAKANA_BYTE);
        return;
    }
    const int pointer = codePoint <= 0xFFFF ? pointerOfCharacter(char16_t(codePoint)) : -1;
    if (pointer >= 0)
        appendCode(pointer, out);
    else
        out += "&#" + QByteArray::number(quint32(codePoint)) + ';';
}

} // namespace

QByteArray toShiftJis(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            appendCodePoint(QChar::surrogateToUcs4(c, text[++i]), out);
        else
            appendCodePoint(windows31jTwin(c.unicode()), out);
    }
    return out;
}

// As browsers read it: a lead byte with a trail byte is one character when
// the code has one; otherwise the pair is one U+FFFD, except that a byte of
// ASCII after the lead byte stands for itself.
QString fromShiftJis(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        if (b <= 0x80) {
            text += QChar(b);
        } else if (b >= FIRST_KATAKANA_BYTE && b <= LAST_KATAKANA_BYTE) {
            text += QChar(FIRST_HALF_WIDTH_KATAKANA + b - FIRST_KATAKANA_BYTE);
        } else if (isShiftJisLead(b) && i + 1 < bytes.size()) {
            const auto trail = uchar(bytes[i + 1]);
            const char16_t c =
                isShiftJisTrail(trail) ? characterAtPointer(pointerOfBytes({b, trail})) : 0;
            text += c ? QChar(c) : QChar(QChar::ReplacementCharacter);
            if (c || trail >= 0x80)
                ++i;
        } else {
            text += QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}
