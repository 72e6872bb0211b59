/*
 * Drives one libssh session through the steps of putting a page on a server. open() connects and
 * reads the host key, logIn() authenticates and starts SFTP, and then checkDirectory(), upload()
 * and remove() act on files. Each step returns an SftpStepResult with an error kind, a detail and
 * trace lines, and each step after logIn() reports ConnectionLost when the session is not open.
 * Cancellation works by round: enterRound() numbers the work, and abort(round), which may come
 * from another thread, marks every round up to it as aborted. It then wakes the connect wait
 * through the eventfd m_wakeUp and shuts a duplicate of the socket, so that blocking libssh calls
 * return. m_socketMutex guards that duplicate in abort(), holdSocket() and close().
 */
#include "sftpconnection.h"

#include "libsshlibrary.h"
#include "tracetext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A 70,000-byte page goes out in three writes of 32768, 32768 and 4464 bytes.
constexpr qsizetype WRITE_CHUNK = 32 * 1024;
// SFTP protocol packet types for an extended request and for a status reply.
constexpr quint8 SSH_FXP_EXTENDED_REQUEST = 200;
constexpr quint8 SSH_FXP_STATUS_REPLY = 101;
constexpr quint32 POSIX_RENAME_ID = 0x52495630; // any number: the reply is read here, not by libssh
// posixRename() refuses any reply length above this, so a garbled length cannot make it allocate a
// huge buffer.
constexpr qsizetype MAX_STATUS_PACKET = 64 * 1024;
// Both ways of logging in that take a password: plain password and keyboard-interactive.
constexpr int PASSWORD_METHODS = SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE;

// The ways of logging in of `methods` that take a password, by their names
// in the protocol.
QString passwordMethodNames(int methods)
{
    QStringList names;
    // For PASSWORD|INTERACTIVE this gives "password, keyboard-interactive"; for neither it gives
    // an empty string.
    if ((methods & SSH_AUTH_METHOD_PASSWORD) != 0)
        names << QStringLiteral("password");
    if ((methods & SSH_AUTH_METHOD_INTERACTIVE) != 0)
        names << QStringLiteral("keyboard-interactive");
    return names.join(QStringLiteral(", "));
}

QString methodNames(int methods)
{
    QStringList names;
    if ((methods & SSH_AUTH_METHOD_PUBLICKEY) != 0)
        names << QStringLiteral("publickey");
    if ((methods & SSH_AUTH_METHOD_HOSTBASED) != 0)
        names << QStringLiteral("hostbased");
    // The password ways are appended through passwordMethodNames(), so PUBLICKEY|PASSWORD gives
    // "publickey, password".
    if ((methods & PASSWORD_METHODS) != 0)
        names << passwordMethodNames(methods);
    return names.join(QStringLiteral(", "));
}

// Appends an SSH string: a 4-byte big-endian length followed by the bytes, so "ab" appends 00 00
// 00 02 61 62.
void appendString(QByteArray& packet, const QByteArray& text)
{
    packet.append(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(text.size()), packet.data() + packet.size() - 4);
    packet.append(text);
}

// Joins a folder and a file name as UTF-8 bytes. Trailing slashes are dropped, though a lone "/"
// stays, and an empty or "." folder leaves the name relative. So ("www//", "i.html") gives
// "www/i.html", ("/", "i.html") gives "/i.html", and ("./", "i.html") gives "i.html".
QByteArray remotePath(const QString& directory, const QString& fileName)
{
    QString dir = directory;
    while (dir.endsWith(u'/') && dir.size() > 1)
        dir.chop(1);
    if (dir.isEmpty() || dir == u"." || dir == u"./")
        return fileName.toUtf8();
    return (dir == u"/" ? dir : dir + u'/').toUtf8() + fileName.toUtf8();
}

} // namespace

