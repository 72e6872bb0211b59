#pragma once

#include "ftpclient.h"
#include "serverreview.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryFile>
#include <memory>

// Tries a review's FTP account without sending its page: connects (with TLS
// when the review asks for it), logs in, changes to the directory and, when
// asked, stores a small file of its own beside the page and deletes it
// again. The published page is never named in a command. Everything runs on
// the event loop; cancel() ends it at once.
class ConnectionTest : public QObject {
    Q_OBJECT

public:
    enum class Step { Connect, LogIn, ChangeDirectory, Upload, Delete, Disconnect };
    enum class Outcome { Passed, Failed, Cancelled };
    Q_ENUM(Step)
    Q_ENUM(Outcome)

    explicit ConnectionTest(QObject* parent = nullptr);
    ~ConnectionTest() override;

    // The steps of a test, in their order.
    static QList<Step> stepsFor(bool upload);
    static QString stepName(Step step);

    // Begins a test of `review`. A test already running is cancelled first.
    void start(const ServerReview& review, bool upload);
    void cancel();
    bool running() const { return m_running; }

    // The name the test file had on the server; empty before an upload.
    const QString& testFileName() const { return m_testFileName; }

    FtpClient& client() { return m_client; }

signals:
    void stepStarted(ConnectionTest::Step step);
    // A step ended; `detail` says what was found, or why it failed.
    void stepEnded(ConnectionTest::Step step, bool passed, const QString& detail);
    void finished(ConnectionTest::Outcome outcome, const QString& summary);
    // The FTP dialogue, one line each, the password masked.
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

    FtpClient m_client;
    ServerReview m_review;
    QList<Step> m_steps;
    qsizetype m_at = 0;
    bool m_running = false;
    bool m_userSent = false; // the log-in step has sent USER and waits for PASS
    std::unique_ptr<QTemporaryFile> m_localFile;
    QString m_testFileName;
    QString m_lastReply;
};
