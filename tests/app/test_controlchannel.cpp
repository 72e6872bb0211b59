/*
 * Before each test, init starts a fresh ControlServer on a socket path taken from a lock file in a
 * temporary folder. Its handlers return a fixed status text and record each requested send in
 * m_requests, and cleanup destroys the server. Tests talk to it through askRunningCopy, run on a
 * worker thread while this thread's event loop serves it, or through raw QLocalSocket clients.
 * traceLine and formatStatus are then checked as plain functions.
 */
#include "addresssourcechoice.h"
#include "controlchannel.h"
#include "statusboard.h"
#include "tracewriter.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

// The running copy's local socket: who may ask, what it answers, and that a
// silent or talkative client cannot hold it; the trace's one-line rule and
// the status text.
class TestControlChannel : public QObject {
    Q_OBJECT

private:
    // All tests share this folder; init builds the socket path inside it again each time.
    QTemporaryDir m_dir;
    QString m_socketPath;
    std::unique_ptr<ControlServer> m_server;
    QList<MessageKind> m_requests;

    // The blocking client runs beside the event loop that serves it.
    std::optional<QByteArray> ask(const QByteArray& request, int timeoutMs = 5000)
    {
        // [=, this] copies the request and the time limit into the task, so the worker thread
        // never reads this frame's locals.
        auto answer = std::async(std::launch::async, [=, this] {
            return askRunningCopy(m_socketPath, request, timeoutMs);
        });
        // Polling with qWait keeps the main event loop running, so the server on this thread can
        // accept and answer. Blocking on get() would starve the server until the client's time
        // limit ran out.
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QTest::qWait(10);
        return answer.get();
    }

private slots:
    void init()
    {
        // The socket path is taken from the lock file's path; the first test checks that it is the
        // matching .socket file beside it.
        m_socketPath = controlSocketPath(m_dir.filePath(QStringLiteral("RIVO.lock")));
        m_requests.clear();
        m_server = std::make_unique<ControlServer>(
            m_socketPath, ControlServer::Handlers{
                              .status = [] { return QStringLiteral("アドレス: 192.0.2.1\n"); },
                              .requestSend = [this](MessageKind kind) { m_requests << kind; }});
        // An empty string from listen means the server is listening.
        QCOMPARE(m_server->listen(), QString());
    }

    void cleanup() { m_server.reset(); }

    void socketLiesBesideTheLockAndIsTheUsersOnly()
    {
        QCOMPARE(m_socketPath, m_dir.filePath(QStringLiteral("RIVO.socket")));
        // Only the group and other bits are masked: the owner needs access to connect, and
        // everyone else must have none.
        QCOMPARE(QFileInfo(m_socketPath).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void answers()
    {
        QCOMPARE(ask(ControlRequest::STATUS), QByteArray("アドレス: 192.0.2.1\n"));
        QCOMPARE(ask(ControlRequest::END), ControlRequest::ACCEPTED);
        QCOMPARE(ask(ControlRequest::START), ControlRequest::ACCEPTED);
        // Both send requests reach the handler in the order they arrived. STATUS calls the status
        // handler only.
        QCOMPARE(m_requests, (QList{MessageKind::EndMessage, MessageKind::StartMessage}));
        // An unknown request gets a text reply and never reaches requestSend, so the count stays
        // at two.
        QCOMPARE(ask("reboot"), QByteArray("unknown request\n"));
        QCOMPARE(m_requests.size(), 2);
    }

    void socketOfADeadCopyIsReplaced()
    {
        m_server.reset(); // a copy that died leaves its socket file behind
        // A leftover file at the socket path must not stop a new server from listening.
        QFile(m_socketPath).open(QIODevice::WriteOnly);
        // init starts the new server and checks that listen succeeds.
        init();
        QCOMPARE(ask(ControlRequest::STATUS), QByteArray("アドレス: 192.0.2.1\n"));
    }

    void noCopyNoAnswer()
    {
        m_server.reset();
        // With no server, askRunningCopy returns nullopt rather than an empty answer.
        QCOMPARE(ask(ControlRequest::STATUS), std::nullopt);
    }

    void overlongRequestIsCutOff()
    {
        QLocalSocket client;
        client.connectToServer(m_socketPath);
        QVERIFY(client.waitForConnected(2000));
        // The request is four times the limit and has no line end; the server must drop the client
        // and act on nothing.
        client.write(QByteArray(ControlServer::MAX_REQUEST_BYTES * 4, 's'));
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
        QVERIFY(m_requests.isEmpty());
    }

    void silentClientIsDropped()
    {
        QLocalSocket client;
        client.connectToServer(m_socketPath);
        QVERIFY(client.waitForConnected(2000));
        // A client that sends nothing is disconnected after REQUEST_TIMEOUT_MS; the extra 2000 ms
        // is slack for the timer.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState,
                                  ControlServer::REQUEST_TIMEOUT_MS + 2000);
        // The copy still answers the next one.
        QCOMPARE(ask(ControlRequest::STATUS), QByteArray("アドレス: 192.0.2.1\n"));
    }

    void copyThatNeverAnswersIsGivenUpOn()
    {
        m_server.reset();
        // This server accepts connections but never reads or writes, so only the client's own time
        // limit ends the wait.
        QLocalServer mute;
        QVERIFY(mute.listen(m_socketPath));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ask(ControlRequest::STATUS, 500), std::nullopt);
        // With a 500 ms limit, the ask must be over well within 3 s, so the client cannot hang on
        // a connection that never answers.
        QVERIFY(timer.elapsed() < 3000);
    }

