#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Lets a few widgets repaint at most once per frame, however often their
// content changes: a send writes a trace line and a status for every reply of
// the server, far more often than a screen shows a frame. The first change
// holds the widgets' repaints for one frame; at its end they repaint once,
// with everything that changed. A change that is dear to make (laying out
// text) can wait for the frame's end too, given as atFrameEnd, which runs
// just before the repaint.
class FrameRepaint : public QObject {
public:
    static constexpr int FRAME_MS = 16;

    explicit FrameRepaint(QList<QWidget*> widgets, std::function<void()> atFrameEnd = {},
                          QObject* parent = nullptr);

    // Called before a change of the widgets' content.
    void hold();

private:
    void release();

    QList<QPointer<QWidget>> m_widgets;
    std::function<void()> m_atFrameEnd;
    QTimer m_frame;
};
