#pragma once

#include <cstdint>

// Two-byte Shift_JIS codes numbered in order ("pointers"): 188 trail bytes
// (0x40-0x7E, 0x80-0xFC) for each lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr int SHIFT_JIS_TRAILS_PER_LEAD = 188;
constexpr int SHIFT_JIS_POINTERS = 60 * SHIFT_JIS_TRAILS_PER_LEAD;

struct ShiftJisBytes {
    std::uint8_t lead;
    std::uint8_t trail;
};

// A character of the table and the pointer of the code it goes out as.
struct ShiftJisCode {
    char16_t character;
    std::uint16_t pointer;
};

constexpr bool isShiftJisLead(std::uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool isShiftJisTrail(std::uint8_t b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

constexpr int pointerOfBytes(ShiftJisBytes code)
{
    return (code.lead - (code.lead < 0xA0 ? 0x81 : 0xC1)) * SHIFT_JIS_TRAILS_PER_LEAD + code.trail -
           (code.trail < 0x7F ? 0x40 : 0x41);
}

constexpr ShiftJisBytes bytesOfPointer(int pointer)
{
    const int lead = pointer / SHIFT_JIS_TRAILS_PER_LEAD;
    const int trail = pointer % SHIFT_JIS_TRAILS_PER_LEAD;
    return {std::uint8_t(lead + (lead < 0x1F ? 0x81 : 0xC1)),
            std::uint8_t(trail + (trail < 0x3F ? 0x40 : 0x41))};
}

// Lead bytes 0xF0-0xF9 are the user-defined area: browsers read its codes as
// the private use characters from U+E000 on, in order.
constexpr int SHIFT_JIS_FIRST_USER_POINTER = 8836;
constexpr int SHIFT_JIS_LAST_USER_POINTER = 10715;
constexpr char16_t SHIFT_JIS_FIRST_USER_CHARACTER = 0xE000;

constexpr bool isUserDefinedPointer(int pointer)
{
    return pointer >= SHIFT_JIS_FIRST_USER_POINTER && pointer <= SHIFT_JIS_LAST_USER_POINTER;
}

// Lead bytes 0xED-0xEF hold the NEC-selected copies of characters that the IBM
// rows (0xFA-0xFC) also have; such a character goes out by its other code.
constexpr bool isNecSelectedIbmPointer(int pointer)
{
    return pointer >= 8272 && pointer <= 8835;
}
