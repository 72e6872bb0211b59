#include "traceview.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The trace drops its oldest lines itself: the document's own maximum block
// count moves a cursor over each dropped line, which lays the line out.
// Nothing is undone in the trace, and a document that keeps no undo steps
// frees the text of the lines it drops.
TraceView::TraceView(QPlainTextEdit* edit, int capacity)
    : m_edit(edit), m_capacity(capacity), m_appended(size_t(capacity))
{
    m_edit->setUndoRedoEnabled(false);
}

void TraceView::append(const QString& line)
{
    // As appending it would, an empty line leaves an empty trace empty.
    if (line.isEmpty() && m_appended.isEmpty() && m_edit->document()->isEmpty())
        return;
    m_appended.append(line);
}

void TraceView::showAppended()
{
    if (m_appended.isEmpty())
        return;
    m_edit->appendPlainText(m_appended.take());
    dropOldest();
}

// A reader scrolled up keeps the lines in sight where they are, as the
// dropped lines move everything below them up.
void TraceView::dropOldest()
{
    QTextDocument* document = m_edit->document();
    const int excess = document->blockCount() - m_capacity;
    if (excess <= 0)
        return;
    QScrollBar* bar = m_edit->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const int top = bar->value();
    const int lines = document->lineCount();
    QTextCursor oldest(document);
    // Inside an edit block the cursor does not lay out where it moves to.
    oldest.beginEditBlock();
    oldest.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
    oldest.endEditBlock();
    if (!atEnd)
        bar->setValue(top - (lines - document->lineCount()));
}
