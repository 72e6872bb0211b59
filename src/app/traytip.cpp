/*
 * Walks the tip, adding each character's Shift_JIS width, and keeps the longest beginning within
 * the limit.
 */
#include "traytip.h"

namespace {

int shiftJisBytes(char32_t c)
{
    const bool singleByte = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
    return singleByte ? 1 : 2;
}

} // namespace

QString cutTrayTip(const QString& tip)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < tip.size()) {
        const bool pair =
            i + 1 < tip.size() && tip.at(i).isHighSurrogate() && tip.at(i + 1).isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(tip.at(i), tip.at(i + 1)) : tip.at(i).unicode();
        bytes += shiftJisBytes(c);
        // The character that would pass the limit is left out: 62 bytes and then a kanji make 64,
        // so the tip ends before it.
        if (bytes > TRAY_TIP_BYTES)
            break;
        i += pair ? 2 : 1;
    }
    return tip.left(i);
}
