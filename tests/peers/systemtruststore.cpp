#include "systemtruststore.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString SystemTrustStore::enterOwnMountNamespace()
{
    if (::geteuid() != 0)
        return QStringLiteral("laying out the system's certificate store needs root");
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("mount namespaces are not available here: %1").arg(systemError());
    // Made private first, so that the binds made by cover() stay in this namespace instead of
    // spreading to the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("the mounts cannot be made private: %1").arg(systemError());
    return {};
}

// Runs in the temporary folder, so relative names like authority.key and server.csr are made and
// found there.
bool SystemTrustStore::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    m_error = QStringLiteral("%1 %2 failed: %3")
                  .arg(program, arguments.join(u' '), QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool SystemTrustStore::cover(const QString& folder, const QString& with)
{
    // Both folders are created: the source, in the temporary folder, and the target, which must
    // exist to be mounted on. The bind then hides the target's earlier contents.
    if (!QDir().mkpath(with) || !QDir().mkpath(folder) ||
        ::mount(QFile::encodeName(with).constData(), QFile::encodeName(folder).constData(), nullptr,
                MS_BIND, nullptr) != 0) {
        m_error = QStringLiteral("cannot cover %1: %2").arg(folder, systemError());
        return false;
    }
    return true;
}

bool SystemTrustStore::install()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString openssl = QStringLiteral("openssl");
    // Shared key options: a P-256 EC key, left unencrypted by -nodes so no passphrase is needed.
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"};
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=critical,CA:FALSE\n") < 0)
        return false;
    extensions.close();
    const bool made =
        run(openssl, QStringList{"req", "-x509"} + key +
                         QStringList{"-keyout", "authority.key", "-out", "authority.pem", "-days",
                                     "2", "-subj", "/CN=RIVO test local authority", "-addext",
                                     "basicConstraints=critical,CA:TRUE", "-addext",
                                     "keyUsage=critical,keyCertSign,cRLSign"}) &&
        run(openssl, QStringList{"req"} + key +
                         QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                                     "/CN=127.0.0.1"}) &&
        run(openssl,
            {"x509", "-req", "-in", "server.csr", "-CA", "authority.pem", "-CAkey", "authority.key",
             "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem"});
    if (!made)
        return false;

    // Fresh folders in place of the machine's, and none of the hooks of
    // other packages (Java's key store) that update-ca-certificates would run.
    if (!cover(QStringLiteral("/etc/ssl/certs"), m_dir.filePath(QStringLiteral("certs"))) ||
        !cover(QStringLiteral("/usr/local/share/ca-certificates"),
               m_dir.filePath(QStringLiteral("local"))) ||
        !cover(QStringLiteral("/etc/ca-certificates/update.d"),
               m_dir.filePath(QStringLiteral("hooks"))))
        return false;
    // A local authority must end in .crt to be taken.
    if (!QFile::copy(authorityFile(),
                     QStringLiteral("/usr/local/share/ca-certificates/rivo-test.crt"))) {
        m_error = QStringLiteral("cannot put the authority into the local store");
        return false;
    }
    // Its bundle and hash links land in the covered /etc/ssl/certs. A failure returns false, with
    // the tool's output in m_error.
    return run(QStringLiteral("/usr/sbin/update-ca-certificates"), {});
}
