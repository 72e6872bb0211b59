/*
 * Opens a shared library with dlopen and finds its functions with dlsym. Any failure throws
 * RivoError carrying the caller's message, filled in with the file name and the loader's text.
 */
#include "loadedlibrary.h"

#include "rivoerror.h"

#include <QFile>
#include <dlfcn.h>

LoadedLibrary::LoadedLibrary(const QString& fileName, const QString& unusable)
    : m_fileName(fileName), m_unusable(unusable)
{
    m_handle = ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        throw RivoError(unusableBecause(::dlerror()));
}

LoadedLibrary::~LoadedLibrary()
{
    ::dlclose(m_handle);
}

void* LoadedLibrary::symbol(const char* name) const
{
    ::dlerror();
    // The dlerror call before it clears any earlier error, so the text read after a null result
    // belongs to this lookup.
    void* found = ::dlsym(m_handle, name);
    if (found == nullptr)
        throw RivoError(unusableBecause(::dlerror()));
    return found;
}

QString LoadedLibrary::unusableBecause(const char* reason) const
{
    return m_unusable.arg(m_fileName, QString::fromLocal8Bit(reason));
}
