/*
 * Starts vsftpd as a child process, with a configuration written into the object's temporary
 * folder. The configuration sets up an anonymous account rooted at root/ that may write into
 * root/www, a folder given to the system's ftp user. When TLS is on and no certificate is given,
 * openssl first makes a self-signed one there. start() returns once the server has sent its
 * welcome, and logIns() counts the log-ins in vsftpd's log. unavailableReason() tells whether the
 * root rights and the ftp user that start() relies on are present.
 */
#include "vsftpdprocess.h"

#include "childprocess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString VSFTPD = QStringLiteral("/usr/sbin/vsftpd");

// 0 when no port could be bound.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

VsftpdProcess::~VsftpdProcess()
{
    stop();
}

QString VsftpdProcess::unavailableReason()
{
    if (!QFileInfo(VSFTPD).isExecutable())
        return QStringLiteral("vsftpd is not installed (scripts/install-deps installs it)");
    if (::geteuid() != 0)
        return QStringLiteral("vsftpd needs root to start its sessions");
    // getpwnam gives null when the system has no such user.
    if (::getpwnam("ftp") == nullptr)
        return QStringLiteral("no user \"ftp\" for vsftpd's anonymous account");
    return {};
}

QString VsftpdProcess::hostField() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString VsftpdProcess::uploadDir() const
{
    return m_dir.filePath(QStringLiteral("root/www"));
}

QString VsftpdProcess::certificateFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

// Anything other than exactly one certificate in the file gives an empty string. Otherwise the
// result is the SHA-256 digest as lowercase hex, 64 characters without colons.
QString VsftpdProcess::certificateFingerprint() const
{
    const auto certificates = QSslCertificate::fromPath(certificateFile());
    if (certificates.size() != 1)
        return {};
    return certificates.first().digest(QCryptographicHash::Sha256).toHex();
}

bool VsftpdProcess::start(const Options& options)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    const QString root = m_dir.filePath(QStringLiteral("root"));
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(uploadDir());
    QDir().mkpath(empty);
    // The account's root is not its own to write (vsftpd refuses that);
    // www is.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    // The temporary folder and root both become owner rwx and others r-x, with no group bits: the
    // ftp user can pass through them but cannot write, as vsftpd requires of the account's root.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    // www is given to ftp's user and group, since vsftpd stores anonymous uploads as that user.
    const passwd* ftp = ::getpwnam("ftp");
    if (ftp == nullptr ||
        ::chown(QFile::encodeName(uploadDir()).constData(), ftp->pw_uid, ftp->pw_gid) != 0) {
        m_error = QStringLiteral("cannot give www to the ftp user");
        return false;
    }

    QString certificate = options.certificateFile;
    QString key = options.keyFile;
    // A certificate is made only when TLS is on and none was given; a given keyFile is used as it
    // is.
    if (options.tls && certificate.isEmpty()) {
        certificate = certificateFile();
        key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=localhost", "-keyout", key, "-out", certificate});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a certificate");
            return false;
        }
    }

    m_port = freePort();
    const auto yesNo = [](bool on) { return on ? "YES" : "NO"; };
    // background=NO keeps vsftpd in the foreground under QProcess. xferlog_std_format=NO keeps
    // vsftpd's own log format, whose "OK LOGIN" lines logIns() counts.
    QByteArray config = "listen=YES\nlisten_address=127.0.0.1\nlisten_ipv6=NO\nbackground=NO\n"
                        "anonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
                        "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                        "no_anon_password=YES\nanon_umask=022\n"
                        "seccomp_sandbox=NO\nxferlog_enable=YES\nxferlog_std_format=NO\n";
    config += QByteArray("anon_other_write_enable=") + yesNo(options.othersWritable) + "\n";
    config += "vsftpd_log_file=" + QFile::encodeName(logFile()) + "\n";
    config += "listen_port=" + QByteArray::number(m_port) + "\n";
    config += "anon_root=" + QFile::encodeName(root) + "\n";
    config += "secure_chroot_dir=" + QFile::encodeName(empty) + "\n";
    config += QByteArray("pasv_enable=") + yesNo(options.passive) + "\n";
    config += QByteArray("port_enable=") + yesNo(options.active) + "\n";
    if (options.tls) {
        // require_ssl_reuse=YES makes each data connection reuse the control connection's TLS
        // session. tlsRequired sets the forcing of both log-ins and data.
        config += "ssl_enable=YES\nallow_anon_ssl=YES\nrequire_ssl_reuse=YES\n";
        config += QByteArray("force_anon_logins_ssl=") + yesNo(options.tlsRequired) + "\n";
        config += QByteArray("force_anon_data_ssl=") + yesNo(options.tlsRequired) + "\n";
        config += "rsa_cert_file=" + QFile::encodeName(certificate) + "\n";
        config += "rsa_private_key_file=" + QFile::encodeName(key) + "\n";
    }
    const QString configFile = m_dir.filePath(QStringLiteral("vsftpd.conf"));
    if (!writeText(configFile, config)) {
        m_error = QStringLiteral("cannot write the vsftpd configuration");
        return false;
    }

    // vsftpd's output and errors go to the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(VSFTPD, {configFile});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start vsftpd: ") + m_process.errorString();
        return false;
    }
    // A connection alone is not enough: only the welcome that follows shows vsftpd is serving. The
    // loop stops early when vsftpd has exited, and every failure also stops the child.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(100) && probe.waitForReadyRead(2000))
            return true; // the welcome came: it listens
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("vsftpd did not come up on port %1").arg(m_port);
    stop();
    return false;
}

QString VsftpdProcess::logFile() const
{
    return m_dir.filePath(QStringLiteral("vsftpd.log"));
}

int VsftpdProcess::logIns() const
{
    QFile log(logFile());
    // Counts every accepted log-in in the whole log; 0 when there is no log yet.
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("] OK LOGIN:")) : 0;
}

void VsftpdProcess::stop()
{
    stopChild(m_process);
}
