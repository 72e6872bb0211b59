/*
 * Runs an OpenSSH server for tests, with one account that is shut in a chroot and can only use
 * SFTP. prepareWorld() runs once, as root, before anything else. It moves the process into its own
 * mount namespace, mounts a tmpfs over /mnt and binds copies of passwd, shadow and group that
 * carry the account over the originals, then makes the jail's www folder and gives it to the
 * account. start() writes a configuration into the object's temporary folder, launches sshd in the
 * foreground and probes the port until it takes connections. Host and client keys are made with
 * ssh-keygen and stay in the temporary folder across restarts.
 */
#include "sshdprocess.h"

#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Root-owned and writable by root alone, as sshd demands of every folder on
// the way to a chroot: a tmpfs over /mnt in this namespace.
const QString WORLD = QStringLiteral("/mnt");
// The chroot root. sshd wants it and every folder above it owned by root and writable by root
// alone, which the tmpfs mounted with mode 0755 gives.
const QString JAIL = WORLD + QStringLiteral("/jail");
constexpr int ACCOUNT_ID = 4242;

// Must be called right after the failing call, before any other call can overwrite errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// True only when open, write and permission change all succeed.
bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) >= 0 &&
           file.setPermissions(permissions);
}

// A copy of a system file with `line` added, bound over the original.
QString coverWithLine(const QString& systemFile, const QByteArray& line)
{
    QFile original(systemFile);
    if (!original.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(systemFile);
    QByteArray content = original.readAll();
    if (!content.endsWith('\n'))
        content += '\n';
    // For example, /etc/shadow becomes /mnt/etc-shadow, with the original's permissions, so the
    // shadow copy stays as closed as the real one.
    const QString copy = WORLD + QStringLiteral("/etc-") + QFileInfo(systemFile).fileName();
    // Binding over the file's path makes every reader in this namespace see the copy, while the
    // file on disk stays unchanged. An empty return means the cover worked.
    if (!writeFile(copy, content + line + '\n', original.permissions()) ||
        ::mount(QFile::encodeName(copy).constData(), QFile::encodeName(systemFile).constData(),
                nullptr, MS_BIND, nullptr) != 0)
        return QStringLiteral("cannot cover %1: %2").arg(systemFile, systemError());
    return {};
}

// Port 0 asks the kernel for any free port. The server closes when it leaves scope, so sshd can
// then bind that port.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

QString SshdProcess::prepareWorld()
{
    if (::geteuid() != 0)
        return QStringLiteral("sshd with a chrooted account needs root");
    if (!QFile::exists(QStringLiteral("/usr/sbin/sshd")))
        return QStringLiteral("sshd is not installed (Debian's openssh-server)");
    // Every mount below happens in the new namespace, so the host's mount table is not changed.
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("mount namespaces are not available here: %1").arg(systemError());
    // / is made recursively private first, so that neither the tmpfs nor the bind mounts spread
    // back through shared mounts to the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", QFile::encodeName(WORLD).constData(), "tmpfs", 0, "mode=0755") != 0)
        return QStringLiteral("cannot lay out %1: %2").arg(WORLD, systemError());
    // sshd's privilege separation folder, which the package's unit makes.
    if (!QFile::exists(QStringLiteral("/run/sshd")) &&
        (::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0 ||
         !QDir().mkpath(QStringLiteral("/run/sshd"))))
        return QStringLiteral("cannot make /run/sshd: %1").arg(systemError());

    QProcess hash;
    // openssl passwd -6 prints a SHA-512 crypt hash, which goes in place of the password in the
    // shadow line.
    hash.start(QStringLiteral("openssl"), {"passwd", "-6", QString::fromLatin1(PASSWORD)});
    if (!hash.waitForFinished(30000) || hash.exitCode() != 0)
        return QStringLiteral("openssl passwd failed");
    const QByteArray crypted = hash.readAllStandardOutput().trimmed();
    const QByteArray id = QByteArray::number(ACCOUNT_ID);
    // The account uses ACCOUNT_ID as both its user and group id, "/" as its home (the jail's root
    // after chroot) and nologin as its shell.
    for (const auto& [file, line] :
         {std::pair{QStringLiteral("/etc/passwd"),
                    QByteArray(USER) + ":x:" + id + ":" + id + "::/:/usr/sbin/nologin"},
          std::pair{QStringLiteral("/etc/shadow"),
                    QByteArray(USER) + ":" + crypted + ":19000:0:99999:7:::"},
          std::pair{QStringLiteral("/etc/group"), QByteArray(USER) + ":x:" + id + ":"}}) {
        // Stops at the first file that cannot be covered and returns its reason; the earlier binds
        // stay in place.
        if (const QString refusal = coverWithLine(file, line); !refusal.isEmpty())
            return refusal;
    }
    const QString www = JAIL + QStringLiteral("/www");
    // www belongs to the account because the jail itself is owned by root and the account cannot
    // write to it.
    if (!QDir().mkpath(www) ||
        ::chown(QFile::encodeName(www).constData(), ACCOUNT_ID, ACCOUNT_ID) != 0)
        return QStringLiteral("cannot make the account's folder: %1").arg(systemError());
    return {};
}

QString SshdProcess::webDir()
{
    return JAIL + QStringLiteral("/www");
}

SshdProcess::~SshdProcess()
{
    stop();
}

// stdout and stderr are merged and read after the program ends. Success needs an end within 60
// seconds, a normal exit and code 0; otherwise m_error holds the command line and what it printed.
bool SshdProcess::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ran = process.waitForFinished(60000) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    const QString said = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = said;
    if (!ran)
        m_error = QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(u' '), said);
    return ran;
}

