/*
 * Carries one-line requests between the command line and the running copy over a per-user local
 * socket. ControlServer listens, drops any peer whose user id from SO_PEERCRED differs from its
 * own, gives each client a timer, reads one line and writes a reply before disconnecting. Start
 * and end requests are acknowledged before requestSend runs. askRunningCopy is the blocking client
 * on raw sockets, polling against one deadline, and askStatus asks in a language first and falls
 * back to the plain request.
 */
#include "controlchannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The user of the process at the other end of a local socket.
std::optional<uid_t> peerUser(int descriptor)
{
    // The credentials the kernel recorded for the peer at connect time; a failed query gives none,
    // which both callers treat as another user.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

// Closes the descriptor on every return path of askRunningCopy; copying is deleted so one
// descriptor is never closed twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Each retry after EINTR waits only for what is left of the same deadline, so signals cannot
// stretch the wait.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (result < 0 && errno == EINTR)
            continue;
        return result > 0;
    }
}

// "status " with its space, so the bare "status" does not reach askedLanguage.
const QByteArray STATUS_IN = ControlRequest::STATUS + ' ';
const QByteArray UNKNOWN_REQUEST = QByteArrayLiteral("unknown request\n");

std::optional<UiLanguage> askedLanguage(const QByteArray& request)
{
    if (!request.startsWith(STATUS_IN))
        return std::nullopt;
    return languageOfSetting(QString::fromLatin1(request.mid(STATUS_IN.size())));
}

} // namespace

QString controlSocketPath(const QString& lockFilePath)
{
    return QFileInfo(lockFilePath).dir().filePath(QStringLiteral("RIVO.socket"));
}

ControlServer::ControlServer(QString socketPath, Handlers handlers, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_handlers(std::move(handlers)),
      m_server(new QLocalServer(this))
{
    // The socket file is made accessible to its owner only.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ControlServer::acceptConnection);
}

ControlServer::~ControlServer()
{
    m_server->close();
}

QString ControlServer::listen()
{
    // Removes a socket file left behind, without which listen would fail on the existing path.
    QLocalServer::removeServer(m_socketPath);
    if (m_server->listen(m_socketPath))
        return {};
    return m_server->errorString();
}

void ControlServer::acceptConnection()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        // Connected before the user check, so a stranger's aborted socket is deleted too.
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        const std::optional<uid_t> user = peerUser(static_cast<int>(client->socketDescriptor()));
        if (!user || *user != ::getuid()) {
            client->abort();
            continue;
        }
        // Parented to the client, so it dies with it; a client with no full line after
        // REQUEST_TIMEOUT_MS is aborted.
        auto* timeout = new QTimer(client);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, client, &QLocalSocket::abort);
        timeout->start(REQUEST_TIMEOUT_MS);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
    }
}

void ControlServer::readRequest(QLocalSocket* client)
{
    // A partial line waits for more data, unless it already holds more than MAX_REQUEST_BYTES.
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > MAX_REQUEST_BYTES)
            client->abort();
        return;
    }
    // A longer line is cut to its first 64 bytes and then matches no request.
    const QByteArray request = client->readLine(MAX_REQUEST_BYTES + 1).trimmed();
    // One request per connection: anything sent after the first line is ignored.
    disconnect(client, &QLocalSocket::readyRead, this, nullptr);
    answer(client, request);
}

void ControlServer::answer(QLocalSocket* client, const QByteArray& request)
{
    QByteArray reply;
    if (request == ControlRequest::STATUS) {
        reply = m_handlers.status().toUtf8();
    } else if (const std::optional<UiLanguage> language = askedLanguage(request)) {
        // Lives only while the status handler runs below.
        const TextsInLanguage asked(*language);
        reply = m_handlers.status().toUtf8();
    } else if (request == ControlRequest::START || request == ControlRequest::END) {
        // Answered before the request runs: the check it starts may take
        // its time, and the asking command only waits for the acceptance.
        client->write(ControlRequest::ACCEPTED);
        client->disconnectFromServer();
        m_handlers.requestSend(request == ControlRequest::START ? MessageKind::StartMessage
                                                                : MessageKind::EndMessage);
        return;
    } else {
        // askStatus relies on this exact text to fall back to the plain request.
        reply = UNKNOWN_REQUEST;
    }
    client->write(reply);
    client->disconnectFromServer();
}

std::optional<QByteArray> askRunningCopy(const QString& socketPath, const QByteArray& request,
                                         int timeoutMs)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, which the zeroed address supplies after
    // memcpy.
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0 ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    // Only a copy of this user is believed: a socket of someone else in a
    // shared folder must not answer for it.
    const std::optional<uid_t> owner = peerUser(socket.get());
    if (!owner || *owner != ::getuid())
        return std::nullopt;

    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray line = request + '\n';
    // MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE; a partial send counts as
    // no answer.
    if (::send(socket.get(), line.constData(), static_cast<size_t>(line.size()), MSG_NOSIGNAL) !=
        line.size())
        return std::nullopt;

    QByteArray answer;
    char buffer[4096];
    // Reads until the peer closes; running out of time gives none, even with part of an answer
    // read.
    while (waitFor(socket.get(), POLLIN, deadline)) {
        const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        // A copy that closes without a word has not answered (it does so to
        // another user's request).
        if (n == 0)
            return answer.isEmpty() ? std::nullopt : std::optional(answer);
        answer.append(buffer, n);
    }
    return std::nullopt;
}

std::optional<QByteArray> askStatus(const QString& socketPath, UiLanguage language)
{
    // For example "status en".
    const std::optional<QByteArray> answer =
        askRunningCopy(socketPath, STATUS_IN + languageCode(language).toLatin1());
    // A copy started before its program was updated knows the plain request only.
    if (answer == UNKNOWN_REQUEST)
        return askRunningCopy(socketPath, ControlRequest::STATUS);
    return answer;
}
