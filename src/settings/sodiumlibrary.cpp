#include "sodiumlibrary.h"

#include "rivoerror.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>

namespace {

RivoError unusableLibrary(const QString& fileName, const char* reason)
{
    return RivoError(QCoreApplication::translate("PasswordProtector",
                                                 "暗号ライブラリ %1 を使用できません（%2）。")
                         .arg(fileName, QString::fromLocal8Bit(reason)));
}

} // namespace

QString SodiumLibrary::defaultFileName()
{
    return QStringLiteral(RIVO_SODIUM_LIBRARY);
}

SodiumLibrary::SodiumLibrary(const QString& fileName) : m_fileName(fileName)
{
    m_handle = ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        throw unusableLibrary(fileName, ::dlerror());
    try {
        decltype(&::sodium_init) initialise = nullptr;
        resolve(initialise, "sodium_init");
        resolve(m_randomBytes, "randombytes_buf");
        resolve(m_wipe, "sodium_memzero");
        resolve(m_seal, "crypto_secretbox_easy");
        resolve(m_open, "crypto_secretbox_open_easy");
        if (initialise() < 0)
            throw RivoError(QCoreApplication::translate("PasswordProtector",
                                                        "暗号ライブラリを初期化できません"));
    } catch (...) {
        ::dlclose(m_handle);
        throw;
    }
}

SodiumLibrary::~SodiumLibrary()
{
    ::dlclose(m_handle);
}

template <typename Function> void SodiumLibrary::resolve(Function& function, const char* name)
{
    ::dlerror();
    function = reinterpret_cast<Function>(::dlsym(m_handle, name));
    if (function == nullptr)
        throw unusableLibrary(m_fileName, ::dlerror());
}
