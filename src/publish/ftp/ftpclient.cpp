#include "ftpclient.h"

#include "rivoerror.h"
#include "tracetext.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpServer>
#include <sys/file.h>

namespace {

constexpr int DEFAULT_NO_ANSWER_MS = 30000;
constexpr qint64 FILE_CHUNK = 64 * 1024;
// The socket reads no further ahead than this, so what a server sends waits
// in the kernel until the reply reader has taken its lines.
constexpr qint64 CONTROL_READ_BUFFER = 64 * 1024;

// A value that goes into a command must be there and must stay on its line:
// a line break in it would start a command of its own.
void requireValue(const QString& value, const QString& what)
{
    if (value.isEmpty())
        throw RivoError(what + QCoreApplication::translate("FtpClient", "が指定されていません。"));
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw RivoError(
            what + QCoreApplication::translate("FtpClient", "に改行を含めることはできません。"));
}

std::optional<quint16> portNumber(const QString& text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return static_cast<quint16>(port);
}

// The three-digit code at the start of a reply line, or 0.
int replyCode(const QByteArray& line)
{
    if (line.size() < 3)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
    }
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-')
        return 0;
    return line.left(3).toInt();
}

bool isPreliminary(int code)
{
    return code >= 100 && code < 200;
}

bool isCompletion(int code)
{
    return code >= 200 && code < 300;
}

// The port of an EPSV reply: "229 text (|||port|)", any delimiter.
std::optional<quint16> epsvPort(const QByteArray& reply)
{
    const qsizetype open = reply.indexOf('(');
    const qsizetype close = reply.indexOf(')', open);
    if (open < 0 || close < open + 6)
        return std::nullopt;
    const QByteArray inside = reply.mid(open + 1, close - open - 1);
    const char delimiter = inside.at(0);
    const QList<QByteArray> fields = inside.split(delimiter);
    if (fields.size() != 5)
        return std::nullopt;
    return portNumber(QString::fromLatin1(fields.at(3)));
}

// The port of a PASV reply. The address it names is not used.
std::optional<quint16> pasvPort(const QByteArray& reply)
{
    static const QRegularExpression numbers(
        QStringLiteral("(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3})"));
    const QRegularExpressionMatch match = numbers.match(QString::fromLatin1(reply.mid(4)));
    if (!match.hasMatch())
        return std::nullopt;
    const uint high = match.captured(5).toUInt();
    const uint low = match.captured(6).toUInt();
    if (high > 255 || low > 255 || high * 256 + low == 0)
        return std::nullopt;
    return static_cast<quint16>(high * 256 + low);
}

// The directory of a PWD reply: '257 "name" text', a quote inside the name
// doubled. Empty unless the name is there whole, as valid UTF-8 (what CWD
// sends) and without a control character.
QString quotedDirectory(const QByteArray& reply)
{
    const qsizetype open = reply.indexOf('"');
    if (open < 0)
        return {};
    QByteArray name;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply[i] != '"') {
            name += reply[i];
        } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
            name += '"';
            ++i;
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(name);
            const bool control = std::any_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
            });
            return utf8.hasError() || control ? QString() : text;
        }
    }
    return {}; // the closing quote is missing
}

QString fingerprintOf(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

// A socket of a session in the clear is a plain one: creating a TLS socket
// loads the TLS library, which a copy that never encrypts should not carry.
QTcpSocket* newSocket(bool tls, QObject* parent)
{
    return tls ? new QSslSocket(parent) : new QTcpSocket(parent);
}

QSslSocket* tlsOf(QTcpSocket* socket)
{
    return qobject_cast<QSslSocket*>(socket);
}

// Takes every data connection as a socket of the session's kind; a TLS one
// stays plain until encryption is started on it.
class DataListener : public QTcpServer {
public:
    DataListener(bool tls, QObject* parent) : QTcpServer(parent), m_tls(tls) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = newSocket(m_tls, this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }

private:
    bool m_tls;
};

} // namespace

