#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <optional>
#include <utility>

class QTcpSocket;
class QTcpServer;

// The server field of a review: "host", "host:port" or "[v6]:port" (a bare
// IPv6 address keeps the default port). Empty when the port is not a number
// from 1 to 65535. The DNS server field of a review reads the same way, with
// its own default port.
struct FtpHostPort {
    QString host;
    quint16 port = 21;
    bool operator==(const FtpHostPort&) const = default;
};
std::optional<FtpHostPort> parseFtpHostField(const QString& field, quint16 defaultPort = 21);
// Whether two server fields name the same server: the same host, whatever
// its case, and the same port, `defaultPort` where a field names none. What
// was trusted for one server (a certificate, a host key) is not for another.
bool sameServer(const QString& before, const QString& after, quint16 defaultPort);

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

// An asynchronous FTP client (RFC 959) for uploads, in active or passive
// mode (RFC 2428), in the clear or over explicit TLS (RFC 4217).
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
        RequestQuit,
        RequestPwd,
        RequestDelete
    };
    Q_ENUM(Request)

    // Error numbers of a completion other than a reply code. They never
    // collide with reply codes (100 to 599).
    enum LocalError : int {
        ErrorLocalFile = 426,  // the local file cannot be opened: no transfer took place
        ErrorSocket = 10000,   // any other failure of a connection or a listening socket
        ErrorProtocol = 10001, // a reply line or a reply beyond FtpLimits
        ErrorTls = 10002,      // the TLS handshake failed for another reason
        ErrorCertificateUntrusted = 10003, // unverified certificate, none trusted for the server
        ErrorCertificateChanged = 10004,   // unverified certificate, not the one trusted
        ErrorConnectionLost = 10053,
        ErrorTimedOut = 10060,
        ErrorConnectionRefused = 10061,
        ErrorHostNotFound = 11001,
    };
    static bool isReplyCode(int error) { return error >= 100 && error <= 599; }

    enum class DataConnection { Active, Passive, Automatic };
    enum class Encryption { None, ExplicitTls };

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
    // Active: PORT/EPRT. Passive: EPSV, then PASV; the data connection goes
    // to the control connection's peer, whatever address PASV names.
    // Automatic: passive, and active when the server refuses both.
    DataConnection dataConnection() const { return m_dataConnection; }
    void setDataConnection(DataConnection value) { m_dataConnection = value; }
    // ExplicitTls: AUTH TLS before anything else, then PBSZ 0 and PROT P; the
    // data connection is TLS too and resumes the control connection's
    // session. Nothing goes in the clear when the server refuses.
    Encryption encryption() const { return m_encryption; }
    void setEncryption(Encryption value) { m_encryption = value; }
    // TYPE I before the session's first upload, so that no server rewrites
    // the line ends.
    bool binaryType() const { return m_binaryType; }
    void setBinaryType(bool value) { m_binaryType = value; }
    // The page goes to a temporary name first and is renamed onto its own
    // name, so that visitors never load half a page.
    bool atomicSwap() const { return m_atomicSwap; }
    void setAtomicSwap(bool value) { m_atomicSwap = value; }
    // The SHA-256 fingerprint (hex) of a certificate the user trusts for this
    // server although the system cannot verify it.
    const QString& trustedFingerprint() const { return m_trustedFingerprint; }
    void setTrustedFingerprint(const QString& value) { m_trustedFingerprint = value.toLower(); }
    // The fingerprint of the certificate the server showed at the last open,
    // and why it could not be verified (empty when it could).
    const QString& peerFingerprint() const { return m_peerFingerprint; }
    const QString& peerCertificateProblem() const { return m_peerCertificateProblem; }
    // The name the page is stored under before it is renamed.
    QString temporaryFileName() const;
    // The directory the last PWD named; empty when its reply named none this
    // client could send back unchanged.
    const QString& workingDirectory() const { return m_workingDirectory; }

    const FtpLimits& limits() const { return m_limits; }
    void setLimits(const FtpLimits& limits) { m_limits = limits; }

    bool connected() const;
    bool busy() const { return m_request != RequestNone; }

    // Looks up HostName, connects to Port and reads the welcome reply (220);
    // with TLS, also AUTH TLS (234), the handshake, PBSZ 0 and PROT P (200).
    void OpenAsync();
    void UserAsync(); // USER: 331 or 230
    void PassAsync(); // PASS: 230
    void CwdAsync();  // CWD: 200, 250 or 257
    // [TYPE I,] the data connection (EPSV/PASV or PORT/EPRT) and STOR, then
    // the bytes of LocalFileName as they are: 125 or 150, then 226 or 250;
    // with the swap, STOR goes to temporaryFileName(), then RNFR (350) and
    // RNTO (250), sent together. A refused rename stores the page under its own name
    // instead; a failed upload deletes the temporary file.
    void PutAsync();
    void QuitAsync(); // QUIT: 221, then the client closes the connection
    // PWD: 257; the directory it names is workingDirectory() afterwards.
    void PwdAsync();
    void DeleteAsync(); // DELE HostFileName: 250

    // Closes every connection at once. An outstanding request is dropped:
    // no completion follows from it, nor from the closing.
    void abort();

