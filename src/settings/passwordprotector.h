#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class SodiumLibrary;

// Keeps the FTP passwords out of the settings file in clear text. A protected
// value is PROTECTED_PREFIX followed by base64(nonce | secret box) under a
// random key of this user, kept in a file of mode 0600 of its own.
//
// The key is made once, when the first password is protected and no key file
// exists. A key file that exists but cannot be used (unreadable, or not a key
// at all) is never replaced: other stored passwords may still need it, and
// removing it is left to the user, whom protect() tells so. A key file that
// another user owns is unusable too; one that group or others can read is
// made 0600 again before it is used.
//
// The crypto library is loaded by the first protect() or reveal() that needs
// it and unloaded with the protector, so keep protectors short-lived.
class PasswordProtector {
public:
    static inline const QString PROTECTED_PREFIX = QStringLiteral("rivo-protected:1:");

    // The key file in the user's data directory, ~/.local/share/VEQ/RIVO/password.key.
    static QString defaultKeyFilePath();

    explicit PasswordProtector(QString keyFilePath = defaultKeyFilePath());
    ~PasswordProtector();
    PasswordProtector(const PasswordProtector&) = delete;
    PasswordProtector& operator=(const PasswordProtector&) = delete;

    const QString& keyFilePath() const { return m_keyFilePath; }

    // The protected form of a password; makes the key when there is none.
    // Throws RivoError when the key cannot be made, an existing key file
    // cannot be used or the crypto library cannot be loaded.
    QString protect(const QString& plain);

    // The password a stored value stands for. A value without the prefix is a
    // password typed into the settings file by hand and comes back as it is; a
    // protected value that cannot be opened (key missing, changed or damaged,
    // value damaged) gives nullopt. Throws RivoError when the crypto library
    // cannot be loaded: the value may well be sound.
    std::optional<QString> reveal(const QString& stored) const;

    static bool isProtected(const QString& stored) { return stored.startsWith(PROTECTED_PREFIX); }

private:
    enum class KeyState { Missing, Unusable, Loaded };
    KeyState loadKey(QByteArray& key) const;
    QByteArray createKey() const;
    QByteArray keyForProtecting() const;
    const SodiumLibrary& sodium() const;

    QString m_keyFilePath;
    mutable std::unique_ptr<SodiumLibrary> m_sodium;
};