std::optional<FtpHostPort> parseFtpHostField(const QString& field, quint16 defaultPort)
{
    if (field.startsWith(QLatin1Char('['))) {
        const qsizetype close = field.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        FtpHostPort result{field.mid(1, close - 1), defaultPort};
        const QString rest = field.mid(close + 1);
        if (rest.isEmpty())
            return result;
        if (!rest.startsWith(QLatin1Char(':')))
            return std::nullopt;
        const auto port = portNumber(rest.mid(1));
        if (!port)
            return std::nullopt;
        result.port = *port;
        return result;
    }
    if (field.count(QLatin1Char(':')) != 1)
        return FtpHostPort{field, defaultPort}; // a name, or an IPv6 address without a port
    const qsizetype colon = field.indexOf(QLatin1Char(':'));
    const auto port = portNumber(field.mid(colon + 1));
    if (!port)
        return std::nullopt;
    return FtpHostPort{field.left(colon), *port};
}

bool sameServer(const QString& before, const QString& after, quint16 defaultPort)
{
    const auto one = parseFtpHostField(before.trimmed(), defaultPort);
    const auto other = parseFtpHostField(after.trimmed(), defaultPort);
    if (!one || !other)
        return before.trimmed() == after.trimmed();
    return one->host.compare(other->host, Qt::CaseInsensitive) == 0 && one->port == other->port;
}

int FtpLimits::storDeadlineMs(qint64 fileSize) const
{
    const qint64 sending = storMinBytesPerSecond > 0 ? fileSize * 1000 / storMinBytesPerSecond : 0;
    return int(std::min<qint64>(requestDeadlineMs + sending, std::numeric_limits<int>::max()));
}

FtpClient::FtpClient(QObject* parent) : FtpClient(FtpLimits{}, parent) {}

FtpClient::FtpClient(const FtpLimits& limits, QObject* parent) : QObject(parent), m_limits(limits)
{
    m_noAnswer.setSingleShot(true);
    m_noAnswer.setInterval(DEFAULT_NO_ANSWER_MS);
    connect(&m_noAnswer, &QTimer::timeout, this, &FtpClient::noAnswer);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &FtpClient::deadlinePassed);
    makeControlSocket(false);
}

// The control socket is of the kind the session's encryption needs; a
// session encrypts or not from its open to its end.
void FtpClient::makeControlSocket(bool tls)
{
    if (m_control) {
        m_control->disconnect(this);
        m_control->abort();
        m_control->deleteLater();
    }
    m_control = newSocket(tls, this);
    m_control->setReadBufferSize(CONTROL_READ_BUFFER);
    connect(m_control, &QTcpSocket::connected, this, &FtpClient::controlConnected);
    connect(m_control, &QTcpSocket::readyRead, this, &FtpClient::controlReadyRead);
    connect(m_control, &QTcpSocket::errorOccurred, this, &FtpClient::controlError);
    connect(m_control, &QTcpSocket::disconnected, this, &FtpClient::controlDisconnected);
    if (QSslSocket* control = tlsOf(m_control)) {
        connect(control, &QSslSocket::encrypted, this, &FtpClient::controlEncrypted);
        connect(control, &QSslSocket::sslErrors, this, &FtpClient::controlSslErrors);
    }
}

FtpClient::~FtpClient()
{
    abort();
}

bool FtpClient::connected() const
{
    return m_sessionOpen;
}

void FtpClient::requireIdle() const
{
    if (busy())
        throw RivoError(
            QCoreApplication::translate("FtpClient", "前の要求がまだ終わっていません。"));
}

void FtpClient::requireConnectedAndIdle() const
{
    requireIdle();
    if (!m_sessionOpen)
        throw RivoError(
            QCoreApplication::translate("FtpClient", "FTPサーバーに接続していません。"));
}

void FtpClient::OpenAsync()
{
    requireIdle();
    if (m_sessionOpen || m_control->state() != QAbstractSocket::UnconnectedState)
        throw RivoError(
            QCoreApplication::translate("FtpClient", "すでにFTPサーバーに接続しています。"));
    requireValue(m_hostName, QCoreApplication::translate("FtpClient", "FTPサーバー"));
    begin(RequestOpen);
    releaseBuffers();
    m_openStage = OpenStage::Welcome;
    m_epsvRefused = false;
    m_passiveRefused = false;
    m_binaryTypeSet = false;
    m_workingDirectory.clear();
    m_peerFingerprint.clear();
    m_peerCertificateProblem.clear();
    m_certificateRefusal = 0;
    const bool tls = m_encryption == Encryption::ExplicitTls;
    if (tls != (tlsOf(m_control) != nullptr))
        makeControlSocket(tls);
    if (QSslSocket* control = tlsOf(m_control)) {
        // The system's CAs and the host name decide, unless the user trusts
        // this very certificate. The session is kept so that data connections
        // resume it.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
        control->setSslConfiguration(configuration);
    }
    m_control->connectToHost(m_hostName, m_port);
    startNoAnswerTimer();
}

