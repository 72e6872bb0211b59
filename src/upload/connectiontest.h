#pragma once

#include "dnsexchange.h"
#include "dnsmessage.h"
#include "ftpclient.h"
#include "serverreview.h"
#include "sftpworker.h"

#include <QList>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTemporaryFile>
#include <QTimer>
#include <memory>

class LdnsLibrary;

// Tries a review's FTP account without sending its page: connects (with TLS
// when the review asks for it), logs in, changes to the directory and, when
// asked, stores a small file of its own beside the page and deletes it
// again. The published page is never named in a command.
//
// A review that publishes its name by a DNS update is tried without changing
// its record: the server is looked up, the zone found by a signed SOA query
// when the review leaves it empty, and an update that only asks whether the
// zone exists is signed with the review's key. The server must verify the
// signature to answer it, and its answer is believed only with a valid one.
//
// A review that publishes through a dynamic DNS service is tried by a TLS
// connection to its update address, the certificate checked against the
// system's authorities. The protocol has no request that checks an account
// without an update, and services block clients whose requests fail: the
// account is not sent, and the first update checks it.
//
// Everything runs on the event loop; cancel() ends it at once.
class ConnectionTest : public QObject {
    Q_OBJECT

public:
    enum class Step {
        Connect,
        LogIn,
        ChangeDirectory,
        Upload,
        Delete,
        Disconnect,
        FindDnsServer,
        FindZone,
        SignedCheck,
        ServiceConnect
    };
    enum class Outcome { Passed, Failed, Cancelled };
    Q_ENUM(Step)
    Q_ENUM(Outcome)

    explicit ConnectionTest(QObject* parent = nullptr);
    ~ConnectionTest() override;

    // The steps of a test of `review`, in their order. `upload` only means
    // something for a page's FTP account.
    static QList<Step> stepsFor(const ServerReview& review, bool upload);
    static QString stepName(Step step);

    // Begins a test of `review`. A test already running is cancelled first.
    void start(const ServerReview& review, bool upload);
    void cancel();
    bool running() const { return m_running; }

    // The name the test file had on the server; empty before an upload.
    const QString& testFileName() const { return m_testFileName; }

    FtpClient& client() { return m_client; }
    DnsExchange& exchange() { return m_exchange; }
    SftpWorker& sftp() { return m_sftp; }

signals:
    void stepStarted(ConnectionTest::Step step);
    // A step ended; `detail` says what was found, or why it failed.
    void stepEnded(ConnectionTest::Step step, bool passed, const QString& detail);
    void finished(ConnectionTest::Outcome outcome, const QString& summary);
    // The dialogue with the server, one line each, the password masked.
    void display(const QString& line);

private:
    void clientDone(FtpClient::Request request, int error);
    void clientDisplay(const QString& line);
    void begin(Step step, void (FtpClient::*request)());
    void pass(const QString& detail);
    void fail(const QString& detail);
    void finish(Outcome outcome, const QString& summary);
    void next();
    bool prepareTestFile();
    QString failureText(int error) const;
    QString withServerReply(const QString& text) const;
    QString connectedText() const;
    void nextDnsStep(Step step);
    void dnsServerFound(const QHostAddress& server);
    void askDnsServer(const DnsRequest& request);
    void dnsAnswered(const QByteArray& wire);
    QString dnsAnswerRefusal(const DnsAnswer& answer) const;
    void connectToService();
    void serviceFailed(const QString& reason);
    void nextOverSsh(Step step);
    void sshStepDone(Step step, const SftpStepResult& result);
    QString sshFailureText(const SftpStepResult& result) const;

    FtpClient m_client;
    SftpWorker m_sftp;
    bool m_overSsh = false; // the review's page goes by SFTP
    ServerReview m_review;
    QList<Step> m_steps;
    qsizetype m_at = 0;
    int m_attempt = 0; // a lookup for an earlier test finds nothing to do
    bool m_running = false;
    bool m_userSent = false; // the log-in step has sent USER and waits for PASS
    std::unique_ptr<QTemporaryFile> m_localFile;
    QString m_testFileName;
    QString m_lastReply;

    std::unique_ptr<LdnsLibrary> m_ldns; // loaded by the first test of a name
    DnsExchange m_exchange;
    TsigKey m_key;
    QString m_zone;
    QHostAddress m_dnsServer;
    quint16 m_dnsPort = 0;
    DnsRequest m_request;

    QSslSocket m_service;
    QTimer m_serviceDeadline;
};
