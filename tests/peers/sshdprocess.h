#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's OpenSSH server as a child process on 127.0.0.1 and a free port,
// with its own configuration and host keys: one account, "webspace", shut
// in a chroot of its own with internal-sftp, as web hosts give SFTP to their
// users. The account lives in copies of the system's user files that are
// bound over them in this process's own mount namespace, so the machine's
// users stay as they are. Runs as root only.
class SshdProcess {
public:
    static constexpr const char* USER = "webspace";
    static constexpr const char* PASSWORD = "Pa55-word";

    struct Options {
        bool password = true;             // PasswordAuthentication
        bool keyboardInteractive = false; // through PAM, with the password as its one prompt
        // sshd's AuthenticationMethods ("publickey,password": both, in turn);
        // empty for any one way
        QByteArray authenticationMethods;
    };

    SshdProcess() = default;
    SshdProcess(const SshdProcess&) = delete;
    SshdProcess& operator=(const SshdProcess&) = delete;
    ~SshdProcess();

    // Enters a mount namespace of this process's own and lays out the
    // account's user files and a root-owned place for its chroot there.
    // Empty when done, otherwise why sshd cannot run here. Called once, first.
    static QString prepareWorld();

    bool start(const Options& options);
    // Ends the server; its host key stays for the next start unless
    // newHostKey() makes another.
    void stop();
    bool newHostKey();

    quint16 port() const { return m_port; }
    QString hostField() const; // "127.0.0.1:port"
    // The account's web folder as this process sees it ("www" in the chroot).
    static QString webDir();
    // The host key's fingerprint ("SHA256:…") and its known_hosts line.
    QString hostKeyFingerprint() const;
    QString knownHostsLine() const;
    // A private key (ed25519, ecdsa or rsa) authorized for the account, made
    // once; `passphrase` encrypts it.
    QString clientKey(const QString& type, const QString& passphrase = {});
    // sshd's log so far (LogLevel DEBUG).
    QString log() const;
    int acceptedLogIns() const;
    const QString& errorString() const { return m_error; }

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);
    QString hostKeyFile() const;
    static QString authorizedKeysFile();

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