void FtpClient::UserAsync()
{
    requireConnectedAndIdle();
    requireValue(m_userName, QCoreApplication::translate("FtpClient", "アカウント名"));
    begin(RequestUser);
    sendCommand("USER", m_userName);
}

void FtpClient::PassAsync()
{
    requireConnectedAndIdle();
    requireValue(m_passWord, QCoreApplication::translate("FtpClient", "パスワード"));
    begin(RequestPass);
    sendCommand("PASS", m_passWord);
}

void FtpClient::CwdAsync()
{
    requireConnectedAndIdle();
    requireValue(m_hostDirName, QCoreApplication::translate("FtpClient", "ディレクトリー"));
    begin(RequestCwd);
    sendCommand("CWD", m_hostDirName);
}

void FtpClient::PutAsync()
{
    requireConnectedAndIdle();
    requireValue(m_hostFileName, QCoreApplication::translate("FtpClient", "ファイル名"));
    requireValue(m_localFileName, QCoreApplication::translate("FtpClient", "転送するファイル"));
    begin(RequestPut);
    m_toTemporary = m_atomicSwap;
    m_restartAfterDelete = false;
    m_putError = 0;

    // Held open and locked for the whole upload, so that nothing rewrites the
    // page while its bytes go out.
    m_localFile.setFileName(m_localFileName);
    if (!m_localFile.open(QIODevice::ReadOnly) ||
        ::flock(m_localFile.handle(), LOCK_EX | LOCK_NB) != 0) {
        failLocally(ErrorLocalFile,
                    QStringLiteral("426 Unable to open local file ") + m_localFileName);
        return;
    }
    m_deadline.start(m_limits.storDeadlineMs(m_localFile.size()));

    if (m_binaryType && !m_binaryTypeSet) {
        m_putStage = PutStage::Type;
        sendCommand("TYPE", QStringLiteral("I"));
        return;
    }
    openDataChannel();
}

QString FtpClient::temporaryFileName() const
{
    const qsizetype slash = m_hostFileName.lastIndexOf(QLatin1Char('/'));
    return m_hostFileName.left(slash + 1) + QLatin1Char('.') + m_hostFileName.mid(slash + 1) +
           QStringLiteral(".rivo-upload");
}

void FtpClient::openDataChannel()
{
    m_preliminaryReceived = false;
    m_dataReady = false;
    m_fileSent = false;
    if (m_dataConnection == DataConnection::Active || m_passiveRefused) {
        listenForData();
        return;
    }
    m_putStage = m_epsvRefused ? PutStage::Pasv : PutStage::Epsv;
    sendCommand(m_epsvRefused ? "PASV" : "EPSV");
}

void FtpClient::listenForData()
{
    QHostAddress local = m_control->localAddress();
    bool isV4 = false;
    const quint32 v4 = local.toIPv4Address(&isV4);
    if (isV4)
        local = QHostAddress(v4);
    local.setScopeId(QString());

    m_putStage = PutStage::Port;
    m_dataListener = new DataListener(tlsOf(m_control) != nullptr, this);
    connect(m_dataListener, &QTcpServer::newConnection, this, &FtpClient::dataConnectionArrived);
    if (!m_dataListener->listen(local, 0)) {
        failLocally(ErrorSocket, QStringLiteral("Unable to listen for the data connection: ") +
                                     m_dataListener->errorString());
        return;
    }
    const quint16 port = m_dataListener->serverPort();
    if (isV4) {
        sendCommand("PORT", QStringLiteral("%1,%2,%3,%4,%5,%6")
                                .arg(v4 >> 24)
                                .arg((v4 >> 16) & 0xff)
                                .arg((v4 >> 8) & 0xff)
                                .arg(v4 & 0xff)
                                .arg(port >> 8)
                                .arg(port & 0xff));
    } else {
        sendCommand("EPRT", QStringLiteral("|2|%1|%2|").arg(local.toString()).arg(port));
    }
}

