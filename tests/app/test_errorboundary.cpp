/*
 * Throws from handlers that run in the event loop of a real RivoApplication. It checks that each
 * error's text reaches the recording box installed as the application's error box, and that events
 * queued after the throw still run.
 */
#include "recordingmessageboxes.h"
#include "rivoapplication.h"
#include "rivoerror.h"

#include <QTest>
#include <QTimer>

// An error that escapes a handler is shown in the "RIVO" box and the program
// goes on with its next events.
class TestErrorBoundary : public QObject {
    Q_OBJECT

public:
    explicit TestErrorBoundary(RecordingMessageBoxes& boxes) : m_boxes(boxes) {}

private slots:
    void errorInAHandlerIsShownAndTheProgramGoesOn()
    {
        m_boxes.messages.clear();
        bool laterEventRan = false;
        QTimer::singleShot(0, this,
                           [] { throw RivoError(QStringLiteral("ファイル x は開けません")); });
        // Zero-delay timers run in the order they were queued, so this one runs only if the throw
        // above did not stop event processing.
        QTimer::singleShot(0, this, [&] { laterEventRan = true; });
        QTRY_VERIFY(laterEventRan);
        QCOMPARE(m_boxes.messages, QStringList{QStringLiteral("ファイル x は開けません")});
    }

    void otherStandardErrorsAreShownToo()
    {
        m_boxes.messages.clear();
        QTimer::singleShot(0, this, [] { throw std::runtime_error("out of range"); });
        QTRY_COMPARE(m_boxes.messages, QStringList{QStringLiteral("out of range")});
    }

private:
    RecordingMessageBoxes& m_boxes;
};

// main is written by hand so that every test runs under RivoApplication with the recording box
// already in place.
int main(int argc, char** argv)
{
    RivoApplication app(argc, argv);
    RecordingMessageBoxes boxes;
    app.setErrorBox(&boxes);
    TestErrorBoundary test(boxes);
    return QTest::qExec(&test, argc, argv);
}

#include "test_errorboundary.moc"
