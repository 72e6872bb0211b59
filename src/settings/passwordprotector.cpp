#include "passwordprotector.h"

#include "ownfile.h"
#include "rivoerror.h"
#include "sodiumlibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Overwrites a key in memory once it is no longer needed.
class KeyWiper {
public:
    KeyWiper(const SodiumLibrary& sodium, QByteArray& key) : m_sodium(sodium), m_key(key) {}
    ~KeyWiper()
    {
        if (!m_key.isEmpty())
            m_sodium.wipe(m_key.data(), static_cast<size_t>(m_key.size()));
    }
    KeyWiper(const KeyWiper&) = delete;
    KeyWiper& operator=(const KeyWiper&) = delete;

private:
    const SodiumLibrary& m_sodium;
    QByteArray& m_key;
};

RivoError unusableKeyError(const QString& path)
{
    return RivoError(QCoreApplication::translate("PasswordProtector",
                                                 "パスワードの鍵ファイル '%1' を使用できません。")
                         .arg(path));
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n =
            ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// A key that another user owns may be read by them, or have been put there
// so that they can read what it protects: it is never used. A key of this
// user that group or others may read is closed to them again, as it was made,
// before it is used: refusing it would lose every stored password and make
// nothing safer.
bool keepKeyPrivate(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    return (status.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0;
}

} // namespace

QString PasswordProtector::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/VEQ/RIVO/password.key");
}

PasswordProtector::PasswordProtector(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

PasswordProtector::~PasswordProtector() = default;

const SodiumLibrary& PasswordProtector::sodium() const
{
    if (!m_sodium)
        m_sodium = std::make_unique<SodiumLibrary>();
    return *m_sodium;
}

QString PasswordProtector::protect(const QString& plain)
{
    const SodiumLibrary& library = sodium();
    QByteArray key = keyForProtecting();
    KeyWiper wipeKey(library, key);
    const QByteArray message = plain.toUtf8();

    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    library.randomBytes(nonce, crypto_secretbox_NONCEBYTES);
    library.seal(nonce + crypto_secretbox_NONCEBYTES,
                 reinterpret_cast<const unsigned char*>(message.constData()),
                 static_cast<unsigned long long>(message.size()), nonce,
                 reinterpret_cast<const unsigned char*>(key.constData()));
    return PROTECTED_PREFIX + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> PasswordProtector::reveal(const QString& stored) const
{
    if (!isProtected(stored))
        return stored;

    const auto decoded = QByteArray::fromBase64Encoding(
        stored.sliced(PROTECTED_PREFIX.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& sealed = *decoded;
    if (sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;

    const SodiumLibrary& library = sodium();
    QByteArray key;
    KeyWiper wipeKey(library, key);
    if (loadKey(key) != KeyState::Loaded)
        return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const auto* box = nonce + crypto_secretbox_NONCEBYTES;
    const auto boxSize =
        static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES);
    QByteArray message(qsizetype(boxSize - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (library.open(reinterpret_cast<unsigned char*>(message.data()), box, boxSize, nonce,
                     reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

PasswordProtector::KeyState PasswordProtector::loadKey(QByteArray& key) const
{
    if (!ownFolderProblem(QFileInfo(m_keyFilePath).absolutePath()).isEmpty())
        return KeyState::Unusable;
    // Never through a link: the key is this file, in this folder, or none.
    const int fd = ::open(QFile::encodeName(m_keyFilePath).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || !keepKeyPrivate(fd))
        return KeyState::Unusable;
    // One byte more than a key, so that a longer file shows as not a key.
    key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != qsizetype(crypto_secretbox_KEYBYTES))
        return KeyState::Unusable;
    return KeyState::Loaded;
}

QByteArray PasswordProtector::keyForProtecting() const
{
    QByteArray key;
    switch (loadKey(key)) {
    case KeyState::Loaded:
        return key;
    case KeyState::Unusable:
        throw unusableKeyError(m_keyFilePath);
    case KeyState::Missing:
        break;
    }
    return createKey();
}

// The key is written to a private temporary file (mode 0600 from its creation)
// and then linked to its name, so the key file never exists half written or
// readable by others, and a key file that appeared meanwhile is not replaced.
QByteArray PasswordProtector::createKey() const
{
    const QString directory = QFileInfo(m_keyFilePath).absolutePath();
    if (!ownFolderProblem(directory).isEmpty())
        throw unusableKeyError(m_keyFilePath);

    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    sodium().randomBytes(key.data(), static_cast<size_t>(key.size()));

    QByteArray temporary = QFile::encodeName(directory + QStringLiteral("/.password.key.XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        sodium().wipe(key.data(), static_cast<size_t>(key.size()));
        throw unusableKeyError(m_keyFilePath);
    }
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, key) && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked =
        written && ::link(temporary.constData(), QFile::encodeName(m_keyFilePath).constData()) == 0;
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked)
        return key;

    sodium().wipe(key.data(), static_cast<size_t>(key.size()));
    QByteArray existing;
    if (written && linkError == EEXIST && loadKey(existing) == KeyState::Loaded)
        return existing;
    throw unusableKeyError(m_keyFilePath);
}