// The eventfd starts at zero and never blocks; if it cannot be made, m_wakeUp is negative and
// every wake through it is skipped.
SftpConnection::SftpConnection(const LibsshLibrary& ssh)
    : m_ssh(ssh), m_wakeUp(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

SftpConnection::~SftpConnection()
{
    close();
    if (m_wakeUp >= 0)
        ::close(m_wakeUp);
}

bool SftpConnection::isOpen() const
{
    // Both handles must exist and libssh must still see the connection; a server that hung up
    // makes this false even while the handles are held.
    return m_session != nullptr && m_sftp != nullptr && m_ssh.ssh_is_connected(m_session) != 0;
}

void SftpConnection::enterRound(int round)
{
    // The round tags the socket that holdSocket() takes later, so an abort of this round or a
    // later one shuts it.
    m_round = round;
}

// A blocking libssh call waits in poll() on the socket: shut, the socket
// wakes it with an end of file. The wait of the key exchange is this
// class's own and wakes on m_wakeUp too.
void SftpConnection::abort(int round)
{
    // m_abortedThrough only ever rises: the loop raises it to round unless another call already
    // raised it further. With 3 stored, abort(2) leaves 3 and abort(5) stores 5. A failed
    // compare_exchange_weak reloads through, so the loop ends either way.
    int through = m_abortedThrough;
    while (through < round && !m_abortedThrough.compare_exchange_weak(through, round)) {
    }
    // Wakes waitForServer()'s poll even before any socket is held.
    if (m_wakeUp >= 0)
        ::eventfd_write(m_wakeUp, 1);
    const std::lock_guard lock(m_socketMutex);
    // Only a socket held for this round or an earlier one is shut, so an abort for an old round
    // cannot cut a newer connection.
    if (m_socket >= 0 && m_socketRound <= round)
        ::shutdown(m_socket, SHUT_RDWR);
}

void SftpConnection::holdSocket()
{
    const std::lock_guard lock(m_socketMutex);
    // The duplicate is taken once per session: later calls find m_socket set and return. While
    // libssh has no socket yet, the fd is negative and the next call tries again.
    const int socket = m_ssh.ssh_get_fd(m_session);
    if (m_socket >= 0 || socket < 0)
        return;
    // A descriptor of this class's own for the same socket: shutting it ends libssh's connection
    // too, and its number stays valid until close() even if libssh closes its own.
    m_socket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    m_socketRound = m_round;
    // An abort that came before the socket existed could not shut it, so it takes effect here.
    if (m_socket >= 0 && aborted())
        ::shutdown(m_socket, SHUT_RDWR);
}

void SftpConnection::close()
{
    // The SFTP handle is freed before the session it runs on.
    if (m_sftp != nullptr)
        m_ssh.sftp_free(m_sftp);
    m_sftp = nullptr;
    {
        // Under the mutex, so abort() does not shut a descriptor while it is being closed.
        const std::lock_guard lock(m_socketMutex);
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }
    if (m_session != nullptr) {
        m_ssh.ssh_disconnect(m_session);
        m_ssh.ssh_free(m_session);
    }
    m_session = nullptr;
}

// libssh says why in words only; a shut socket or a timer that ran out is
// told apart here.
SftpStepResult SftpConnection::sessionFailure(SftpError otherwise) const
{
    SftpStepResult result;
    result.detail = m_session != nullptr
                        ? traceText(QString::fromUtf8(m_ssh.ssh_get_error(m_session)))
                        : QString();
    // An abort, or libssh wording that contains "imeout" (which matches both "Timeout" and
    // "timeout"), counts as TimedOut. A dropped connection counts as ConnectionLost, except while
    // connecting, where ConnectFailed stays.
    if (aborted() || result.detail.contains(QLatin1String("imeout")))
        result.error = SftpError::TimedOut;
    else if (m_session != nullptr && m_ssh.ssh_is_connected(m_session) == 0)
        result.error =
            otherwise == SftpError::ConnectFailed ? otherwise : SftpError::ConnectionLost;
    else
        result.error = otherwise;
    return result;
}

SftpStepResult SftpConnection::sftpFailure(const QString& path) const
{
    // After an abort or a lost session, the session's failure is reported instead of the SFTP
    // status code.
    if (aborted() || !isOpen())
        return sessionFailure(SftpError::ConnectionLost);
    SftpStepResult result;
    // The SFTP status codes fall into three kinds: missing file or path, refused permission or
    // write protection, and anything else.
    switch (m_ssh.sftp_get_error(m_sftp)) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        result.error = SftpError::NoDirectory;
        break;
    case SSH_FX_PERMISSION_DENIED:
    case SSH_FX_WRITE_PROTECT:
        result.error = SftpError::NotPermitted;
        break;
    default:
        result.error = SftpError::Failed;
        break;
    }
    result.detail =
        traceText(path + QStringLiteral(": ") + QString::fromUtf8(m_ssh.ssh_get_error(m_session)));
    return result;
}

