/*
 * Loads the ldns library by file name and fills each function-pointer member by resolving the
 * symbol of the same name through LoadedLibrary.
 */
#include "ldnslibrary.h"

#include <QCoreApplication>

QString LdnsLibrary::defaultFileName()
{
    return QStringLiteral(RIVO_LDNS_LIBRARY);
}

LdnsLibrary::LdnsLibrary(const QString& fileName)
    : m_library(fileName, QCoreApplication::translate("DnsMessage",
                                                      "DNS ライブラリ %1 を使用できません（%2）。"))
{
#define RIVO_LDNS_RESOLVE(function) m_library.resolve(function, #function);
    RIVO_LDNS_FUNCTIONS(RIVO_LDNS_RESOLVE)
#undef RIVO_LDNS_RESOLVE
}