    void anotherUserIsNotAnswered()
    {
        // Acting as uid 65534 needs root; under any other user the test is skipped.
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        // Open the folder and the socket to everyone, so that only the check
        // of the peer stands between another user and the running copy.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ExeOther));
        // Mode 0777 removes the file permission as a barrier, so only the server's check of the
        // peer can refuse.
        QVERIFY(::chmod(QFile::encodeName(m_socketPath).constData(), 0777) == 0);
        QProcess other;
        // setpriv runs python as uid and gid 65534 with no extra groups. The script sends an end
        // request and a status request and prints the bytes it gets back; a reset or broken pipe
        // counts as no bytes.
        other.start(QStringLiteral("setpriv"),
                    {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                     "import socket,sys\n"
                     "s=socket.socket(socket.AF_UNIX)\n"
                     "s.connect(sys.argv[1])\n"
                     "try:\n"
                     "  s.sendall(b'end\\nstatus\\n')\n"
                     "  answer=s.recv(100)\n"
                     "except (ConnectionResetError, BrokenPipeError): answer=b''\n"
                     "sys.stdout.write(repr(answer))\n",
                     m_socketPath});
        QVERIFY(other.waitForStarted());
        // Waiting through qWait keeps the event loop running, so the server can handle the
        // connection while the child runs.
        while (other.state() != QProcess::NotRunning)
            QTest::qWait(10);
        QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
        // "b''" is the repr of empty bytes: the server closed without answering either request.
        QCOMPARE(other.readAllStandardOutput(), QByteArray("b''"));
        QVERIFY(m_requests.isEmpty());
    }

    void traceLine_data()
    {
        // Each CR LF pair, lone LF and lone CR becomes one space; ESC and BEL become U+FFFD; all
        // other text, Japanese included, passes through unchanged.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "> USER rivo"
                               << "> USER rivo";
        QTest::newRow("CR LF inside") << "< 230-Hello\r\n< 230 in"
                                      << "< 230-Hello < 230 in";
        QTest::newRow("lone LF and CR") << "a\nb\rc"
                                        << "a b c";
        QTest::newRow("escape sequence") << "< 220 \x1b]0;owned\x07"
                                         << "< 220 \uFFFD]0;owned\uFFFD";
        QTest::newRow("Japanese") << "「alpha」: 転送は終了しました。"
                                  << "「alpha」: 転送は終了しました。";
    }

    void traceLine()
    {
        QFETCH(QString, entry);
        QFETCH(QString, line);
        QCOMPARE(::traceLine(entry), line);
    }

    void statusNamesEveryReview()
    {
        // Every review name gets a line, including alpha, which has no outcome entry. A review
        // with published text gets one extra line.
        StatusSnapshot status;
        status.copy = QStringLiteral("ヘッドレス");
        status.pid = 42;
        status.address = QStringLiteral("198.51.100.7");
        // The expected source line is the text for a default-constructed AddressSourceChoice.
        status.source = addressSourceText(AddressSourceChoice{});
        status.sourceReportsAtOnce = true;
        status.lastSourceChange = QDateTime(QDate(2026, 12, 16), QTime(7, 29, 41));
        status.nextCheck = QDateTime(QDate(2026, 12, 16), QTime(7, 30, 5));
        // NextRetry holds a time and an attempt number; the attempt number is printed as the count
        // of the retry.
        status.nextRetry = NextRetry{QDateTime(QDate(2026, 12, 16), QTime(7, 2)), 2};
        status.reviews = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("name")};
        // The expected output shows the field order of an outcome: last success, last failure,
        // failure text, then published text.
        status.outcomes[QStringLiteral("beta")] = {QDateTime(QDate(2026, 12, 16), QTime(7, 0)),
                                                   QDateTime(QDate(2026, 12, 16), QTime(7, 1)),
                                                   QStringLiteral("FTPサーバーに接続できません。"),
                                                   QString()};
        status.outcomes[QStringLiteral("name")] = {
            QDateTime(QDate(2026, 12, 16), QTime(7, 0)),
            {},
            {},
            QStringLiteral("www.example.org → 198.51.100.7")};
        QCOMPARE(
            formatStatus(status),
            QStringLiteral("RIVO: ヘッドレス（pid 42）\n"
                           "アドレス: 198.51.100.7\n"
                           "取得元: ダイヤルアップ\n"
                           "変化の検出: すぐに通知（最後の変化 2026-12-16 07:29:41）\n"
                           "転送: 待機中\n"
                           "次の確認: 2026-12-16 07:30:05\n"
                           "次の再送: 2026-12-16 07:02:00（2 回目）\n"
                           "レビュー「alpha」: 最後の成功 なし / 最後の失敗 なし\n"
                           "レビュー「beta」: 最後の成功 2026-12-16 07:00:00 / 最後の失敗 "
                           "2026-12-16 07:01:00 FTPサーバーに接続できません。\n"
                           "レビュー「name」: 最後の成功 2026-12-16 07:00:00 / 最後の失敗 なし\n"
                           "レビュー「name」の公開: www.example.org → 198.51.100.7\n"));
    }
};

// Runs under a QCoreApplication; the local sockets need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestControlChannel)
#include "test_controlchannel.moc"
