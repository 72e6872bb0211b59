#pragma once

#include "uilanguage.h"

#include <QApplication>

class MessageBoxes;

// The application object. It is the boundary for errors: an error that
// escapes an event handler is shown in the "RIVO" box and the program goes on.
class RivoApplication : public QApplication {
public:
    RivoApplication(int& argc, char** argv);

    void setErrorBox(MessageBoxes* boxes) { m_errorBox = boxes; }

    // The language chosen at start from RIVO_LANG, the user's choice on
    // その他 and the locale.
    UiLanguage language() const { return m_translations.language(); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void showError(const QString& message);

    MessageBoxes* m_errorBox = nullptr;
    UiTranslations m_translations;
};