// Read by sshd as the account, so outside the server's own folder.
QString SshdProcess::authorizedKeysFile()
{
    return WORLD + QStringLiteral("/authorized_keys");
}

QString SshdProcess::hostKeyFile() const
{
    return m_dir.filePath(QStringLiteral("host_ed25519"));
}

bool SshdProcess::newHostKey()
{
    // Both halves are removed first because ssh-keygen -f asks before overwriting an existing key.
    QFile::remove(hostKeyFile());
    QFile::remove(hostKeyFile() + QStringLiteral(".pub"));
    // -N "" leaves the host key unencrypted, so sshd loads it without a prompt.
    return run(QStringLiteral("ssh-keygen"),
               {"-q", "-t", "ed25519", "-N", "", "-C", "rivo-test-host", "-f", hostKeyFile()});
}

bool SshdProcess::start(const Options& options)
{
    // Any running server is ended first, so start() also works as a restart with new options.
    stop();
    if (!m_dir.isValid())
        return false;
    // A key is made only when missing, so clients that trusted it before a restart still match it.
    if (!QFile::exists(hostKeyFile()) && !newHostKey())
        return false;
    m_port = freePort();
    // UsePAM follows keyboardInteractive because that prompt comes from PAM. StrictModes no skips
    // sshd's checks on the ownership of the files it reads. ChrootDirectory and ForceCommand limit
    // the account to internal-sftp inside the jail. LogLevel DEBUG gives log() and
    // acceptedLogIns() their lines.
    const QByteArray config = "ListenAddress 127.0.0.1\n"
                              "Port " +
                              QByteArray::number(m_port) +
                              "\n"
                              "HostKey " +
                              QFile::encodeName(hostKeyFile()) +
                              "\n"
                              "PidFile none\n"
                              "LogLevel DEBUG\n"
                              "StrictModes no\n"
                              "UsePAM " +
                              (options.keyboardInteractive ? "yes" : "no") +
                              "\n"
                              "PasswordAuthentication " +
                              (options.password ? "yes" : "no") +
                              "\n"
                              "KbdInteractiveAuthentication " +
                              (options.keyboardInteractive ? "yes" : "no") +
                              "\n"
                              "PubkeyAuthentication yes\n"
                              "AuthorizedKeysFile " +
                              QFile::encodeName(authorizedKeysFile()) +
                              "\n"
                              "PermitRootLogin no\n"
                              "AllowUsers " +
                              USER +
                              "\n"
                              "Subsystem sftp internal-sftp\n"
                              "ChrootDirectory " +
                              QFile::encodeName(JAIL) +
                              "\n"
                              "ForceCommand internal-sftp -l DEBUG\n"
                              "MaxAuthTries 10\n";
    // Added only when set; for example, "publickey,password" gives the line "AuthenticationMethods
    // publickey,password".
    const QByteArray methods =
        options.authenticationMethods.isEmpty()
            ? QByteArray()
            : "AuthenticationMethods " + options.authenticationMethods + '\n';
    const QString configFile = m_dir.filePath(QStringLiteral("sshd_config"));
    if (!writeFile(configFile, config + methods, QFile::ReadOwner | QFile::WriteOwner)) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Made empty, once, and readable by others, since sshd reads it as the account; clientKey()
    // appends to it.
    if (!QFile::exists(authorizedKeysFile()))
        writeFile(authorizedKeysFile(), {},
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -D keeps sshd in the foreground so that QProcess tracks it. -E writes its log to sshd.log,
    // which log() reads.
    m_process.start(QStringLiteral("/usr/sbin/sshd"),
                    {"-D", "-f", configFile, "-E", m_dir.filePath(QStringLiteral("sshd.log"))});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Up to 100 probes, each waiting 200 ms plus a 50 ms pause, so about 25 seconds at most. The
    // loop stops early when sshd has exited, for example on a bad configuration, and the log then
    // gives the reason.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("sshd did not start: ") + log();
    return false;
}

void SshdProcess::stop()
{
    stopChild(m_process);
}

QString SshdProcess::hostField() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString SshdProcess::hostKeyFingerprint() const
{
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), {"-l", "-E", "sha256", "-f", hostKeyFile()});
    keygen.waitForFinished(30000);
    // ssh-keygen -l prints the bits, the fingerprint, the comment and the type, so the second
    // space-separated field is the "SHA256:…" value. Output that is empty gives an empty string.
    return QString::fromLatin1(keygen.readAllStandardOutput()).section(u' ', 1, 1);
}

