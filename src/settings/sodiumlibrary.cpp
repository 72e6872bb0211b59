/*
 * Loads the sodium library from a file, resolves sodium_init and the four functions the class
 * forwards to, then initialises the library before any of them is used.
 */
#include "sodiumlibrary.h"

#include "rivoerror.h"

#include <QCoreApplication>

QString SodiumLibrary::defaultFileName()
{
    return QStringLiteral(RIVO_SODIUM_LIBRARY);
}

SodiumLibrary::SodiumLibrary(const QString& fileName)
    : m_library(fileName, QCoreApplication::translate("PasswordProtector",
                                                      "暗号ライブラリ %1 を使用できません（%2）。"))
{
    decltype(&::sodium_init) initialise = nullptr;
    m_library.resolve(initialise, "sodium_init");
    m_library.resolve(m_randomBytes, "randombytes_buf");
    m_library.resolve(m_wipe, "sodium_memzero");
    m_library.resolve(m_seal, "crypto_secretbox_easy");
    m_library.resolve(m_open, "crypto_secretbox_open_easy");
    // Only a negative result means failure: libsodium returns 1 when already initialised, which
    // still leaves it ready.
    if (initialise() < 0)
        throw RivoError(
            QCoreApplication::translate("PasswordProtector", "暗号ライブラリを初期化できません"));
}
