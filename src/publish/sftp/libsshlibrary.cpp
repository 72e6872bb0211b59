#include "libsshlibrary.h"

#include "rivoerror.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>

namespace {

RivoError unusableLibrary(const QString& fileName, const char* reason)
{
    return RivoError(
        QCoreApplication::translate("SftpPageMethod", "SSH ライブラリ %1 を使用できません（%2）。")
            .arg(fileName, QString::fromLocal8Bit(reason)));
}

} // namespace

QString LibsshLibrary::defaultFileName()
{
    return QStringLiteral(RIVO_LIBSSH_LIBRARY);
}

LibsshLibrary::LibsshLibrary(const QString& fileName)
{
    m_handle = ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        throw unusableLibrary(fileName, ::dlerror());
#define RIVO_LIBSSH_RESOLVE(function)                                                              \
    ::dlerror();                                                                                   \
    function = reinterpret_cast<decltype(function)>(::dlsym(m_handle, #function));                 \
    if (function == nullptr) {                                                                     \
        const RivoError error = unusableLibrary(fileName, ::dlerror());                            \
        ::dlclose(m_handle);                                                                       \
        throw error;                                                                               \
    }
    RIVO_LIBSSH_FUNCTIONS(RIVO_LIBSSH_RESOLVE)
#undef RIVO_LIBSSH_RESOLVE
}

LibsshLibrary::~LibsshLibrary()
{
    ::dlclose(m_handle);
}
