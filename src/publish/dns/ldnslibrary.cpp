#include "ldnslibrary.h"

#include "rivoerror.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>

namespace {

RivoError unusableLibrary(const QString& fileName, const char* reason)
{
    return RivoError(
        QCoreApplication::translate("DnsMessage", "DNS ライブラリ %1 を使用できません（%2）。")
            .arg(fileName, QString::fromLocal8Bit(reason)));
}

} // namespace

QString LdnsLibrary::defaultFileName()
{
    return QStringLiteral(RIVO_LDNS_LIBRARY);
}

LdnsLibrary::LdnsLibrary(const QString& fileName) : m_fileName(fileName)
{
    m_handle = ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        throw unusableLibrary(fileName, ::dlerror());
#define RIVO_LDNS_RESOLVE(function)                                                                \
    ::dlerror();                                                                                   \
    function = reinterpret_cast<decltype(function)>(::dlsym(m_handle, #function));                 \
    if (function == nullptr) {                                                                     \
        const RivoError error = unusableLibrary(fileName, ::dlerror());                            \
        ::dlclose(m_handle);                                                                       \
        throw error;                                                                               \
    }
    RIVO_LDNS_FUNCTIONS(RIVO_LDNS_RESOLVE)
#undef RIVO_LDNS_RESOLVE
}

LdnsLibrary::~LdnsLibrary()
{
    ::dlclose(m_handle);
}
