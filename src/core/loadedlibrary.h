#pragma once

#include <QString>

// A shared library opened by its run-time name for as long as this object
// lives, so that what only some sends need stays out of the program at rest.
class LoadedLibrary {
public:
    // Opens the library; throws RivoError with `unusable` (%1: the file,
    // %2: the loader's reason) when it cannot be opened.
    LoadedLibrary(const QString& fileName, const QString& unusable);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // The function of that name; throws RivoError as above when the library
    // lacks it.
    template <typename Function> void resolve(Function& function, const char* name) const
    {
        function = reinterpret_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name) const;
    QString unusableBecause(const char* reason) const;

    QString m_fileName;
    QString m_unusable;
    void* m_handle = nullptr;
};
