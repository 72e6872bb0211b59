#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The server field of a review: "host", "host:port" or "[v6]:port" (a bare
// IPv6 address keeps the default port). Empty when the port is not a number
// from 1 to 65535.
struct FtpHostPort {
    QString host;
    quint16 port = 21;
    bool operator==(const FtpHostPort&) const = default;
};
std::optional<FtpHostPort> parseFtpHostField(const QString& field);

// What a server may cost a session at most. A request that would go beyond
// one of them fails, so that no server can hold a send open or fill memory.
struct FtpLimits {
    qsizetype maxReplyLineBytes = 8 * 1024; // one reply line, line end not counted
    int maxReplyLines = 1000;               // the lines of one reply
    int requestDeadlineMs = 2 * 60 * 1000;  // one request, from its start to its completion
    // STOR gets the request deadline plus the time the file takes at this
    // rate: a slow modem still makes it, a server that trickles does not.
    qint64 storMinBytesPerSecond = 1024;

    int storDeadlineMs(qint64 fileSize) const;
};

// An asynchronous FTP client (RFC 959) for uploads in active mode.
//
// One request at a time. Each request returns at once; its completion comes
// later, exactly once, as requestDone, always from the event loop and never
// from inside the call that made the request. A request that cannot be made
// (not connected, already connected, busy, a required value empty or holding
// a line break) throws RivoError instead and leaves the client as it was.
//
// The dialogue goes to display line by line: "> " and each command sent,
// "< " and each reply line received, "! " and a local failure note. Reply
// lines come decoded, with control characters escaped and cut to a length
// the trace can show (traceText).
class FtpClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString HostName READ HostName WRITE setHostName)
    Q_PROPERTY(quint16 Port READ Port WRITE setPort)
    Q_PROPERTY(QString UserName READ UserName WRITE setUserName)
    Q_PROPERTY(QString PassWord READ PassWord WRITE setPassWord)
    Q_PROPERTY(QString HostDirName READ HostDirName WRITE setHostDirName)
    Q_PROPERTY(QString HostFileName READ HostFileName WRITE setHostFileName)
    Q_PROPERTY(QString LocalFileName READ LocalFileName WRITE setLocalFileName)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(int NoAnswerTimeout READ NoAnswerTimeout WRITE setNoAnswerTimeout)

public:
    enum Request {
        RequestNone,
        RequestOpen,
        RequestUser,
        RequestPass,
        RequestCwd,
        RequestPut,
        RequestQuit
    };
    Q_ENUM(Request)

    // Error numbers of a completion other than a reply code. They never
    // collide with reply codes (100 to 599).
    enum LocalError : int {
        ErrorLocalFile = 426,  // the local file cannot be opened: no transfer took place
        ErrorSocket = 10000,   // any other failure of a connection or a listening socket
        ErrorProtocol = 10001, // a reply line or a reply beyond FtpLimits
        ErrorConnectionLost = 10053,
        ErrorTimedOut = 10060,
        ErrorConnectionRefused = 10061,
        ErrorHostNotFound = 11001,
    };
    static bool isReplyCode(int error) { return error >= 100 && error <= 599; }

    explicit FtpClient(QObject* parent = nullptr);
    explicit FtpClient(const FtpLimits& limits, QObject* parent = nullptr);
    ~FtpClient() override;

    const QString& HostName() const { return m_hostName; }
    void setHostName(const QString& value) { m_hostName = value; }
    quint16 Port() const { return m_port; }
    void setPort(quint16 value) { m_port = value; }
    const QString& UserName() const { return m_userName; }
    void setUserName(const QString& value) { m_userName = value; }
    const QString& PassWord() const { return m_passWord; }
    void setPassWord(const QString& value) { m_passWord = value; }
    const QString& HostDirName() const { return m_hostDirName; }
    void setHostDirName(const QString& value) { m_hostDirName = value; }
    const QString& HostFileName() const { return m_hostFileName; }
    void setHostFileName(const QString& value) { m_hostFileName = value; }
    const QString& LocalFileName() const { return m_localFileName; }
    void setLocalFileName(const QString& value) { m_localFileName = value; }
    // The caller's own value; the client never looks at it.
    int Tag() const { return m_tag; }
    void setTag(int value) { m_tag = value; }
    // How long the server may stay silent, on the control or the data
    // connection, before the request fails with ErrorTimedOut (milliseconds).
    int NoAnswerTimeout() const { return m_noAnswer.interval(); }
    void setNoAnswerTimeout(int milliseconds) { m_noAnswer.setInterval(milliseconds); }
    const FtpLimits& limits() const { return m_limits; }
    void setLimits(const FtpLimits& limits) { m_limits = limits; }

    bool connected() const;
    bool busy() const { return m_request != RequestNone; }

    // Looks up HostName, connects to Port and reads the welcome reply (220).
    void OpenAsync();
    void UserAsync(); // USER: 331 or 230
    void PassAsync(); // PASS: 230
    void CwdAsync();  // CWD: 200, 250 or 257
    // PORT (EPRT on IPv6) and STOR, then the bytes of LocalFileName as they
    // are: 200, then 125 or 150, then 226 or 250.
    void PutAsync();
    void QuitAsync(); // QUIT: 221, then the client closes the connection

    // Closes every connection at once. An outstanding request is dropped:
    // no completion follows from it, nor from the closing.
    void abort();

signals:
    void requestDone(FtpClient::Request request, int error);
    void display(const QString& line);

private:
    enum class PutStage { Port, Stor, Sending };

    void requireIdle() const;
    void requireConnectedAndIdle() const;
    void begin(Request request);
    void sendCommand(const QByteArray& verb, const QString& argument = QString());
    void finish(int error);
    void failLocally(int error, const QString& note);
    void closeDataTransfer();
    void startNoAnswerTimer();
    void readReplyLines();
    void replyLineReceived(const QByteArray& line);
    void failProtocol(const QString& note);
    void dropSession();
    void releaseBuffers();
    void deadlinePassed();

    void controlConnected();
    void controlReadyRead();
    void controlError();
    void controlDisconnected();
    void handleReply(int code);
    void handlePutReply(int code);
    void dataConnectionArrived();
    void sendNextFileChunk();
    void noAnswer();

    QString m_hostName;
    quint16 m_port = 21;
    QString m_userName;
    QString m_passWord;
    QString m_hostDirName;
    QString m_hostFileName;
    QString m_localFileName;
    int m_tag = 0;

    QTcpSocket* m_control = nullptr;
    bool m_sessionOpen = false;
    Request m_request = RequestNone;
    quint64 m_requestSerial = 0;
    bool m_completionQueued = false;
    QByteArray m_received;
    int m_multiLineCode = 0;
    int m_replyLines = 0;
    quint64 m_bufferGeneration = 0; // changes whenever the reply buffer is released

    PutStage m_putStage = PutStage::Port;
    QTcpServer* m_dataListener = nullptr;
    QPointer<QTcpSocket> m_data;
    QFile m_localFile;
    bool m_preliminaryReceived = false;
    bool m_fileSent = false;

    FtpLimits m_limits;
    QTimer m_noAnswer;
    QTimer m_deadline;
};
