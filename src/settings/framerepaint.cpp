/*
 * A single-shot timer of FRAME_MS ties hold to release: hold switches updates off and starts the
 * timer, and its timeout calls release.
 */
#include "framerepaint.h"

FrameRepaint::FrameRepaint(QList<QWidget*> widgets, std::function<void()> atFrameEnd,
                           QObject* parent)
    : QObject(parent), m_atFrameEnd(std::move(atFrameEnd))
{
    for (QWidget* widget : widgets)
        m_widgets << widget;
    m_frame.setSingleShot(true);
    m_frame.setInterval(FRAME_MS);
    connect(&m_frame, &QTimer::timeout, this, &FrameRepaint::release);
}

void FrameRepaint::hold()
{
    // A hold during a running frame neither restarts the timer nor waits longer, so changes that
    // never stop still repaint every 16 ms.
    if (m_frame.isActive())
        return;
    for (QWidget* widget : std::as_const(m_widgets)) {
        if (widget)
            widget->setUpdatesEnabled(false);
    }
    m_frame.start();
}

// Updates enabled again repaint the whole widget once.
void FrameRepaint::release()
{
    if (m_atFrameEnd)
        m_atFrameEnd();
    for (QWidget* widget : std::as_const(m_widgets)) {
        if (widget)
            widget->setUpdatesEnabled(true);
    }
}
