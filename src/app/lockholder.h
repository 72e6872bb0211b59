#pragma once

#include <QString>

// Which copy holds the single-instance lock, for the message of a second
// start: "ヘッドレス" or "デスクトップ" and its process id, or an empty text
// when the lock names no living process.
QString lockHolderText(const QString& lockFilePath);

// The name of the program file that a copy without a window runs.
inline const QString HEADLESS_EXECUTABLE = QStringLiteral("rivo-headless");
