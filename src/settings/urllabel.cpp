#include "urllabel.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

UrlLabel::UrlLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab as a link in a browser is, and opened with Enter or
    // the space bar.
    setFocusPolicy(Qt::StrongFocus);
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

void UrlLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        QDesktopServices::openUrl(m_url);
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void UrlLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void UrlLabel::setHeld(bool held)
{
    m_held = held;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, held ? Qt::red : Qt::blue);
    setPalette(colours);
}