SftpStepResult SftpConnection::open(const QString& host, quint16 port, const QString& knownHosts,
                                    int timeoutSeconds)
{
    SftpStepResult result;
    SftpHostKey& key = result.hostKey;
    close();
    // A round already aborted fails before any session is made.
    if (aborted())
        return {SftpError::TimedOut, {}, {}, {}};
    // Seconds to milliseconds for waitForServer() and posixRename(); 15 gives 15000.
    m_timeoutMs = timeoutSeconds * 1000;
    m_session = m_ssh.ssh_new();
    if (m_session == nullptr)
        return {SftpError::Failed,
                QCoreApplication::translate("SftpPageMethod", "SSH セッションを作れません。"),
                {},
                {}};
    const QByteArray hostBytes = host.toUtf8();
    const unsigned int portNumber = port;
    // libssh reads the port as unsigned int and the timeout as long through the pointers below, so
    // the values are held in exactly those types.
    const long timeout = timeoutSeconds;
    const QByteArray knownHostsFile = QFile::encodeName(knownHosts);
    // The user's ~/.ssh/config is not read: a host alias or a proxy command
    // there would change where the page goes without the review saying so.
    const int no = 0;
    m_ssh.ssh_options_set(m_session, SSH_OPTIONS_PROCESS_CONFIG, &no);
    m_ssh.ssh_options_set(m_session, SSH_OPTIONS_HOST, hostBytes.constData());
    m_ssh.ssh_options_set(m_session, SSH_OPTIONS_PORT, &portNumber);
    m_ssh.ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &timeout);
    m_ssh.ssh_options_set(m_session, SSH_OPTIONS_KNOWNHOSTS, knownHostsFile.constData());

    if (SftpStepResult failed = connectSession(); failed.error != SftpError::None)
        return failed;

    ssh_key serverKey = nullptr;
    if (m_ssh.ssh_get_server_publickey(m_session, &serverKey) != SSH_OK)
        return sessionFailure(SftpError::Failed);
    unsigned char* hash = nullptr;
    size_t hashLength = 0;
    // The key type is read before the key is freed, and the key is freed even when hashing failed.
    const int hashed =
        m_ssh.ssh_get_publickey_hash(serverKey, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength);
    key.type = QString::fromLatin1(m_ssh.ssh_key_type_to_char(m_ssh.ssh_key_type(serverKey)));
    m_ssh.ssh_key_free(serverKey);
    if (hashed != 0)
        return sessionFailure(SftpError::Failed);
    // The SHA-256 fingerprint text is copied into a QString before libssh's hash and string are
    // freed in turn.
    char* fingerprint = m_ssh.ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength);
    m_ssh.ssh_clean_pubkey_hash(&hash);
    key.fingerprint = QString::fromLatin1(fingerprint);
    m_ssh.ssh_string_free_char(fingerprint);

    // Only a matching entry counts as known. A changed key, or a key of another type for the host,
    // counts as Changed, and anything else counts as No; judging the key is left to the caller.
    switch (m_ssh.ssh_session_is_known_server(m_session)) {
    case SSH_KNOWN_HOSTS_OK:
        key.known = SftpHostKey::Known::Yes;
        break;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        key.known = SftpHostKey::Known::Changed;
        break;
    default:
        key.known = SftpHostKey::Known::No;
        break;
    }
    return result;
}

// libssh's blocking connect waits for the server in a poll() of its own,
// which nothing can wake before its time limit. Not blocking, ssh_connect()
// does what it can and returns; the wait between its calls is
// waitForServer()'s, which abort() can wake. The calls after it block again.
SftpStepResult SftpConnection::connectSession()
{
    // Non-blocking only for the connect loop; blocking is switched back on afterwards, whatever
    // the outcome.
    m_ssh.ssh_set_blocking(m_session, 0);
    int state = SSH_AGAIN;
    while ((state = m_ssh.ssh_connect(m_session)) == SSH_AGAIN) {
        // The socket appears partway through connecting, so it is looked for on each pass until
        // there is one.
        holdSocket();
        if (!waitForServer())
            return {SftpError::TimedOut, {}, {}, {}};
    }
    // Looked for once more after the loop, for a connect that finished without ever returning
    // SSH_AGAIN.
    holdSocket();
    m_ssh.ssh_set_blocking(m_session, 1);
    if (state == SSH_OK)
        return {};
    SftpStepResult failed = sessionFailure(SftpError::ConnectFailed);
    // libssh reports a failed name lookup only in words; a detail containing "resolve" turns
    // ConnectFailed into HostNotFound.
    if (failed.error == SftpError::ConnectFailed &&
        failed.detail.contains(QLatin1String("resolve")))
        failed.error = SftpError::HostNotFound;
    return failed;
}