// The data connection goes where the control connection goes: the address in
// a PASV reply is often a private one, or a lie.
void FtpClient::connectToDataPort(quint16 port)
{
    QTcpSocket* socket = newSocket(tlsOf(m_control) != nullptr, this);
    adoptDataSocket(socket);
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (QSslSocket* tls = tlsOf(socket))
            tls->startClientEncryption();
        else
            dataReadyForBytes();
    });
    socket->connectToHost(m_control->peerAddress(), port);
}

void FtpClient::adoptDataSocket(QTcpSocket* socket)
{
    m_data = socket;
    connect(socket, &QTcpSocket::bytesWritten, this, &FtpClient::sendNextFileChunk);
    connect(socket, &QTcpSocket::errorOccurred, this, &FtpClient::dataError);
    QSslSocket* tls = tlsOf(socket);
    QSslSocket* control = tlsOf(m_control);
    if (!tls || !control)
        return;
    // Servers that insist on session reuse (most do) accept the data
    // connection only when it resumes the control connection's session.
    tls->setSslConfiguration(control->sslConfiguration());
    tls->setPeerVerifyName(m_hostName);
    connect(tls, &QSslSocket::encryptedBytesWritten, this, &FtpClient::sendNextFileChunk);
    connect(tls, &QSslSocket::encrypted, this, &FtpClient::dataReadyForBytes);
    connect(tls, &QSslSocket::sslErrors, this, &FtpClient::dataSslErrors);
}

void FtpClient::sendStor()
{
    m_putStage = PutStage::Stor;
    sendCommand("STOR", m_toTemporary ? temporaryFileName() : m_hostFileName);
}

void FtpClient::QuitAsync()
{
    requireConnectedAndIdle();
    begin(RequestQuit);
    sendCommand("QUIT");
}

void FtpClient::PwdAsync()
{
    requireConnectedAndIdle();
    begin(RequestPwd);
    m_workingDirectory.clear();
    sendCommand("PWD");
}

void FtpClient::DeleteAsync()
{
    requireConnectedAndIdle();
    requireValue(m_hostFileName, QCoreApplication::translate("FtpClient", "ファイル名"));
    begin(RequestDelete);
    sendCommand("DELE", m_hostFileName);
}

void FtpClient::abort()
{
    ++m_requestSerial; // drops a completion already on its way
    m_request = RequestNone;
    m_completionQueued = false;
    m_noAnswer.stop();
    m_deadline.stop();
    closeDataTransfer();
    m_sessionOpen = false;
    const QSignalBlocker quiet(m_control);
    m_control->abort();
    releaseBuffers();
}

// What the last session received goes with it, however large it grew.
void FtpClient::releaseBuffers()
{
    m_received = QByteArray();
    m_multiLineCode = 0;
    m_replyLines = 0;
    ++m_bufferGeneration;
}

// Ends the session at once, without a QUIT: used when the server can no
// longer be trusted to answer.
void FtpClient::dropSession()
{
    m_sessionOpen = false;
    {
        const QSignalBlocker quiet(m_control);
        m_control->abort();
    }
    releaseBuffers();
}

void FtpClient::begin(Request request)
{
    m_request = request;
    ++m_requestSerial;
    m_completionQueued = false;
    m_deadline.start(m_limits.requestDeadlineMs);
}

void FtpClient::sendCommand(const QByteArray& verb, const QString& argument)
{
    sendCommands({{verb, argument}});
}

// Several commands go out in one write, each shown as it is sent; the
// replies come back in the same order.
void FtpClient::sendCommands(const QList<std::pair<QByteArray, QString>>& commands)
{
    QByteArray lines;
    for (const auto& [verb, argument] : commands) {
        QByteArray line = verb;
        if (!argument.isEmpty())
            line += ' ' + argument.toUtf8();
        emit display(QStringLiteral("> ") + traceText(QString::fromUtf8(line)));
        lines += line + "\r\n";
    }
    m_control->write(lines);
    // Out now, not at the event loop's next turn: the server waits for it.
    m_control->flush();
    startNoAnswerTimer();
}

