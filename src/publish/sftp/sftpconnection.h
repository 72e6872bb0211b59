#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>

class LibsshLibrary;

struct ssh_session_struct;
struct sftp_session_struct;

// How a step of an SFTP session ended.
enum class SftpError {
    None,
    HostNotFound,   // the name of the server does not resolve
    ConnectFailed,  // no SSH server answered there
    TimedOut,       // the server stopped answering for longer than the bound
    ConnectionLost, // the session broke off
    LogInRefused,   // the server refused every way of logging in that was tried
    KeyUnusable,    // the private key file cannot be read (or its passphrase is wrong)
    PasswordWanted, // a password besides the key file, whose passphrase is never sent
    NoDirectory,    // the review's directory does not exist on the server
    NotPermitted,   // the server refuses to write there
    Failed          // any other refusal of the server
};

// What the server is, by its host key, and what the user's known_hosts
// says of it.
struct SftpHostKey {
    enum class Known { Yes, No, Changed };
    QString fingerprint; // as OpenSSH prints it: "SHA256:" and base64
    QString type;        // "ssh-ed25519", "ecdsa-sha2-nistp256", …
    Known known = Known::No;
};

// The ways the review may log in, tried in this order: the private key file
// when there is one (the secret then is its passphrase and never goes to the
// server), else the user's ssh-agent when it runs, then the password, then
// keyboard-interactive with the password as the answer to its one prompt.
// A server that takes one way and then asks for another gets the next one
// of these that it names.
struct SftpCredentials {
    QString user;
    QString secret;
    QString keyFile;
    bool useAgent = false;
};

// One step's outcome; `trace` holds the lines it has for the user's trace.
struct SftpStepResult {
    SftpError error = SftpError::None;
    QString detail; // the server's or the library's words for a failure
    QStringList trace;
    SftpHostKey hostKey; // what open() found
};

// One SSH session with its SFTP channel, made of libssh's blocking calls.
// Every member but abort() runs on the one thread that owns the session (the
// worker thread of SftpWorker); abort() may come from any thread and makes
// the call under way return at once.
//
// The steps come in rounds, one round a session: the owner numbers them, so
// that an abort of a round that has ended cannot cut a later one short, and
// an abort of every round cuts short what is still queued too.
class SftpConnection {
public:
    explicit SftpConnection(const LibsshLibrary& ssh);
    ~SftpConnection();
    SftpConnection(const SftpConnection&) = delete;
    SftpConnection& operator=(const SftpConnection&) = delete;

    // Connects and reads the server's host key; nothing about the user goes
    // out. `knownHosts` is the user's known_hosts file.
    SftpStepResult open(const QString& host, quint16 port, const QString& knownHosts,
                        int timeoutSeconds);
    SftpStepResult logIn(const SftpCredentials& credentials);
    // Writes `page` to a temporary name in `directory`, then renames it over
    // `fileName` there in one step where the server offers it.
    SftpStepResult upload(const QString& directory, const QString& fileName,
                          const QByteArray& page);
    // Whether `directory` is there, as a folder, for the account.
    SftpStepResult checkDirectory(const QString& directory);
    // Removes `fileName` from `directory`.
    SftpStepResult remove(const QString& directory, const QString& fileName);
    void close();
    bool isOpen() const;

    // The round of the steps that follow, on the owning thread.
    void enterRound(int round);
    // Ends the call under way and makes every later call fail at once, for
    // the steps of `round` and of the rounds before it (another thread may
    // call it).
    void abort(int round = std::numeric_limits<int>::max());

private:
    bool aborted() const { return m_round <= m_abortedThrough; }
    SftpStepResult connectSession();
    bool waitForServer();
    void holdSocket();
    SftpStepResult sessionFailure(SftpError otherwise) const;
    SftpStepResult sftpFailure(const QString& path) const;
    int tryPassword(const SftpCredentials& credentials, int methods, QStringList& trace);
    bool posixRename(const QByteArray& from, const QByteArray& to, int& status);

    const LibsshLibrary& m_ssh;
    ssh_session_struct* m_session = nullptr;
    sftp_session_struct* m_sftp = nullptr;
    int m_timeoutMs = 30000;
    int m_round = 0;
    std::atomic<int> m_abortedThrough{-1};
    int m_wakeUp = -1;        // an eventfd that abort() writes to, for the wait in connectSession()
    std::mutex m_socketMutex; // m_socket and m_socketRound against abort()
    // A duplicate of the session's socket, ours alone: libssh closes its own
    // number when the server hangs up, and that number may then be another
    // socket's, but this one stays the session's until close().
    int m_socket = -1;
    int m_socketRound = 0;
};