// Until the socket is ready for what libssh waits to do, an abort, or the
// time limit without a sign of the server.
bool SftpConnection::waitForServer()
{
    // POLLOUT is asked for only while libssh has output waiting, so a writable socket does not
    // wake the loop over and over.
    const short socketEvents =
        POLLIN | ((m_ssh.ssh_get_poll_flags(m_session) & SSH_WRITE_PENDING) != 0 ? POLLOUT : 0);
    pollfd waits[2] = {{m_ssh.ssh_get_fd(m_session), socketEvents, 0}, {m_wakeUp, POLLIN, 0}};
    // One deadline covers the whole wait: after a wake that does not end it, poll gets the
    // remaining time, not a fresh m_timeoutMs.
    const QDeadlineTimer deadline(m_timeoutMs);
    while (!aborted()) {
        const int ready = ::poll(waits, 2, static_cast<int>(deadline.remainingTime()));
        // A signal restarts poll() with the remaining time; a timeout (0) or any other error ends
        // the wait with false.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        // When only the socket is ready, control goes back to ssh_connect(). A ready eventfd is
        // drained and the loop checks aborted() again, so an abort meant for an earlier round does
        // not end this wait.
        if (waits[1].revents == 0)
            return true;
        eventfd_t wakeUps = 0;
        ::eventfd_read(m_wakeUp, &wakeUps); // an abort of an earlier round, or this one's
    }
    return false;
}

SftpStepResult SftpConnection::logIn(const SftpCredentials& credentials)
{
    SftpStepResult result;
    const QByteArray user = credentials.user.toUtf8();
    m_ssh.ssh_options_set(m_session, SSH_OPTIONS_USER, user.constData());
    // "none" asks which ways the server takes.
    int state = m_ssh.ssh_userauth_none(m_session, nullptr);
    // An error here means the session failed, not that the server refused the user.
    if (state == SSH_AUTH_ERROR)
        return sessionFailure(SftpError::ConnectionLost);
    // The imported key is held by a unique_ptr, so every return path frees it.
    const auto freeKey = [this](ssh_key key) { m_ssh.ssh_key_free(key); };
    std::unique_ptr<ssh_key_struct, decltype(freeKey)> key(nullptr, freeKey);
    // The key file is read only when "none" did not already admit the user; a key that cannot be
    // read or unlocked ends the log-in with KeyUnusable before the server is asked.
    if (state != SSH_AUTH_SUCCESS && !credentials.keyFile.isEmpty()) {
        ssh_key imported = nullptr;
        const QByteArray file = QFile::encodeName(credentials.keyFile);
        const QByteArray passphrase = credentials.secret.toUtf8();
        // An empty secret is passed as no passphrase.
        if (m_ssh.ssh_pki_import_privkey_file(
                file.constData(), passphrase.isEmpty() ? nullptr : passphrase.constData(), nullptr,
                nullptr, &imported) != SSH_OK)
            return {SftpError::KeyUnusable, credentials.keyFile, {}, {}};
        key.reset(imported);
    }
    // A server may want more than one way in turn ("partial success"): each
    // of its answers lists the ways it takes next, and each way of the
    // review's is tried once.
    bool keyTried = false;
    bool agentTried = false;
    bool passwordTried = false;
    // Each branch sets its own tried flag or leaves the loop, so at most two of them run per
    // log-in: the key alone, or the agent and then the password.
    while (state == SSH_AUTH_DENIED || state == SSH_AUTH_PARTIAL) {
        const int methods = m_ssh.ssh_userauth_list(m_session, nullptr);
        const bool keyTaken = (methods & SSH_AUTH_METHOD_PUBLICKEY) != 0;
        const bool passwordTaken = (methods & PASSWORD_METHODS) != 0;
        if (state == SSH_AUTH_PARTIAL)
            result.trace << QCoreApplication::translate(
                                "SftpPageMethod",
                                "! 認証の一部が済みました。サーバーは続けて %1 を求めています。")
                                .arg(methodNames(methods));
        // A loaded key takes precedence: the agent and the password are never tried while there is
        // one.
        if (key && keyTaken && !keyTried) {
            keyTried = true;
            result.trace << QStringLiteral("> publickey %1").arg(credentials.keyFile);
            state = m_ssh.ssh_userauth_publickey(m_session, nullptr, key.get());
        } else if (key) {
            // With a key file the review's secret unlocks the key and never
            // goes to the server, whatever the server asks for.
            if (passwordTaken && (state == SSH_AUTH_PARTIAL || !keyTaken))
                return {SftpError::PasswordWanted, passwordMethodNames(methods), result.trace, {}};
            break;
        } else if (credentials.useAgent && keyTaken && !agentTried) {
            agentTried = true;
            result.trace << QStringLiteral("> publickey (ssh-agent)");
            state = m_ssh.ssh_userauth_agent(m_session, nullptr);
        } else if (passwordTaken && !passwordTried) {
            passwordTried = true;
            state = tryPassword(credentials, methods, result.trace);
        } else {
            break;
        }
    }
    if (state != SSH_AUTH_SUCCESS) {
        SftpStepResult failed;
        // A dropped connection or an abort during authentication is reported as such, not as a
        // refused log-in; either way the trace gathered so far is kept.
        if (aborted() || m_ssh.ssh_is_connected(m_session) == 0) {
            failed = sessionFailure(SftpError::ConnectionLost);
        } else {
            failed.error = SftpError::LogInRefused;
            failed.detail = traceText(QString::fromUtf8(m_ssh.ssh_get_error(m_session)));
        }
        failed.trace = result.trace;
        return failed;
    }
    // SFTP starts only after a full log-in; if sftp_init() fails, a handle already made stays in
    // m_sftp for close() to free.
    m_sftp = m_ssh.sftp_new(m_session);
    if (m_sftp == nullptr || m_ssh.sftp_init(m_sftp) != SSH_OK) {
        SftpStepResult failed = sessionFailure(SftpError::Failed);
        failed.trace = result.trace;
        return failed;
    }
    result.trace << QCoreApplication::translate("SftpPageMethod",
                                                "! ログインしました。SFTP を使います。");
    return result;
}

