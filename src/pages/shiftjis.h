#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Encodes text as Shift_JIS the way browsers read a page that declares
// Shift_JIS (windows-31j). Characters typed on Linux that have a windows-31j
// twin (WAVE DASH, MINUS SIGN, ...) take the twin's code; a character that
// Shift_JIS cannot hold becomes an HTML numeric character reference.
QByteArray toShiftJis(QStringView text);

QString fromShiftJis(QByteArrayView bytes);
