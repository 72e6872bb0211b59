#pragma once

#include <QString>
#include <QStringList>

// The stored form of the review list: every name followed by CR LF.

// Splits at every CR LF, lone CR or lone LF. A break at the very end adds no
// name, an empty line between two breaks gives an empty name and an empty text
// gives no names.
QStringList splitListText(const QString& text);

// Each name followed by CR LF, the last one included.
QString joinListText(const QStringList& names);