void FtpClient::startNoAnswerTimer()
{
    m_noAnswer.start();
}

// The completion always comes from the event loop, after the code that
// finished the request (or made it) has returned.
void FtpClient::finish(int error)
{
    m_noAnswer.stop();
    m_deadline.stop();
    m_completionQueued = true;
    const Request request = m_request;
    const quint64 serial = m_requestSerial;
    QMetaObject::invokeMethod(
        this,
        [this, request, serial, error] {
            if (serial != m_requestSerial || !m_completionQueued)
                return;
            m_request = RequestNone;
            m_completionQueued = false;
            emit requestDone(request, error);
        },
        Qt::QueuedConnection);
}

void FtpClient::failLocally(int error, const QString& note)
{
    emit display(QStringLiteral("! ") + note);
    closeDataTransfer();
    finish(error);
}

void FtpClient::closeDataTransfer()
{
    closeDataConnection();
    m_localFile.close(); // releases the lock as well
}

void FtpClient::closeDataConnection()
{
    m_dataReady = false;
    if (m_data) {
        m_data->disconnect(this);
        m_data->abort();
        m_data->deleteLater();
        m_data = nullptr;
    }
    if (m_dataListener) {
        m_dataListener->disconnect(this);
        m_dataListener->close();
        m_dataListener->deleteLater();
        m_dataListener = nullptr;
    }
}

void FtpClient::controlConnected()
{
    startNoAnswerTimer(); // now waiting for the welcome
}

void FtpClient::controlReadyRead()
{
    if (busy() && !m_completionQueued)
        startNoAnswerTimer();
    // Read no more than the reader can hold: the rest waits in the socket.
    const quint64 session = m_bufferGeneration;
    while (m_control->bytesAvailable() > 0 && session == m_bufferGeneration) {
        m_received += m_control->read(CONTROL_READ_BUFFER);
        readReplyLines();
        if (session != m_bufferGeneration)
            return; // a line ended the session
        // The unfinished line at the end may still get its CR LF.
        if (m_received.size() > m_limits.maxReplyLineBytes + 1) {
            failProtocol(
                QStringLiteral("Reply line longer than %1 bytes").arg(m_limits.maxReplyLineBytes));
            return;
        }
    }
}

void FtpClient::readReplyLines()
{
    const quint64 session = m_bufferGeneration;
    qsizetype start = 0;
    qsizetype end;
    while ((end = m_received.indexOf('\n', start)) >= 0) {
        QByteArray line = m_received.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > m_limits.maxReplyLineBytes) {
            failProtocol(
                QStringLiteral("Reply line longer than %1 bytes").arg(m_limits.maxReplyLineBytes));
            return;
        }
        replyLineReceived(line);
        if (session != m_bufferGeneration)
            return; // the line ended the session; what follows belongs to nobody
    }
    m_received.remove(0, start);
}

void FtpClient::replyLineReceived(const QByteArray& line)
{
    emit display(QStringLiteral("< ") + traceText(decodeReplyLine(line)));
    if (++m_replyLines > m_limits.maxReplyLines) {
        failProtocol(QStringLiteral("Reply longer than %1 lines").arg(m_limits.maxReplyLines));
        return;
    }

    const int code = replyCode(line);
    const bool continues = code != 0 && line.size() > 3 && line[3] == '-';
    if (m_multiLineCode != 0) {
        // Inside "123-" ... "123 ": only the closing line counts.
        if (code == m_multiLineCode && !continues) {
            m_multiLineCode = 0;
            m_replyLines = 0;
            m_lastReply = line;
            handleReply(code);
        }
    } else if (continues) {
        m_multiLineCode = code;
    } else if (code != 0) {
        m_replyLines = 0;
        m_lastReply = line;
        handleReply(code);
    }
}

// A server that breaks the bounds of a reply has lost track of the dialogue
// (or wants memory): nothing it sends afterwards can be trusted.
void FtpClient::failProtocol(const QString& note)
{
    const bool waiting = busy() && !m_completionQueued;
    dropSession();
    if (waiting)
        failLocally(ErrorProtocol, note);
    else
        emit display(QStringLiteral("! ") + note);
}