// The password goes out only where the server asks for one: as a password,
// or as the answer to a keyboard-interactive exchange of one prompt. The
// outcome is libssh's, SSH_AUTH_DENIED where no answer could be given.
int SftpConnection::tryPassword(const SftpCredentials& credentials, int methods, QStringList& trace)
{
    // An empty secret sends nothing and counts as denied.
    if (credentials.secret.isEmpty())
        return SSH_AUTH_DENIED;
    const QByteArray password = credentials.secret.toUtf8();
    if ((methods & SSH_AUTH_METHOD_PASSWORD) != 0) {
        trace << QStringLiteral("> password ******");
        const int state = m_ssh.ssh_userauth_password(m_session, nullptr, password.constData());
        // Only a denial goes on to keyboard-interactive; success, partial success or an error is
        // returned as it is.
        if (state != SSH_AUTH_DENIED)
            return state;
    }
    if ((methods & SSH_AUTH_METHOD_INTERACTIVE) == 0)
        return SSH_AUTH_DENIED;
    trace << QStringLiteral("> keyboard-interactive ******");
    // The loop below allows at most four info rounds: an empty round, the prompt and another empty
    // round fit in three, and a server still asking after four gets SSH_AUTH_DENIED.
    int state = m_ssh.ssh_userauth_kbdint(m_session, nullptr, nullptr);
    // A server may send an empty round (information only) before or after
    // the prompt; a round of two prompts or more cannot be answered.
    for (int round = 0; state == SSH_AUTH_INFO && round < 4; ++round) {
        const int prompts = m_ssh.ssh_userauth_kbdint_getnprompts(m_session);
        if (prompts > 1)
            return SSH_AUTH_DENIED;
        // A round with no prompts is answered by calling ssh_userauth_kbdint() again without
        // setting anything.
        if (prompts == 1 &&
            m_ssh.ssh_userauth_kbdint_setanswer(m_session, 0, password.constData()) < 0)
            return SSH_AUTH_DENIED;
        state = m_ssh.ssh_userauth_kbdint(m_session, nullptr, nullptr);
    }
    return state == SSH_AUTH_INFO ? SSH_AUTH_DENIED : state;
}

