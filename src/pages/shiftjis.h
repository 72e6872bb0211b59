#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Encodes text as Shift_JIS the way browsers read a page that declares
// Shift_JIS (windows-31j). Characters typed on Linux that have a windows-31j
// twin (WAVE DASH, MINUS SIGN, ...) take the twin's code; a character whose
// bytes a browser would not read back as that character becomes an HTML
// numeric character reference.
QByteArray toShiftJis(QStringView text);

// The text that browsers read from Shift_JIS bytes.
QString fromShiftJis(QByteArrayView bytes);
