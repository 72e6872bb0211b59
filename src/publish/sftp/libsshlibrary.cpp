/*
 * Loads the libssh shared object named at build time and resolves each function of
 * RIVO_LIBSSH_FUNCTIONS into the member of the same name.
 */
#include "libsshlibrary.h"

#include <QCoreApplication>

QString LibsshLibrary::defaultFileName()
{
    return QStringLiteral(RIVO_LIBSSH_LIBRARY);
}

LibsshLibrary::LibsshLibrary(const QString& fileName)
    : m_library(fileName, QCoreApplication::translate("SftpPageMethod",
                                                      "SSH ライブラリ %1 を使用できません（%2）。"))
{
#define RIVO_LIBSSH_RESOLVE(function) m_library.resolve(function, #function);
    RIVO_LIBSSH_FUNCTIONS(RIVO_LIBSSH_RESOLVE)
#undef RIVO_LIBSSH_RESOLVE
}
