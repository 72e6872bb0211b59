#pragma once

#include "loadedlibrary.h"

#include <QString>
#include <cstddef>
#include <sodium.h>

// libsodium's password functions, loaded for as long as one object of this
// class lives. A copy that reads its passwords at start and on a reload
// keeps no crypto code resident while it waits for the next address.
class SodiumLibrary {
public:
    // The library's run-time name on this system (its SONAME).
    static QString defaultFileName();

    // The library, initialised. Throws RivoError, naming the library, when it
    // cannot be loaded or initialised.
    SodiumLibrary() : SodiumLibrary(defaultFileName()) {}
    explicit SodiumLibrary(const QString& fileName);
    SodiumLibrary(const SodiumLibrary&) = delete;
    SodiumLibrary& operator=(const SodiumLibrary&) = delete;

    void randomBytes(void* buffer, std::size_t size) const { m_randomBytes(buffer, size); }
    void wipe(void* data, std::size_t size) const { m_wipe(data, size); }
    // crypto_secretbox_easy() and crypto_secretbox_open_easy().
    int seal(unsigned char* box, const unsigned char* message, unsigned long long size,
             const unsigned char* nonce, const unsigned char* key) const
    {
        return m_seal(box, message, size, nonce, key);
    }
    int open(unsigned char* message, const unsigned char* box, unsigned long long size,
             const unsigned char* nonce, const unsigned char* key) const
    {
        return m_open(message, box, size, nonce, key);
    }

private:
    LoadedLibrary m_library;
    decltype(&::randombytes_buf) m_randomBytes = nullptr;
    decltype(&::sodium_memzero) m_wipe = nullptr;
    decltype(&::crypto_secretbox_easy) m_seal = nullptr;
    decltype(&::crypto_secretbox_open_easy) m_open = nullptr;
};
