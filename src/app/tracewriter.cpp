/*
 * Writes trace entries as single lines: traceLine flattens an entry, writeLine encodes it as UTF-8
 * with a newline and flushes, and write also appends the entry to the log file, putting that log's
 * refusal on the stream once.
 */
#include "tracewriter.h"

#include "logfile.h"

QString traceLine(const QString& entry)
{
    QString line;
    line.reserve(entry.size());
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const QChar c = entry[i];
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            // A CR LF pair is one break, so it gives one space, not two.
            if (c == u'\r' && i + 1 < entry.size() && entry[i + 1] == u'\n')
                ++i;
            line += u' ';
        } else if (c.category() == QChar::Other_Control) {
            line += QChar::ReplacementCharacter;
        } else {
            line += c;
        }
    }
    return line;
}

void TraceWriter::write(const QString& entry)
{
    writeLine(entry);
    // A log refused is told once, here, where the trace goes on.
    if (m_log && !m_log->append(entry))
        if (const QString refusal = m_log->takeRefusal(); !refusal.isEmpty())
            writeLine(refusal);
}

void TraceWriter::writeLine(const QString& entry)
{
    const QByteArray bytes = traceLine(entry).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_stream);
    std::fflush(m_stream);
}
