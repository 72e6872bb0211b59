// Writes the Shift_JIS table that the program encodes and decodes pages with,
// taken from the C library's windows-31j converter when building: the running
// program then needs no converter library, whose tables would stay resident
// after the first page.
//
// Usage: makeshiftjistable <header to write>

#include "shiftjiscodes.h"

#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

namespace {

// The character of one two-byte code, when the code is one character of the
// Basic Multilingual Plane.
std::optional<char16_t> characterOf(iconv_t converter, int pointer)
{
    const ShiftJisBytes code = bytesOfPointer(pointer);
    char in[2] = {char(code.lead), char(code.trail)};
    char* inPtr = in;
    size_t inLeft = sizeof in;
    char32_t out[2] = {};
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const size_t converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    if (converted == size_t(-1) || inLeft != 0 || outLeft != sizeof out - sizeof(char32_t) ||
        out[0] == 0 || out[0] > 0xFFFF)
        return std::nullopt;
    return char16_t(out[0]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: makeshiftjistable <header to write>\n";
        return 2;
    }
    const iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == iconv_t(-1)) {
        std::perror("makeshiftjistable: the C library has no CP932 converter");
        return 1;
    }

    std::ofstream header(argv[1], std::ios::trunc);
    header << "// Written by makeshiftjistable from the C library's windows-31j converter.\n"
              "#pragma once\n\n#include \"shiftjiscodes.h\"\n\n#include <array>\n\n"
              "// The character of each two-byte code by its pointer, 0 for none; the\n"
              "// user-defined area is left to isUserDefinedPointer().\n"
              "constexpr std::array<char16_t, SHIFT_JIS_POINTERS> SHIFT_JIS_CHARACTERS = {";

    // The first code of a character that has several is the one it goes out
    // as, passing over the NEC-selected IBM rows as browsers do when they
    // encode.
    std::map<char16_t, int> pointerOfCharacter;
    for (int pointer = 0; pointer < SHIFT_JIS_POINTERS; ++pointer) {
        std::optional<char16_t> character;
        if (!isUserDefinedPointer(pointer))
            character = characterOf(converter, pointer);
        header << (pointer % 12 ? " " : "\n    ") << "0x" << std::hex << int(character.value_or(0))
               << std::dec << ',';
        if (!character)
            continue;
        const auto [known, added] = pointerOfCharacter.try_emplace(*character, pointer);
        if (!added && isNecSelectedIbmPointer(known->second) && !isNecSelectedIbmPointer(pointer))
            known->second = pointer;
    }
    iconv_close(converter);

    header
        << "\n};\n\n// Each character of the table with the pointer it goes out as, by character.\n"
           "constexpr std::array<ShiftJisCode, "
        << pointerOfCharacter.size() << "> SHIFT_JIS_CODES = {{";
    int column = 0;
    for (const auto& [character, pointer] : pointerOfCharacter)
        header << (column++ % 6 ? " " : "\n    ") << "{0x" << std::hex << int(character) << ", "
               << std::dec << pointer << "},";
    header << "\n}};\n";
    header.close();
    return header ? 0 : 1;
}
