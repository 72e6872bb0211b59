#include "rivoapplication.h"

#include "messageboxes.h"
#include "rivoerror.h"

RivoApplication::RivoApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("RIVO"));
    setOrganizationName(QStringLiteral("VEQ"));
    setApplicationDisplayName(QStringLiteral("RIVO"));
    setQuitOnLastWindowClosed(false);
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
