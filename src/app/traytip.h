#pragma once

#include <QString>

// The longest tip the notification area keeps, in bytes of Shift_JIS.
inline constexpr int TRAY_TIP_BYTES = 63;

// Cuts a tray tip to the longest beginning that fits in TRAY_TIP_BYTES bytes of
// Shift_JIS without splitting a double-byte character.
//
// ASCII and half-width katakana (U+FF61 to U+FF9F) take one byte, every other
// character two. A character outside the Basic Multilingual Plane (a surrogate
// pair) has no Shift_JIS form; it counts as one double-byte character and is
// kept or dropped whole, never split into its halves.
QString cutTrayTip(const QString& tip);
