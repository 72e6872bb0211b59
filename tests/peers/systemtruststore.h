#pragma once

#include <QString>
#include <QTemporaryDir>

// The system's certificate store as Debian lays it out, with one authority of
// the test's own added the way an administrator adds a local one: its
// certificate put into /usr/local/share/ca-certificates and
// update-ca-certificates run, which writes the bundle and the hash links of
// /etc/ssl/certs. Both folders are covered by fresh ones in a mount namespace
// of this process's own, so that the machine's store is never touched.
class SystemTrustStore {
public:
    // Enters a mount namespace of this process's own, whose mounts nobody
    // outside sees. Must run before the process starts its first thread (at
    // the top of main): only the calling thread moves. Gives the reason when
    // the machine does not allow it, empty when it worked.
    static QString enterOwnMountNamespace();

    // Makes an authority and a certificate for 127.0.0.1 signed by it, and
    // lays out the store with that authority trusted. False with
    // errorString() when a step fails.
    bool install();

    QString authorityFile() const { return m_dir.filePath(QStringLiteral("authority.pem")); }
    QString serverCertificateFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }
    const QString& errorString() const { return m_error; }

private:
    bool run(const QString& program, const QStringList& arguments);
    bool cover(const QString& folder, const QString& with);

    QTemporaryDir m_dir;
    QString m_error;
};