SftpStepResult SftpConnection::upload(const QString& directory, const QString& fileName,
                                      const QByteArray& page)
{
    SftpStepResult result;
    if (!isOpen())
        return sessionFailure(SftpError::ConnectionLost);
    // The page is written to a hidden temporary beside the target and then renamed over it.
    // "a/index.html" gives "a/.index.html.rivo-upload", and a name with no slash such as
    // "index.html" gives ".index.html.rivo-upload".
    const QByteArray target = remotePath(directory, fileName);
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QByteArray temporary =
        remotePath(directory, fileName.left(slash + 1) + u'.' + fileName.mid(slash + 1) +
                                  QStringLiteral(".rivo-upload"));
    const QString targetText = QString::fromUtf8(target);
    const QString temporaryText = QString::fromUtf8(temporary);

    result.trace << QStringLiteral("> open %1").arg(traceText(temporaryText));
    // O_TRUNC empties a temporary left over from an earlier upload that failed; mode 0644 applies
    // when the file is created.
    sftp_file file =
        m_ssh.sftp_open(m_sftp, temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file == nullptr) {
        SftpStepResult failed = sftpFailure(temporaryText);
        failed.trace = result.trace;
        return failed;
    }
    bool written = true;
    // The loop stops at the first short or failed write; an empty page writes nothing and still
    // leaves an empty file.
    for (qsizetype at = 0; at < page.size() && written; at += WRITE_CHUNK) {
        const qsizetype length = std::min(WRITE_CHUNK, page.size() - at);
        written = m_ssh.sftp_write(file, page.constData() + at, static_cast<size_t>(length)) ==
                  static_cast<ssize_t>(length);
    }
    // The result of the close counts too; when a write already failed, that earlier failure is the
    // one kept.
    SftpStepResult failed = written ? SftpStepResult{} : sftpFailure(temporaryText);
    if (m_ssh.sftp_close(file) != SSH_NO_ERROR && written) {
        written = false;
        failed = sftpFailure(temporaryText);
    }
    result.trace << QStringLiteral("> write %1 bytes").arg(page.size());
    if (!written) {
        // The temporary is removed only while the session lives; on this path the target is never
        // touched.
        if (isOpen())
            m_ssh.sftp_unlink(m_sftp, temporary.constData());
        failed.trace = result.trace;
        return failed;
    }

    // Version "1" of the extension is asked for; a non-zero result means the server announced it.
    if (m_ssh.sftp_extension_supported(m_sftp, "posix-rename@openssh.com", "1") != 0) {
        result.trace << QStringLiteral("> posix-rename@openssh.com %1 %2")
                            .arg(traceText(temporaryText), traceText(targetText));
        int status = SSH_FX_FAILURE;
        // false means no valid reply arrived, so the session is taken as lost rather than the
        // rename as refused.
        if (!posixRename(temporary, target, status)) {
            failed = sessionFailure(SftpError::ConnectionLost);
            failed.trace = result.trace;
            return failed;
        }
        // The server refused the rename: the temporary is removed and the old page stays in place.
        if (status != SSH_FX_OK) {
            m_ssh.sftp_unlink(m_sftp, temporary.constData());
            failed = {status == SSH_FX_PERMISSION_DENIED ? SftpError::NotPermitted
                                                         : SftpError::Failed,
                      traceText(targetText),
                      result.trace,
                      {}};
            return failed;
        }
        return result;
    }
    // Without the extension, SFTP's own rename does not replace a file: the
    // page is removed first, and is missing for that moment.
    result.trace << QCoreApplication::translate(
        "SftpPageMethod",
        "! サーバーは posix-rename を提供しません。ページを削除してから名前を変えます。");
    result.trace << QStringLiteral("> remove %1").arg(traceText(targetText));
    // Its result is ignored, so a first upload, with no page there yet, still goes on to the
    // rename.
    m_ssh.sftp_unlink(m_sftp, target.constData());
    result.trace
        << QStringLiteral("> rename %1 %2").arg(traceText(temporaryText), traceText(targetText));
    // The page was already removed by this point, so a failed rename leaves no page at the target.
    if (m_ssh.sftp_rename(m_sftp, temporary.constData(), target.constData()) != SSH_OK) {
        failed = sftpFailure(targetText);
        if (isOpen())
            m_ssh.sftp_unlink(m_sftp, temporary.constData());
        failed.trace = result.trace;
        return failed;
    }
    return result;
}