void FtpClient::controlError()
{
    const auto error = m_control->error();
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // controlDisconnected follows
    if (m_request != RequestOpen || m_completionQueued || m_sessionOpen)
        return; // a broken session ends in controlDisconnected
    int number = ErrorSocket;
    if (m_certificateRefusal != 0)
        number = m_certificateRefusal;
    else if (error == QAbstractSocket::SslHandshakeFailedError)
        number = ErrorTls;
    else if (error == QAbstractSocket::HostNotFoundError)
        number = ErrorHostNotFound;
    else if (error == QAbstractSocket::ConnectionRefusedError)
        number = ErrorConnectionRefused;
    else if (error == QAbstractSocket::SocketTimeoutError)
        number = ErrorTimedOut;
    const QString note = m_hostName + QStringLiteral(": ") + m_control->errorString();
    {
        const QSignalBlocker quiet(m_control);
        m_control->abort();
    }
    failLocally(number, note);
}

void FtpClient::controlDisconnected()
{
    if (m_control->bytesAvailable() > 0)
        controlReadyRead(); // the last reply may come with the close
    const bool wasOpen = m_sessionOpen;
    m_sessionOpen = false;
    releaseBuffers();
    if (busy() && !m_completionQueued)
        failLocally(ErrorConnectionLost, QStringLiteral("Connection closed by the server"));
    else if (wasOpen)
        emit display(QStringLiteral("! Connection closed by the server"));
}

void FtpClient::handleReply(int code)
{
    if (!busy() || m_completionQueued)
        return; // nobody asked: nothing to complete
    if (m_request == RequestPut) {
        handlePutReply(code);
        return;
    }
    if (isPreliminary(code))
        return; // the final reply is still to come
    switch (m_request) {
    case RequestOpen:
        handleOpenReply(code);
        break;
    case RequestUser:
        finish(code == 331 || code == 230 ? 0 : code);
        break;
    case RequestPass:
        finish(code == 230 ? 0 : code);
        break;
    case RequestCwd:
        finish(code == 200 || code == 250 || code == 257 ? 0 : code);
        break;
    case RequestQuit:
        dropSession();
        finish(code == 221 ? 0 : code);
        break;
    case RequestPwd:
        if (code == 257)
            m_workingDirectory = quotedDirectory(m_lastReply);
        finish(code == 257 ? 0 : code);
        break;
    case RequestDelete:
        finish(code == 250 ? 0 : code);
        break;
    case RequestPut:
    case RequestNone:
        break;
    }
}

void FtpClient::handleOpenReply(int code)
{
    const auto refuse = [this](int code) {
        dropSession();
        finish(code);
    };
    switch (m_openStage) {
    case OpenStage::Welcome:
        if (code != 220) {
            refuse(code);
        } else if (tlsOf(m_control)) {
            m_openStage = OpenStage::Auth;
            sendCommand("AUTH", QStringLiteral("TLS"));
        } else {
            m_sessionOpen = true;
            finish(0);
        }
        break;
    case OpenStage::Auth:
        // A server without TLS ends the open here: nothing goes in the clear.
        if (code != 234) {
            refuse(code);
            break;
        }
        m_openStage = OpenStage::Handshake;
        tlsOf(m_control)->startClientEncryption();
        startNoAnswerTimer();
        break;
    case OpenStage::Handshake:
        break; // nothing is due before the handshake ends
    case OpenStage::Pbsz:
        if (code != 200) {
            refuse(code);
            break;
        }
        m_openStage = OpenStage::Prot;
        sendCommand("PROT", QStringLiteral("P"));
        break;
    case OpenStage::Prot:
        if (code != 200) {
            refuse(code);
            break;
        }
        m_sessionOpen = true;
        finish(0);
        break;
    }
}

void FtpClient::controlEncrypted()
{
    QSslSocket* control = tlsOf(m_control);
    if (m_peerFingerprint.isEmpty())
        m_peerFingerprint = fingerprintOf(control->peerCertificate());
    emit display(QStringLiteral("! TLS %1 (SHA-256 %2)")
                     .arg(control->sessionCipher().protocolString(), m_peerFingerprint));
    if (m_request != RequestOpen || m_openStage != OpenStage::Handshake || m_completionQueued)
        return;
    m_openStage = OpenStage::Pbsz;
    sendCommand("PBSZ", QStringLiteral("0"));
}

