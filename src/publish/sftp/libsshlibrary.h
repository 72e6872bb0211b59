/*
 * Wraps one dynamically loaded libssh as an object that holds a typed function pointer for each
 * libssh function the SFTP code calls. RIVO_LIBSSH_FUNCTIONS is an X-macro that names each
 * function once. The header expands it into members typed decltype(&::name), so each pointer has
 * exactly the prototype from libssh's own headers. The constructor expands it again to resolve
 * every name. Adding a function takes one line in the list.
 */
#pragma once

#include "loadedlibrary.h"

#include <QString>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

// libssh, loaded when a page first goes up by SFTP rather than at start: it
// brings OpenSSL's and Kerberos' libraries with it, and most reviews never
// need it. Each member is the libssh function of the same name.
class LibsshLibrary {
public:
    // Loads the library; throws RivoError when it or one of its functions is
    // missing.
    explicit LibsshLibrary(const QString& fileName = defaultFileName());
    // Copying is refused, so the function pointers and the LoadedLibrary they were resolved from
    // stay together in one object.
    LibsshLibrary(const LibsshLibrary&) = delete;
    LibsshLibrary& operator=(const LibsshLibrary&) = delete;

    // The build setting RIVO_LIBSSH_LIBRARY, used when the constructor is given no name.
    static QString defaultFileName();

// Each X(name) must name a function that libssh.h or sftp.h declares, because both expansions take
// its address and turn its name into a string.
#define RIVO_LIBSSH_FUNCTIONS(X)                                                                   \
    X(ssh_new)                                                                                     \
    X(ssh_free)                                                                                    \
    X(ssh_options_set)                                                                             \
    X(ssh_connect)                                                                                 \
    X(ssh_set_blocking)                                                                            \
    X(ssh_get_poll_flags)                                                                          \
    X(ssh_disconnect)                                                                              \
    X(ssh_get_error)                                                                               \
    X(ssh_get_fd)                                                                                  \
    X(ssh_is_connected)                                                                            \
    X(ssh_get_server_publickey)                                                                    \
    X(ssh_get_publickey_hash)                                                                      \
    X(ssh_get_fingerprint_hash)                                                                    \
    X(ssh_clean_pubkey_hash)                                                                       \
    X(ssh_string_free_char)                                                                        \
    X(ssh_key_free)                                                                                \
    X(ssh_key_type)                                                                                \
    X(ssh_key_type_to_char)                                                                        \
    X(ssh_session_is_known_server)                                                                 \
    X(ssh_userauth_none)                                                                           \
    X(ssh_userauth_list)                                                                           \
    X(ssh_userauth_password)                                                                       \
    X(ssh_userauth_agent)                                                                          \
    X(ssh_userauth_publickey)                                                                      \
    X(ssh_userauth_kbdint)                                                                         \
    X(ssh_userauth_kbdint_getnprompts)                                                             \
    X(ssh_userauth_kbdint_setanswer)                                                               \
    X(ssh_pki_import_privkey_file)                                                                 \
    X(ssh_channel_write)                                                                           \
    X(ssh_channel_read_timeout)                                                                    \
    X(sftp_new)                                                                                    \
    X(sftp_init)                                                                                   \
    X(sftp_free)                                                                                   \
    X(sftp_get_error)                                                                              \
    X(sftp_extension_supported)                                                                    \
    X(sftp_open)                                                                                   \
    X(sftp_write)                                                                                  \
    X(sftp_close)                                                                                  \
    X(sftp_rename)                                                                                 \
    X(sftp_unlink)                                                                                 \
    X(sftp_stat)                                                                                   \
    X(sftp_attributes_free)
// For example X(ssh_new) becomes a member ssh_new whose type is a pointer with ssh_new's
// prototype; it stays null until the constructor resolves it.
#define RIVO_LIBSSH_MEMBER(name) decltype(&::name) name = nullptr;
    RIVO_LIBSSH_FUNCTIONS(RIVO_LIBSSH_MEMBER)
#undef RIVO_LIBSSH_MEMBER

private:
    // Declared after the pointers, so it is built after them; the constructor body then resolves
    // into the pointers through it.
    LoadedLibrary m_library;
};
