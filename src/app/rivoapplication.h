#pragma once

#include <QApplication>
#include <QTranslator>

class MessageBoxes;

// The application object. It is the boundary for errors: an error that
// escapes an event handler is shown in the "RIVO" box and the program goes on.
class RivoApplication : public QApplication {
public:
    RivoApplication(int& argc, char** argv);

    void setErrorBox(MessageBoxes* boxes) { m_errorBox = boxes; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void showError(const QString& message);

    MessageBoxes* m_errorBox = nullptr;
    QTranslator m_qtTexts;
};