signals:
    void requestDone(FtpClient::Request request, int error);
    void display(const QString& line);

private:
    enum class OpenStage { Welcome, Auth, Handshake, Pbsz, Prot };
    enum class PutStage {
        Type,
        Epsv,
        Pasv,
        Port,
        Stor,
        RenameFrom,
        RenameTo,
        RenameToAfterRefusal,
        DeleteTemporary
    };

    void requireIdle() const;
    void requireConnectedAndIdle() const;
    void begin(Request request);
    void sendCommand(const QByteArray& verb, const QString& argument = QString());
    void sendCommands(const QList<std::pair<QByteArray, QString>>& commands);
    void finish(int error);
    void failLocally(int error, const QString& note);
    void closeDataTransfer();
    void closeDataConnection();
    void startNoAnswerTimer();
    void readReplyLines();
    void replyLineReceived(const QByteArray& line);
    void failProtocol(const QString& note);
    void dropSession();
    void releaseBuffers();
    void deadlinePassed();

    void makeControlSocket(bool tls);
    void controlConnected();
    void controlReadyRead();
    void controlError();
    void controlDisconnected();
    void handleReply(int code);
    void handleOpenReply(int code);
    void controlEncrypted();
    void controlSslErrors(const QList<QSslError>& errors);
    void handlePutReply(int code);
    void openDataChannel();
    void listenForData();
    void connectToDataPort(quint16 port);
    void sendStor();
    void storFinished(int code);
    void storeDirectly(int refusal);
    void failPut(int error);
    void adoptDataSocket(QTcpSocket* socket);
    void dataReadyForBytes();
    void dataSslErrors(const QList<QSslError>& errors);
    void dataError();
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

    DataConnection m_dataConnection = DataConnection::Active;
    Encryption m_encryption = Encryption::None;
    bool m_binaryType = false;
    bool m_atomicSwap = false;
    QString m_trustedFingerprint;
    QString m_peerFingerprint;
    QString m_peerCertificateProblem;
    int m_certificateRefusal = 0;

    QTcpSocket* m_control = nullptr;
    OpenStage m_openStage = OpenStage::Welcome;
    bool m_sessionOpen = false;
    Request m_request = RequestNone;
    quint64 m_requestSerial = 0;
    bool m_completionQueued = false;
    QByteArray m_received;
    int m_multiLineCode = 0;
    int m_replyLines = 0;
    QByteArray m_lastReply;         // the final line of the last reply
    quint64 m_bufferGeneration = 0; // changes whenever the reply buffer is released

    PutStage m_putStage = PutStage::Port;
    bool m_epsvRefused = false;    // for the rest of the session
    bool m_passiveRefused = false; // for the rest of the session
    bool m_binaryTypeSet = false;  // for the rest of the session
    QString m_workingDirectory;
    bool m_toTemporary = false; // the STOR under way goes to the temporary name
    bool m_restartAfterDelete = false;
    int m_putError = 0;      // what the upload failed with, kept while the temporary file goes
    int m_renameRefusal = 0; // RNFR's refusal, kept while RNTO's reply is still to come
    QTcpServer* m_dataListener = nullptr;
    QPointer<QTcpSocket> m_data;
    QFile m_localFile;
    bool m_preliminaryReceived = false;
    bool m_dataReady = false;
    bool m_fileSent = false;

    FtpLimits m_limits;
    QTimer m_noAnswer;
    QTimer m_deadline;
};