// An unverified certificate passes only when it is the one the user trusts
// for this server.
void FtpClient::controlSslErrors(const QList<QSslError>& errors)
{
    QSslSocket* control = tlsOf(m_control);
    m_peerFingerprint = fingerprintOf(control->peerCertificate());
    QStringList problems;
    for (const QSslError& error : errors)
        problems << error.errorString();
    m_peerCertificateProblem = problems.join(QStringLiteral("; "));
    if (!m_trustedFingerprint.isEmpty() && m_peerFingerprint == m_trustedFingerprint) {
        control->ignoreSslErrors();
        return;
    }
    m_certificateRefusal =
        m_trustedFingerprint.isEmpty() ? ErrorCertificateUntrusted : ErrorCertificateChanged;
    emit display(QStringLiteral("! Certificate refused: %1 (SHA-256 %2)")
                     .arg(m_peerCertificateProblem, m_peerFingerprint));
}

void FtpClient::handlePutReply(int code)
{
    if (isPreliminary(code) && m_putStage != PutStage::Stor)
        return; // the final reply is still to come
    switch (m_putStage) {
    case PutStage::Type:
        m_binaryTypeSet = isCompletion(code);
        if (m_binaryTypeSet)
            openDataChannel();
        else
            failPut(code);
        break;
    case PutStage::Epsv:
        if (const auto port = code == 229 ? epsvPort(m_lastReply) : std::nullopt) {
            connectToDataPort(*port);
            sendStor();
        } else {
            m_epsvRefused = true;
            m_putStage = PutStage::Pasv;
            sendCommand("PASV");
        }
        break;
    case PutStage::Pasv:
        if (const auto port = code == 227 ? pasvPort(m_lastReply) : std::nullopt) {
            connectToDataPort(*port);
            sendStor();
        } else if (m_dataConnection == DataConnection::Automatic) {
            m_passiveRefused = true;
            emit display(QStringLiteral("! Passive mode refused: the server connects to us"));
            listenForData();
        } else {
            failPut(code == 227 ? int(ErrorProtocol) : code);
        }
        break;
    case PutStage::Port:
        if (code == 200)
            sendStor();
        else
            failPut(code);
        break;
    case PutStage::Stor:
        if (isPreliminary(code)) {
            m_preliminaryReceived = true;
            sendNextFileChunk();
        } else {
            storFinished(code);
        }
        break;
    case PutStage::RenameFrom:
        if (code == 350) {
            m_putStage = PutStage::RenameTo;
        } else {
            // RNTO's reply is still to come; the server renames nothing
            // without an accepted RNFR, and RNFR's refusal is the one told.
            m_renameRefusal = code;
            m_putStage = PutStage::RenameToAfterRefusal;
        }
        break;
    case PutStage::RenameTo:
        if (isCompletion(code)) {
            closeDataTransfer();
            finish(0);
        } else {
            storeDirectly(code);
        }
        break;
    case PutStage::RenameToAfterRefusal:
        storeDirectly(m_renameRefusal);
        break;
    case PutStage::DeleteTemporary:
        // Whatever the server says: the upload's own outcome counts.
        if (m_restartAfterDelete) {
            m_restartAfterDelete = false;
            m_localFile.seek(0);
            openDataChannel();
        } else {
            closeDataTransfer();
            finish(m_putError);
        }
        break;
    }
}

void FtpClient::storFinished(int code)
{
    const bool stored = (code == 226 || code == 250) && m_fileSent;
    closeDataConnection();
    if (!stored && m_toTemporary && !m_preliminaryReceived && code >= 500) {
        // A host that lets the page be overwritten but no new file be made
        // still gets the page, as before.
        emit display(
            QStringLiteral("! Temporary name refused (%1): storing the page under its own name")
                .arg(code));
        m_toTemporary = false;
        openDataChannel();
        return;
    }
    if (!stored) {
        failPut(code == 226 || code == 250 ? int(ErrorSocket) : code);
        return;
    }
    if (!m_toTemporary) {
        closeDataTransfer();
        finish(0);
        return;
    }
    // RNFR and RNTO go together, one round trip for the pair: nothing on the
    // way between client and server looks into them, unlike the data
    // connection's commands, which always go alone.
    m_putStage = PutStage::RenameFrom;
    sendCommands({{"RNFR", temporaryFileName()}, {"RNTO", m_hostFileName}});
}

