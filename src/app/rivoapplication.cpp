#include "rivoapplication.h"

#include "languagesettings.h"
#include "messageboxes.h"
#include "rivoerror.h"

RivoApplication::RivoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("RIVO"));
    setOrganizationName(QStringLiteral("VEQ"));
    // No display name of its own: the window system would get it appended to
    // every caption that does not already end with it ("新規レビュー作成 — RIVO").
    // Where a caption is not given, the application name "RIVO" serves.
    setQuitOnLastWindowClosed(false);
    m_translations.installForEnvironment(storedWindowLanguage());
}

bool RivoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const RivoError& error) {
        showError(error.message());
    } catch (const std::exception& error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void RivoApplication::showError(const QString& message)
{
    if (m_errorBox)
        m_errorBox->showMessage(message);
    else
        qWarning("RIVO: %s", qUtf8Printable(message));
}