SftpStepResult SftpConnection::checkDirectory(const QString& directory)
{
    if (!isOpen())
        return sessionFailure(SftpError::ConnectionLost);
    QString path = directory;
    // An empty folder is checked as ".", the folder the session starts in.
    if (path.isEmpty())
        path = QStringLiteral(".");
    const QByteArray bytes = path.toUtf8();
    sftp_attributes attributes = m_ssh.sftp_stat(m_sftp, bytes.constData());
    if (attributes == nullptr)
        return sftpFailure(path);
    // A path that exists but is not a folder is reported as NoDirectory too.
    const bool folder = attributes->type == SSH_FILEXFER_TYPE_DIRECTORY;
    m_ssh.sftp_attributes_free(attributes);
    if (!folder)
        return {SftpError::NoDirectory, traceText(path), {}, {}};
    return {};
}

SftpStepResult SftpConnection::remove(const QString& directory, const QString& fileName)
{
    if (!isOpen())
        return sessionFailure(SftpError::ConnectionLost);
    // A failed removal is mapped like any SFTP failure, so a page that is already gone is reported
    // as NoDirectory.
    const QByteArray path = remotePath(directory, fileName);
    SftpStepResult result;
    result.trace << QStringLiteral("> remove %1").arg(traceText(QString::fromUtf8(path)));
    if (m_ssh.sftp_unlink(m_sftp, path.constData()) != SSH_OK) {
        SftpStepResult failed = sftpFailure(QString::fromUtf8(path));
        failed.trace = result.trace;
        return failed;
    }
    return result;
}

// libssh 0.10 has no call for OpenSSH's posix-rename extension, so the
// request goes out on the SFTP channel as the extension defines it, and its
// status reply is read from there. No other request of the session is under
// way meanwhile, so no reply of libssh's own can come in between.
bool SftpConnection::posixRename(const QByteArray& from, const QByteArray& to, int& status)
{
    // Laid out as byte 200, then the 4-byte request id, then three SSH strings: the extension
    // name, the old path and the new path.
    QByteArray body;
    body.append(static_cast<char>(SSH_FXP_EXTENDED_REQUEST));
    body.append(4, '\0');
    qToBigEndian<quint32>(POSIX_RENAME_ID, body.data() + 1);
    appendString(body, QByteArrayLiteral("posix-rename@openssh.com"));
    appendString(body, from);
    appendString(body, to);
    // The length prefix counts only the body: for paths of 20 and 30 bytes the body is
    // 1+4+(4+24)+(4+20)+(4+30) = 91 bytes.
    QByteArray packet(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), packet.data());
    packet.append(body);
    // Anything short of the whole packet being written counts as failure.
    if (m_ssh.ssh_channel_write(m_sftp->channel, packet.constData(),
                                static_cast<uint32_t>(packet.size())) != packet.size())
        return false;

    // Reads until size bytes have arrived, each read waiting up to m_timeoutMs; a result of 0 or
    // less ends the whole read as failed.
    const auto readExactly = [&](char* into, qsizetype size) {
        qsizetype have = 0;
        while (have < size) {
            const int got = m_ssh.ssh_channel_read_timeout(
                m_sftp->channel, into + have, static_cast<uint32_t>(size - have), 0, m_timeoutMs);
            if (got <= 0)
                return false;
            have += got;
        }
        return true;
    };
    char lengthBytes[4];
    if (!readExactly(lengthBytes, 4))
        return false;
    const quint32 length = qFromBigEndian<quint32>(lengthBytes);
    // At least 9 bytes: type (1), id (4) and status code (4). Any text after them is read but
    // ignored.
    if (length < 9 || length > MAX_STATUS_PACKET)
        return false;
    QByteArray reply(length, '\0');
    if (!readExactly(reply.data(), length))
        return false;
    // A reply of another type or with another id is treated as no reply at all; the status is
    // taken only from a status reply to this request.
    if (static_cast<quint8>(reply.at(0)) != SSH_FXP_STATUS_REPLY ||
        qFromBigEndian<quint32>(reply.constData() + 1) != POSIX_RENAME_ID)
        return false;
    status = static_cast<int>(qFromBigEndian<quint32>(reply.constData() + 5));
    return true;
}