// Some hosts refuse renames: the page then goes straight onto its own name,
// as it always did, and the temporary file is not left behind.
void FtpClient::storeDirectly(int refusal)
{
    emit display(
        QStringLiteral("! Rename refused (%1): storing the page under its own name").arg(refusal));
    m_toTemporary = false;
    m_restartAfterDelete = true;
    m_putStage = PutStage::DeleteTemporary;
    sendCommand("DELE", temporaryFileName());
}

// A temporary file that may hold part of the page is deleted before the
// request fails.
void FtpClient::failPut(int error)
{
    closeDataConnection();
    if (m_toTemporary && m_preliminaryReceived && m_sessionOpen) {
        m_putError = error;
        m_restartAfterDelete = false;
        m_putStage = PutStage::DeleteTemporary;
        sendCommand("DELE", temporaryFileName());
        return;
    }
    closeDataTransfer();
    finish(error);
}

void FtpClient::dataConnectionArrived()
{
    while (QTcpSocket* socket = m_dataListener->nextPendingConnection()) {
        // Only the server of the session may fetch the file.
        if (m_data || !socket->peerAddress().isEqual(m_control->peerAddress(),
                                                     QHostAddress::ConvertV4MappedToIPv4)) {
            emit display(QStringLiteral("! Refused a data connection from ") +
                         socket->peerAddress().toString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        adoptDataSocket(socket);
        if (QSslSocket* tls = tlsOf(socket))
            tls->startClientEncryption();
        else
            dataReadyForBytes();
    }
    if (m_data)
        m_dataListener->close();
    startNoAnswerTimer();
}

void FtpClient::dataReadyForBytes()
{
    m_dataReady = true;
    startNoAnswerTimer();
    sendNextFileChunk();
}

// The data connection must show the certificate the control connection
// showed (and that was verified or trusted there).
void FtpClient::dataSslErrors(const QList<QSslError>&)
{
    QSslSocket* data = tlsOf(m_data);
    if (data && fingerprintOf(data->peerCertificate()) == m_peerFingerprint)
        data->ignoreSslErrors();
}

// A data connection that breaks before the page is through is noted; the
// server's reply to STOR then ends the upload.
void FtpClient::dataError()
{
    if (!m_data || m_fileSent || m_data->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    emit display(QStringLiteral("! Data connection: ") + m_data->errorString());
    closeDataConnection();
}

void FtpClient::sendNextFileChunk()
{
    if (!m_data || !m_dataReady || !m_preliminaryReceived || m_fileSent || m_completionQueued ||
        m_putStage != PutStage::Stor)
        return;
    startNoAnswerTimer();
    const QSslSocket* tls = tlsOf(m_data);
    if (m_data->bytesToWrite() > 0 || (tls && tls->encryptedBytesToWrite() > 0))
        return;
    const QByteArray chunk = m_localFile.read(FILE_CHUNK);
    if (!chunk.isEmpty()) {
        m_data->write(chunk);
        return;
    }
    if (!m_localFile.atEnd()) {
        // The server sees the transfer break off and says so on the control
        // connection; the request fails with the local error all the same.
        failLocally(ErrorLocalFile,
                    QStringLiteral("426 Unable to read local file ") + m_localFileName);
        return;
    }
    m_fileSent = true;
    m_data->disconnectFromHost(); // after the buffered bytes have gone out
}

void FtpClient::noAnswer()
{
    if (!busy() || m_completionQueued)
        return;
    dropSession();
    failLocally(ErrorTimedOut, QStringLiteral("No answer from the server within %1 seconds")
                                   .arg(m_noAnswer.interval() / 1000.0));
}

void FtpClient::deadlinePassed()
{
    if (!busy() || m_completionQueued)
        return;
    const int allowed = m_deadline.interval();
    dropSession();
    failLocally(ErrorTimedOut,
                QStringLiteral("The server did not finish the request within %1 seconds")
                    .arg(allowed / 1000.0));
}