QString SshdProcess::knownHostsLine() const
{
    QFile publicKey(hostKeyFile() + QStringLiteral(".pub"));
    if (!publicKey.open(QIODevice::ReadOnly))
        return {};
    const QStringList parts = QString::fromLatin1(publicKey.readAll()).split(u' ');
    return QStringLiteral("[127.0.0.1]:%1 %2 %3").arg(m_port).arg(parts.value(0), parts.value(1));
}

QString SshdProcess::clientKey(const QString& type, const QString& passphrase)
{
    // The name depends only on the type and on whether there is a passphrase. For example, "rsa"
    // with a passphrase gives client_rsa_locked, and a later call with another non-empty
    // passphrase returns that same file.
    const QString file = m_dir.filePath(
        QStringLiteral("client_%1%2").arg(type, passphrase.isEmpty() ? "" : "_locked"));
    if (QFile::exists(file))
        return file;
    QStringList arguments{"-q", "-t", type, "-N", passphrase, "-C", "rivo-test-client", "-f", file};
    // Only rsa gets an explicit size, 3072 bits.
    if (type == u"rsa")
        arguments << "-b"
                  << "3072";
    if (!run(QStringLiteral("ssh-keygen"), arguments))
        return {};
    QFile publicKey(file + QStringLiteral(".pub"));
    QFile authorized(authorizedKeysFile());
    if (!publicKey.open(QIODevice::ReadOnly) || !authorized.open(QIODevice::Append))
        return {};
    // Appends the whole .pub content, so the key is authorized for the account from then on.
    authorized.write(publicKey.readAll());
    return file;
}

QString SshdProcess::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("sshd.log")));
    // Empty while sshd has not yet written its log.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

int SshdProcess::acceptedLogIns() const
{
    // Matches lines such as "Accepted password for webspace" or "Accepted publickey for webspace".
    static const QRegularExpression accepted(QStringLiteral("Accepted \\S+ for ") +
                                             QString::fromLatin1(USER));
    return static_cast<int>(log().count(accepted));
}
