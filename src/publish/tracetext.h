#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// How many characters of one line the trace shows; a longer line is cut and
// ends in "…".
inline constexpr qsizetype TRACE_LINE_CHARS = 512;

// A reply line as text: UTF-8 when its bytes are valid UTF-8, otherwise
// Shift_JIS, which Japanese servers still answer in.
QString decodeReplyLine(QByteArrayView line);

// A line as the trace shows it: every control character (C0, DEL, C1) and the
// two Unicode line separators written as "\xHH" / "\uHHHH", so that a server
// cannot start a trace line of its own, then cut to maxChars.
QString traceText(QStringView text, qsizetype maxChars = TRACE_LINE_CHARS);
