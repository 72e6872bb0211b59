#include "urllabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

UrlLabel::UrlLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Only the underline is the label's own; face and size follow the window.
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
    setHeld(false);
}

void UrlLabel::setLink(const QUrl& url, const QString& text)
{
    m_url = url;
    setText(text);
    // Only the address itself is the link, not the room beside it.
    resize(sizeHint().width(), height());
}

void UrlLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setHeld(true);
    event->accept();
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_held)
        return;
    setHeld(false);
    event->accept();
    if (rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(m_url);
}

void UrlLabel::setHeld(bool held)
{
    m_held = held;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, held ? Qt::red : Qt::blue);
    setPalette(colours);
}
