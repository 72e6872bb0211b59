#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's vsftpd as a child process on 127.0.0.1 and a free port, with an
// anonymous account that may write into www/ (as hosts give their users),
// explicit TLS with a self-made certificate and the session reuse that most
// hosts demand. It runs as root only: available() says why it cannot run.
class VsftpdProcess {
public:
    struct Options {
        bool tls = true;
        bool tlsRequired = true; // false: TLS for those who ask, the clear for the others
        bool passive = true;     // pasv_enable
        bool active = true;      // port_enable
        // anon_other_write_enable: the account may rename, delete and
        // overwrite, besides storing new files.
        bool othersWritable = true;
        // A certificate and key to use instead of a self-signed one.
        QString certificateFile = {};
        QString keyFile = {};
    };

    VsftpdProcess() = default;
    VsftpdProcess(const VsftpdProcess&) = delete;
    VsftpdProcess& operator=(const VsftpdProcess&) = delete;
    ~VsftpdProcess();

    // Empty when vsftpd can run here, otherwise the reason it cannot.
    static QString unavailableReason();

    bool start(const Options& options);
    void stop();

    quint16 port() const { return m_port; }
    QString hostField() const; // "127.0.0.1:port"
    QString uploadDir() const; // what the account sees as "www"
    // The SHA-256 fingerprint (hex) of the self-made certificate; empty when
    // there is none.
    QString certificateFingerprint() const;
    // The log-ins vsftpd has accepted so far.
    int logIns() const;
    const QString& errorString() const { return m_error; }

private:
    QString certificateFile() const;
    QString logFile() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
