// The FTP client's reply reader against a peer that answers with anything:
// the real FtpClient runs a whole session (open, USER, PASS, CWD, STOR, QUIT)
// against a server in this process whose replies come from the input. Every
// request must complete exactly once, never from inside the call that made
// it, and within its bound.
#include "ftpclient.h"
#include "rivoerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int NO_ANSWER_MS = 40;
constexpr int DEADLINE_MS = 120;
// What a request may take beyond its deadline on a loaded, instrumented run.
constexpr int SLACK_MS = 1500;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// One answer of the peer: the bytes it sends, and whether it then hangs up.
struct Answer {
    QByteArray bytes;
    bool hangUp = false;
};

// Sends the welcome at once and one answer per command line received.
class ScriptedPeer : public QObject {
public:
    explicit ScriptedPeer(QList<Answer> answers) : m_answers(std::move(answers))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                if (m_socket) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                m_socket.reset(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this] { commandsArrived(); });
                answer();
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void commandsArrived()
    {
        m_pending += m_socket->readAll();
        qsizetype end;
        while (m_socket && (end = m_pending.indexOf('\n')) >= 0) {
            m_pending.remove(0, end + 1);
            answer();
        }
    }
    void answer()
    {
        if (m_next >= m_answers.size())
            return;
        const Answer& a = m_answers[m_next++];
        m_socket->write(a.bytes);
        if (a.hangUp)
            m_socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_socket;
    QList<Answer> m_answers;
    qsizetype m_next = 0;
    QByteArray m_pending;
};

using Call = void (FtpClient::*)();
constexpr Call SESSION[] = {&FtpClient::OpenAsync, &FtpClient::UserAsync, &FtpClient::PassAsync,
                            &FtpClient::CwdAsync,  &FtpClient::PutAsync,  &FtpClient::QuitAsync};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static QTemporaryDir dir;
    static const QString page = [] {
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("<HTML></HTML>\r\n");
        return path;
    }();

    FuzzedDataProvider data(bytes, size);
    QList<Answer> answers;
    while (data.remaining_bytes() > 0 && answers.size() < 12) {
        Answer a;
        a.hangUp = data.ConsumeIntegralInRange(0, 7) == 0;
        a.bytes = QByteArray::fromStdString(data.ConsumeRandomLengthString(2048));
        answers << a;
    }
    ScriptedPeer peer(answers);

    FtpLimits limits;
    limits.maxReplyLineBytes = 256;
    limits.maxReplyLines = 16;
    limits.requestDeadlineMs = DEADLINE_MS;
    limits.storMinBytesPerSecond = 1024 * 1024;
    FtpClient client(limits);
    client.setNoAnswerTimeout(NO_ANSWER_MS);
    client.setDataConnection(FtpClient::DataConnection::Active);
    client.setHostName(QStringLiteral("127.0.0.1"));
    client.setPort(peer.port());
    client.setUserName(QStringLiteral("rivo"));
    client.setPassWord(QStringLiteral("secret"));
    client.setHostDirName(QStringLiteral("www"));
    client.setHostFileName(QStringLiteral("index.html"));
    client.setLocalFileName(page);

    bool inCall = false;
    int completions = 0;
    QEventLoop loop;
    QObject::connect(&client, &FtpClient::requestDone, &loop, [&](FtpClient::Request, int) {
        require(!inCall, "completion from inside the call");
        ++completions;
        loop.quit();
    });

    for (const Call call : SESSION) {
        inCall = true;
        try {
            (client.*call)();
        } catch (const RivoError&) {
            // Refused at once (no connection left): no completion may follow.
            inCall = false;
            break;
        }
        inCall = false;
        const int before = completions;
        QElapsedTimer took;
        took.start();
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(DEADLINE_MS + SLACK_MS);
        loop.exec();
        require(completions == before + 1, "no completion within the bound");
        require(took.elapsed() <= DEADLINE_MS + SLACK_MS, "completion after the bound");
    }

    // Nothing more comes once the session is over.
    const int final = completions;
    QTimer::singleShot(2 * NO_ANSWER_MS, &loop, &QEventLoop::quit);
    loop.exec();
    require(completions == final, "a second completion");
    client.abort();
    return 0;
}
