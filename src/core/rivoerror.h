#pragma once

#include <QString>
#include <exception>

// The one error type of the program: it carries the Japanese message that the
// "RIVO" error box shows to the user.
class RivoError : public std::exception {
public:
    explicit RivoError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
