/*
 * Tests publishing pages over SFTP against a real sshd run by SshdProcess, driving SftpPageMethod
 * through RecordingSend, which records the trace, the questions asked and the final outcome. Each
 * test takes a ServerReview from review(), changes one field, and publishes through publish() or
 * publishOnce(); both wait up to 120 s for an outcome or a restart. Agent and FullListener set up
 * an ssh-agent and a port whose connection queue is full. initTestCase must run first: if the test
 * world cannot be prepared, init skips every test. cleanup unsets SSH_AUTH_SOCK and resets
 * reviewTable[0] after each test.
 */
#include "connectiontest.h"
#include "fakeclock.h"
#include "fakelivesettings.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "serverreview.h"
#include "sftppagemethod.h"
#include "sshdprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The send a method works for, recording what the method tells it.
class RecordingSend : public PublishSend {
public:
    // published is true only through reviewPublished, and refused only through logInRefused; tests
    // tell a refusal from a failure by refused alone.
    struct Outcome {
        bool published = false;
        QString state;
        bool showBox = false;
        bool retryable = false;
        bool refused = false;
    };
    // trace gets every traced line, questions every yes/no question; askYesNo always returns
    // answer, so a test picks the user's reply before publishing.
    QStringList trace;
    QStringList questions;
    std::optional<Outcome> outcome;
    bool answer = false;
    QString keptHostKey;
    int restarts = 0;
    // When set, keepTrustedHostKey writes the fingerprint into this review, so a restarted publish
    // of the same review already trusts the key.
    ServerReview* review = nullptr;

    void traceLine(const QString& line) override { trace << line; }
    void showState(const QString&) override {}
    void reviewPublished(const QString& published) override
    {
        // A published outcome always records showBox false, retryable true and refused false, with
        // the published text as its state.
        outcome = Outcome{true, published, false, true, false};
    }
    void reviewFailed(const QString& state, bool showBox, bool retryable) override
    {
        outcome = Outcome{false, state, showBox, retryable, false};
    }
    // A refusal leaves state empty and sets showBox, retryable and refused all true.
    void logInRefused() override { outcome = Outcome{false, QString(), true, true, true}; }
    bool askYesNo(const QString& question) override
    {
        questions << question;
        return answer;
    }
    void keepTrustedCertificate(const QString&) override {}
    void keepTrustedHostKey(const QString& fingerprint) override
    {
        keptHostKey = fingerprint;
        if (review)
            review->trustedHostKey = fingerprint;
    }
    // publish() counts any restart as an end of the wait, like an outcome.
    void restartReview() override { ++restarts; }
    // Runs the step at once on the calling thread, so the method's peer steps happen inside the
    // test's own event loop.
    void runPeerStep(const std::function<void()>& step) override { step(); }

    QString traceText() const { return trace.join(u'\n'); }
};

// The user's ssh-agent at `socket`, holding `key`, named by SSH_AUTH_SOCK
// while it lives.
class Agent {
public:
    // ssh-agent runs in the foreground (-D), bound to the given socket (-a), and the constructor
    // waits up to 10 s for the socket file. If it never appears, the constructor returns without
    // setting SSH_AUTH_SOCK, and holdsKey() stays false.
    Agent(const QString& socket, const QString& key) : m_socket(socket)
    {
        m_process.start(QStringLiteral("ssh-agent"), {"-D", "-a", socket});
        if (!QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000))
            return;
        qputenv("SSH_AUTH_SOCK", QFile::encodeName(socket));
        // holdsKey() is true only when ssh-add exits with 0 after loading the key.
        m_holdsKey = QProcess::execute(QStringLiteral("ssh-add"), {"-q", key}) == 0;
    }
    // The variable is unset before the agent is killed, so later code never finds a socket that
    // points at a dead agent; the socket file is removed last.
    ~Agent()
    {
        qunsetenv("SSH_AUTH_SOCK");
        m_process.kill();
        m_process.waitForFinished();
        QFile::remove(m_socket);
    }
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;
    bool holdsKey() const { return m_holdsKey; }

private:
    QString m_socket;
    QProcess m_process;
    bool m_holdsKey = false;
};

// A port of 127.0.0.1 whose queue of connections is full: the kernel drops
// every further connection request, and a client waits as for a host that
// is gone.
class FullListener {
public:
    // The zeroed address has port 0, so bind lets the kernel choose the port and getsockname reads
    // it back. The backlog is 0 and the socket never accepts, so the filler's one connection fills
    // the queue. If any call fails, the constructor returns early with m_port 0 and m_full false.
    FullListener() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 ||
            ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 0) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler.connectToHost(QHostAddress::LocalHost, m_port);
        m_full = m_filler.waitForConnected(5000);
    }
    ~FullListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    // port() gives 0 unless the filler connected within 5 s, and tests check for that 0 before
    // using the port.
    quint16 port() const { return m_full ? m_port : 0; }

private:
    int m_socket;
    quint16 m_port = 0;
    QTcpSocket m_filler;
    bool m_full = false;
};

} // namespace

// m_skip holds the reason the world could not be prepared, and is empty when tests may run.
// m_pages is built only after sshd has started; builtPage() reads its transfer file back through
// transferFilePath.
class TestSftp : public QObject {
    Q_OBJECT

private:
    SshdProcess m_sshd;
    QString m_skip;
    QTemporaryDir m_local;
    ProgramValues m_values;
    FakeLiveSettings m_settings;
    FakeClock m_clock;
    std::unique_ptr<PageBuilder> m_pages;

    // review() starts from ServerReview::examples() and points it at the test sshd: its host,
    // user, password, the "www" directory, the given file, SFTP encryption and sshd's own host-key
    // fingerprint as already trusted. Each test then changes only the field it is about.
    ServerReview review(const QString& file = QStringLiteral("index.html")) const
    {
        ServerReview r = ServerReview::examples();
        r.editRemote = m_sshd.hostField();
        r.editAccount = QString::fromLatin1(SshdProcess::USER);
        r.editPassword = QString::fromLatin1(SshdProcess::PASSWORD);
        r.editDirectory = QStringLiteral("www");
        r.editFile = file;
        r.dropEncryption = SFTP_ENCRYPTION;
        r.trustedHostKey = m_sshd.hostKeyFingerprint();
        return r;
    }

    // One publish, waited for; the method stays for a test that needs it.
    RecordingSend::Outcome publish(SftpPageMethod& method, RecordingSend& send, ServerReview& r,
                                   const ServerReview* next = nullptr)
    {
        // Clearing the outcome and the restart count keeps an earlier run on the same send from
        // ending this wait at once.
        send.outcome.reset();
        send.restarts = 0;
        send.review = &r;
        // next is passed through, so the method may keep its session open for the review that
        // follows.
        method.publish(PublishJob{0, QStringLiteral("ssh"), QStringLiteral("192.0.2.7"), &r, next});
        // After 120 s with neither an outcome nor a restart, the result is "no outcome" with
        // published false.
        if (!QTest::qWaitFor([&] { return send.outcome.has_value() || send.restarts > 0; }, 120000))
            return {false, QStringLiteral("no outcome"), false, false, false};
        // When only a restart happened, the result is "restarted" with published false and every
        // other flag left at its default.
        return send.outcome.value_or(RecordingSend::Outcome{false, QStringLiteral("restarted")});
    }

    // A new send and a new method on each call, so no session carries over between calls. r is a
    // copy, so edits made during the publish stay local, and the trace is copied out before the
    // send goes away.
    RecordingSend::Outcome publishOnce(ServerReview r, QStringList* trace = nullptr)
    {
        RecordingSend send;
        SftpPageMethod method(send, *m_pages);
        const auto outcome = publish(method, send, r);
        if (trace)
            *trace = send.trace;
        return outcome;
    }

    // A missing page reads as "(none)" and a missing built page as empty, so two missing files
    // never compare equal.
    QByteArray pageOnServer(const QString& file = QStringLiteral("index.html")) const
    {
        QFile page(SshdProcess::webDir() + u'/' + file);
        return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray("(none)");
    }

    QByteArray builtPage() const
    {
        QFile page(m_pages->transferFilePath());
        return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
    }

    // The file is truncated to this one line, and the hashed form is made by ssh-keygen -H
    // rewriting the file in place. A failed QVERIFY or QCOMPARE here returns only from this
    // helper, though the test is still marked failed.
    void writeKnownHosts(const QString& line, bool hashed)
    {
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
        const QString file = SftpPageMethod::knownHostsFile();
        QFile known(file);
        QVERIFY(known.open(QIODevice::WriteOnly | QIODevice::Truncate));
        known.write(line.toLatin1() + '\n');
        known.close();
        if (hashed)
            QCOMPARE(QProcess::execute(QStringLiteral("ssh-keygen"), {"-q", "-H", "-f", file}), 0);
    }

private slots:
    // With a skip reason, sshd is never started and m_pages stays null; init skips every test
    // before either is used.
    void initTestCase()
    {
        m_skip = SshdProcess::prepareWorld();
        if (!m_skip.isEmpty())
            return;
        // sshd starts with default options; partialAuthentication and
        // keyboardInteractiveAnswersItsOnePrompt restart it with others and restore these with
        // start({}).
        QVERIFY2(m_sshd.start({}), qPrintable(m_sshd.errorString()));
        m_pages = std::make_unique<PageBuilder>(m_values, m_settings, m_clock,
                                                m_local.filePath(QStringLiteral("transfer.html")));
    }

    void init()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        // A known_hosts written by one hostKeyTrust row would otherwise decide trust for the next
        // test.
        QFile::remove(SftpPageMethod::knownHostsFile());
    }

    void cleanup()
    {
        qunsetenv("SSH_AUTH_SOCK");
        // pageIsSwappedWhole points reviewTable[0] at a page of its own; resetting it here makes
        // later tests build the default page.
        m_values.reviewTable[0] = ServerReview::defaults();
    }

    // Every way of logging in puts the page on the server byte for byte.
    void logInWays_data()
    {
        // An empty keyType means a password log-in. traced is text the trace must contain, and the
        // password itself shows only as asterisks.
        QTest::addColumn<QString>("keyType");
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<bool>("agent");
        QTest::addColumn<QString>("traced");
        QTest::newRow("password") << QString() << QString() << false << "> password ******";
        QTest::newRow("ed25519 key") << "ed25519" << QString() << false << "> publickey /";
        QTest::newRow("ecdsa key") << "ecdsa" << QString() << false << "> publickey /";
        QTest::newRow("rsa key") << "rsa" << QString() << false << "> publickey /";
        QTest::newRow("encrypted key") << "ed25519"
                                       << "key phrase" << false << "> publickey /";
        QTest::newRow("ssh-agent") << "ecdsa" << QString() << true << "> publickey (ssh-agent)";
    }
    void logInWays()
    {
        QFETCH(QString, keyType);
        QFETCH(QString, passphrase);
        QFETCH(bool, agent);
        QFETCH(QString, traced);
        ServerReview r = review();
        std::unique_ptr<Agent> userAgent;
        if (!keyType.isEmpty()) {
            // clientKey returns an empty path on failure; with a passphrase the key file is locked
            // by it.
            const QString key = m_sshd.clientKey(keyType, passphrase);
            QVERIFY2(!key.isEmpty(), qPrintable(m_sshd.errorString()));
            r.editKeyFile = key;
            // For a key file, the review's password field carries the key's passphrase.
            r.editPassword = passphrase;
        }
        if (agent) {
            userAgent = std::make_unique<Agent>(m_local.filePath(QStringLiteral("agent.sock")),
                                                r.editKeyFile);
            QVERIFY(userAgent->holdsKey());
            // With no key file and a wrong password, only the agent can log in, so success proves
            // it was used.
            r.editKeyFile.clear();
            r.editPassword = QStringLiteral("not the password");
        }
        QStringList trace;
        const auto outcome = publishOnce(r, &trace);
        // The agent is ended right after the publish, before any check can return early.
        userAgent.reset();
        QVERIFY2(outcome.published, qPrintable(outcome.state + u'\n' + trace.join(u'\n')));
        QVERIFY2(trace.join(u'\n').contains(traced), qPrintable(trace.join(u'\n')));
        // The real password must never appear in the trace, whichever way was used.
        QVERIFY(!trace.join(u'\n').contains(QString::fromLatin1(SshdProcess::PASSWORD)));
        QCOMPARE(pageOnServer(), builtPage());
    }

    void refusedPasswordEndsTheSend()
    {
        ServerReview r = review();
        r.editPassword = QStringLiteral("wrong");
        // A wrong password must end in logInRefused rather than in an ordinary failure.
        const auto outcome = publishOnce(r);
        QVERIFY(outcome.refused);
    }

    void unreadableKeyWaitsForTheUser()
    {
        ServerReview r = review();
        r.editKeyFile = m_sshd.clientKey(QStringLiteral("ed25519"), QStringLiteral("key phrase"));
        // A wrong passphrase means the key cannot be opened, so the user has to act, and retrying
        // alone cannot help.
        r.editPassword = QStringLiteral("wrong phrase");
        const auto outcome = publishOnce(r);
        QVERIFY(!outcome.published);
        QVERIFY(!outcome.retryable);
        QVERIFY2(outcome.state.contains(QStringLiteral("秘密鍵")), qPrintable(outcome.state));
    }

    // Nothing about the user goes out before the host key is trusted: sshd
    // never sees an authentication request on a refused connection.
    void hostKeyTrust_data()
    {
        QTest::addColumn<QString>("stored");     // "right", "other" or empty
        QTest::addColumn<QString>("knownHosts"); // "right", "hashed", "other" or empty
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("expected"); // "published", "asked", "trusted", "refused"
        // "asked" means the user was asked and said no; "trusted" means the user said yes, the key
        // was kept and the review restarted; "refused" means a key other than the server's was
        // already named, and no question is asked.
        QTest::newRow("unknown, not trusted") << ""
                                              << "" << false << "asked";
        QTest::newRow("unknown, trusted by the user") << ""
                                                      << "" << true << "trusted";
        QTest::newRow("trusted for the review") << "right"
                                                << "" << false << "published";
        QTest::newRow("in known_hosts") << ""
                                        << "right" << false << "published";
        QTest::newRow("in known_hosts, hashed") << ""
                                                << "hashed" << false << "published";
        QTest::newRow("known_hosts names another key") << ""
                                                       << "other" << true << "refused";
        QTest::newRow("the review trusted another key") << "other"
                                                        << "" << true << "refused";
        QTest::newRow("another key in both") << "other"
                                             << "other" << true << "refused";
    }
    void hostKeyTrust()
    {
        QFETCH(QString, stored);
        QFETCH(QString, knownHosts);
        QFETCH(bool, answer);
        QFETCH(QString, expected);
        // The other key is made once per run in the temporary directory and reused by later rows.
        const QString otherKey = m_local.filePath(QStringLiteral("other_host"));
        if (!QFile::exists(otherKey))
            QCOMPARE(QProcess::execute(QStringLiteral("ssh-keygen"),
                                       {"-q", "-t", "ed25519", "-N", "", "-f", otherKey}),
                     0);
        QFile otherPublic(otherKey + QStringLiteral(".pub"));
        QVERIFY(otherPublic.open(QIODevice::ReadOnly));
        // In a public key file, field 0 is the key type and field 1 is the base64 key, as a
        // known_hosts line needs them.
        const QStringList other = QString::fromLatin1(otherPublic.readAll()).split(u' ');
        QProcess otherPrint;
        otherPrint.start(QStringLiteral("ssh-keygen"), {"-l", "-E", "sha256", "-f", otherKey});
        otherPrint.waitForFinished();
        // ssh-keygen -l prints the bit count first, so field 1 is the SHA256 fingerprint.
        const QString otherFingerprint =
            QString::fromLatin1(otherPrint.readAllStandardOutput()).section(u' ', 1, 1);

        ServerReview r = review();
        const QString fingerprint = r.trustedHostKey;
        r.trustedHostKey = stored == u"right"   ? fingerprint
                           : stored == u"other" ? otherFingerprint
                                                : QString();
        // The bracketed host with a port is how OpenSSH names a server on a non-default port in
        // known_hosts.
        if (knownHosts == u"other")
            writeKnownHosts(QStringLiteral("[127.0.0.1]:%1 %2 %3")
                                .arg(m_sshd.port())
                                .arg(other.value(0), other.value(1)),
                            false);
        else if (!knownHosts.isEmpty())
            writeKnownHosts(m_sshd.knownHostsLine(), knownHosts == u"hashed");

        // Only log lines written after this point belong to this row.
        const qsizetype logBefore = m_sshd.log().size();
        RecordingSend send;
        send.answer = answer;
        SftpPageMethod method(send, *m_pages);
        const auto outcome = publish(method, send, r);
        // Whatever the client sent is in the log once sshd saw it leave.
        QTRY_VERIFY_WITH_TIMEOUT(m_sshd.log().mid(logBefore).contains(QRegularExpression(
                                     QStringLiteral("Connection closed by|Disconnected from"))),
                                 10000);
        const QString logAfter = m_sshd.log().mid(logBefore);
        const QString trace = send.traceText();
        // In every row, the trace shows the server's real fingerprint.
        QVERIFY2(trace.contains(fingerprint), qPrintable(trace));

        if (expected == u"published") {
            QVERIFY2(outcome.published, qPrintable(outcome.state + u'\n' + trace));
            QVERIFY(send.questions.isEmpty());
            return;
        }
        // This check covers asked, trusted and refused alike: no user name or secret was sent.
        QVERIFY2(!logAfter.contains(QStringLiteral("userauth-request")), qPrintable(logAfter));
        QVERIFY(!outcome.published);
        if (expected == u"trusted") {
            // keepTrustedHostKey wrote the fingerprint into r through send.review, so the second
            // publish on the same method needs no question.
            QCOMPARE(send.restarts, 1);
            QCOMPARE(send.keptHostKey, fingerprint);
            QCOMPARE(send.questions.size(), 1);
            QVERIFY(send.questions[0].contains(fingerprint));
            // Started again, the review goes through with the key it keeps.
            QVERIFY(publish(method, send, r).published);
        } else if (expected == u"asked") {
            QCOMPARE(send.questions.size(), 1);
            QVERIFY(send.keptHostKey.isEmpty());
            QVERIFY(!outcome.retryable);
            // A declined question leaves a command in the state that trusts the key later,
            // fingerprint included.
            QVERIFY2(outcome.state.contains(QStringLiteral("rivo --set review.ssh.host-key=") +
                                            fingerprint),
                     qPrintable(outcome.state));
        } else {
            QVERIFY(send.questions.isEmpty());
            // A mismatch is shown in a box and not retried, and no question is asked.
            QVERIFY(outcome.showBox);
            QVERIFY(!outcome.retryable);
            QVERIFY2(outcome.state.contains(QStringLiteral("違います")) &&
                         outcome.state.contains(fingerprint),
                     qPrintable(outcome.state));
        }
    }

    // Two reviews on the same server and account: one log-in.
    void consecutiveReviewsShareOneSession()
    {
        ServerReview first = review(QStringLiteral("first.html"));
        ServerReview second = review(QStringLiteral("second.html"));
        // Log-ins are counted as a difference, since sshd runs for the whole test case.
        const int before = m_sshd.acceptedLogIns();
        RecordingSend send;
        SftpPageMethod method(send, *m_pages);
        // Passing second as next keeps the session open after the first review.
        QVERIFY(publish(method, send, first, &second).published);
        // Before the second publish, the starting state for the next job must already report the
        // expected authenticated text.
        QVERIFY(method.startingState(PublishJob{1, "b", "192.0.2.7", &second, nullptr})
                    .contains(QStringLiteral("認証されました")));
        QVERIFY(publish(method, send, second).published);
        QVERIFY(send.traceText().contains(QStringLiteral("前のレビューの接続を続けて使います")));
        QCOMPARE(pageOnServer(QStringLiteral("first.html")), builtPage());
        QCOMPARE(pageOnServer(QStringLiteral("second.html")), builtPage());
        // QTRY, because sshd may log the accepted log-in after the publish has ended; both reviews
        // together must add exactly 1.
        QTRY_COMPARE(m_sshd.acceptedLogIns() - before, 1);
    }

    void missingDirectoryWaitsForTheUser()
    {
        ServerReview r = review();
        r.editDirectory = QStringLiteral("no/such/folder");
        const auto outcome = publishOnce(r);
        QVERIFY(!outcome.published);
        QVERIFY(!outcome.retryable);
        QVERIFY2(outcome.state.contains(QStringLiteral("ディレクトリーがありません")),
                 qPrintable(outcome.state));
    }

    // Where no server answers at once, the review says which way it failed,
    // and the send may try again later.
    void unreachableServerIsNamed_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("said");
        // The server only lives until this data function returns, so by the time the test runs,
        // nothing listens on its port.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QTest::newRow("nothing listens")
            << QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()) << "接続できません";
        // Names under .invalid never resolve, so the name lookup fails.
        QTest::newRow("no such name") << "no-such-host.invalid"
                                      << "見つかりません";
    }
    void unreachableServerIsNamed()
    {
        QFETCH(QString, server);
        QFETCH(QString, said);
        ServerReview r = review();
        r.editRemote = server;
        const auto outcome = publishOnce(r);
        QVERIFY(!outcome.published);
        // Both ways of failing leave the send free to try again later.
        QVERIFY(outcome.retryable);
        QVERIFY2(outcome.state.contains(said), qPrintable(outcome.state));
    }

    // A server whose connection never completes, one that takes the
    // connection and says nothing, and one that stops in the middle of the
    // key exchange: the step ends by the time limit, and the send may try
    // again later; stopping the send or ending the program ends it at once.
    void stalledServerIsBounded_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("end");
        // Three peers times three ways of ending gives nine rows.
        for (const char* peer : {"never accepts", "silent", "greets, then stalls"}) {
            for (const char* end : {"time limit", "stop", "quit"})
                QTest::addRow("%s, %s", peer, end) << peer << end;
        }
    }
    void stalledServerIsBounded()
    {
        QFETCH(QString, peer);
        QFETCH(QString, end);
        // Only the stalling peer sends a banner; the silent one sends an empty write.
        const QByteArray greeting =
            peer == u"greets, then stalls" ? QByteArray("SSH-2.0-stall\r\n") : QByteArray();
        QTcpServer stalling;
        QVERIFY(stalling.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        // Connections are taken and held open, never answered further, so the client keeps
        // waiting.
        connect(&stalling, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = stalling.nextPendingConnection();
            socket->write(greeting);
            held << socket;
        });
        // The full listener is built for every row, but only "never accepts" uses its port.
        FullListener full;
        const quint16 port = peer == u"never accepts" ? full.port() : stalling.serverPort();
        QVERIFY(port != 0);
        ServerReview r = review();
        r.editRemote = QStringLiteral("127.0.0.1:%1").arg(port);
        RecordingSend send;
        auto method = std::make_unique<SftpPageMethod>(send, *m_pages);
        if (end == u"time limit") {
            // A 2 s limit keeps these rows short; the state must carry the expected no-answer
            // text.
            method->setTimeLimitSeconds(2);
            const auto outcome = publish(*method, send, r);
            QVERIFY(!outcome.published);
            QVERIFY(outcome.retryable);
            QVERIFY2(outcome.state.contains(QStringLiteral("応答しません")),
                     qPrintable(outcome.state));
            return;
        }

        // publish() is not used here, because the test must end the send while it is still under
        // way.
        send.review = &r;
        method->publish(
            PublishJob{0, QStringLiteral("ssh"), QStringLiteral("192.0.2.7"), &r, nullptr});
        // Under way: the connection asked for, taken, or past the banners.
        if (peer == u"never accepts")
            QTest::qWait(500);
        else
            QTRY_VERIFY_WITH_TIMEOUT(
                held.size() == 1 && (greeting.isEmpty() || held[0]->bytesAvailable() > 0), 10000);
        QElapsedTimer clock;
        clock.start();
        if (end == u"stop") {
            // closeSession ends the stalled step. The next review goes to the real sshd, and its
            // publish must finish within 10 s of the stop.
            method->closeSession();
            // The worker is free at once: the next review goes up.
            ServerReview next = review();
            const auto outcome = publish(*method, send, next);
            QVERIFY2(outcome.published, qPrintable(outcome.state));
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        } else {
            // Ending the program: its worker thread ends with it.
            method.reset();
            QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        }
        // The held socket must see the client go away.
        if (!held.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(held[0]->state() == QAbstractSocket::UnconnectedState, 5000);
    }

    // Through a slow link, the page on the server is at every moment the old
    // one or the new one, whole.
    void pageIsSwappedWhole()
    {
        const QString ownPage = m_local.filePath(QStringLiteral("own.html"));
        // The page is about 256 KiB: 262144 fill bytes plus the tags.
        const auto writeOwnPage = [&](char fill) {
            QFile file(ownPage);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<html>" + QByteArray(256 * 1024, fill) + "</html>\n");
        };
        // reviewTable[0] is the shared review the page is built from; cleanup resets it after the
        // test.
        ServerReview& shown = m_values.reviewTable[0];
        shown.cboxOriginalHTML = true;
        shown.editOrgHTML_Start = ownPage;
        writeOwnPage('a');
        ServerReview r = review(QStringLiteral("whole.html"));
        // The first publish, over a direct link, puts the old page on the server; refilling with
        // 'b' makes the new built page differ from it.
        QVERIFY(publishOnce(r).published);
        const QByteArray oldPage = pageOnServer(QStringLiteral("whole.html"));
        writeOwnPage('b');

        // 64 KiB a second towards the server, the answers at once.
        QTcpServer link;
        QVERIFY(link.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> sockets;
        QTimer pace;
        QList<std::pair<QTcpSocket*, QTcpSocket*>> pairs;
        // Each client connection gets its own socket to sshd; bytes from sshd go to the client at
        // once, while the other direction waits for the pace timer.
        connect(&link, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* client = link.nextPendingConnection();
            auto* server = new QTcpSocket(client);
            server->connectToHost(QHostAddress::LocalHost, m_sshd.port());
            connect(server, &QTcpSocket::readyRead, client,
                    [client, server] { client->write(server->readAll()); });
            pairs << std::pair{client, server};
        });
        // At most 640 bytes every 10 ms is 64000 bytes a second, so the new page of about 262 KB
        // takes roughly four seconds.
        connect(&pace, &QTimer::timeout, this, [&] {
            for (auto [client, server] : pairs) {
                if (server->state() == QAbstractSocket::ConnectedState)
                    server->write(client->read(640));
            }
        });
        pace.start(10);
        r.editRemote = QStringLiteral("127.0.0.1:%1").arg(link.serverPort());

        RecordingSend send;
        SftpPageMethod method(send, *m_pages);
        send.review = &r;
        method.publish(
            PublishJob{0, QStringLiteral("ssh"), QStringLiteral("192.0.2.7"), &r, nullptr});
        int looks = 0;
        // Every 5 ms the page on the server must be all of the old page or all of the new one,
        // never a part.
        while (!send.outcome) {
            const QByteArray now = pageOnServer(QStringLiteral("whole.html"));
            QVERIFY2(now == oldPage || now == builtPage(), "a part of a page on the server");
            ++looks;
            QTest::qWait(5);
        }
        QVERIFY2(send.outcome->published, qPrintable(send.outcome->state));
        // More than 10 looks shows the checks really ran while the upload was going on.
        QVERIFY(looks > 10);
        QCOMPARE(pageOnServer(QStringLiteral("whole.html")), builtPage());
        // The trace must show the posix-rename extension, the step that puts the new page in
        // place.
        QVERIFY(send.traceText().contains(QStringLiteral("posix-rename@openssh.com")));
    }

    // 接続テスト by SFTP: every step with a trusted key; an unknown key ends
    // it at the connection, with the fingerprint, before any log-in.
    void connectionTest_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<int>("stepsPassed");
        // Six steps pass when all is well; an unknown key passes none, and a missing directory
        // stops after two.
        QTest::newRow("trusted") << true << "www" << 6;
        QTest::newRow("unknown host key") << false << "www" << 0;
        QTest::newRow("no such directory") << true << "nowhere" << 2;
    }
    void connectionTest()
    {
        QFETCH(bool, trusted);
        QFETCH(QString, directory);
        QFETCH(int, stepsPassed);
        ServerReview r = review();
        r.editDirectory = directory;
        if (!trusted)
            r.trustedHostKey.clear();
        ConnectionTest test;
        int passed = 0;
        QString lastDetail;
        std::optional<ConnectionTest::Outcome> outcome;
        // Counts the steps that passed and keeps the detail of the last step that ended.
        connect(&test, &ConnectionTest::stepEnded, this,
                [&](ConnectionTest::Step, bool ok, const QString& detail) {
                    passed += ok ? 1 : 0;
                    lastDetail = detail;
                });
        connect(&test, &ConnectionTest::finished, this,
                [&](ConnectionTest::Outcome o, const QString&) { outcome = o; });
        const qsizetype logBefore = m_sshd.log().size();
        test.start(r, true);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
        QCOMPARE(passed, stepsPassed);
        // The outcome is Passed only when all six steps passed.
        QCOMPARE(*outcome, stepsPassed == 6 ? ConnectionTest::Outcome::Passed
                                            : ConnectionTest::Outcome::Failed);
        if (!trusted) {
            QVERIFY2(lastDetail.contains(m_sshd.hostKeyFingerprint()), qPrintable(lastDetail));
            // Waits 500 ms so sshd can write its log before the check that no authentication
            // request arrived.
            QTest::qWait(500);
            QVERIFY(!m_sshd.log().mid(logBefore).contains(QStringLiteral("userauth-request")));
        }
        // The test file is gone again; the page was never touched.
        QCOMPARE(QDir(SshdProcess::webDir())
                     .entryList({QStringLiteral("rivo-test-*"), QStringLiteral(".rivo-test-*")},
                                QDir::Files | QDir::Hidden)
                     .size(),
                 0);
    }

    // A server that takes one way of logging in and then asks for another
    // ("partial success") gets the next way the review has. With a key file
    // the password is the key's passphrase: it never goes to the server,
    // and the review ends saying what the server wants.
    void partialAuthentication_data()
    {
        // methods is the list sshd asks for in order, and keyboardInteractive is passed into the
        // sshd start options. expected "withheld" means the passphrase was kept back and the
        // review ended.
        QTest::addColumn<QByteArray>("methods");
        QTest::addColumn<bool>("keyboardInteractive");
        QTest::addColumn<QString>("way"); // "agent" or "key file"
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected"); // "published", "refused" or "withheld"
        const QString right = QString::fromLatin1(SshdProcess::PASSWORD);
        QTest::newRow("agent, then password")
            << QByteArray("publickey,password") << false << "agent" << right << "published";
        QTest::newRow("agent, then keyboard-interactive")
            << QByteArray("publickey,keyboard-interactive") << true << "agent" << right
            << "published";
        QTest::newRow("password, then agent")
            << QByteArray("password,publickey") << false << "agent" << right << "published";
        QTest::newRow("agent, then a wrong password")
            << QByteArray("publickey,password") << false << "agent"
            << "wrong"
            << "refused";
        QTest::newRow("key file, then password")
            << QByteArray("publickey,password") << false << "key file" << right << "withheld";
        QTest::newRow("key file, then keyboard-interactive")
            << QByteArray("publickey,keyboard-interactive") << true << "key file" << right
            << "withheld";
    }
    void partialAuthentication()
    {
        QFETCH(QByteArray, methods);
        QFETCH(bool, keyboardInteractive);
        QFETCH(QString, way);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // sshd is restarted with this row's options; the scope guard restarts it with defaults
        // however the test ends.
        QVERIFY2(m_sshd.start({!keyboardInteractive, keyboardInteractive, methods}),
                 qPrintable(m_sshd.errorString()));
        const auto restore = qScopeGuard([&] { m_sshd.start({}); });
        // The agent holds the key unlocked; a key file is locked by its
        // passphrase, which the review keeps as its password.
        const QString passphrase = way == u"agent" ? QString() : QStringLiteral("key phrase");
        const QString key = m_sshd.clientKey(QStringLiteral("ed25519"), passphrase);
        QVERIFY2(!key.isEmpty(), qPrintable(m_sshd.errorString()));
        ServerReview r = review();
        std::unique_ptr<Agent> userAgent;
        if (way == u"agent") {
            userAgent =
                std::make_unique<Agent>(m_local.filePath(QStringLiteral("agent.sock")), key);
            QVERIFY(userAgent->holdsKey());
            // With the agent, the password field is the row's password, right or wrong.
            r.editPassword = password;
        } else {
            r.editKeyFile = key;
            // With a key file, the password field is the passphrase, and that passphrase must
            // never be sent for the second method.
            r.editPassword = passphrase;
        }
        const qsizetype logBefore = m_sshd.log().size();
        QStringList trace;
        const auto outcome = publishOnce(r, &trace);
        QTRY_VERIFY_WITH_TIMEOUT(m_sshd.log().mid(logBefore).contains(QRegularExpression(
                                     QStringLiteral("Connection closed by|Disconnected from"))),
                                 10000);
        const QString log = m_sshd.log().mid(logBefore);
        const QString shown = outcome.state + u'\n' + trace.join(u'\n');
        QVERIFY2(trace.join(u'\n').contains(QStringLiteral("認証の一部が済みました")),
                 qPrintable(shown));
        // The password, whichever it is, never shows in the state or the trace.
        QVERIFY(!shown.contains(r.editPassword));
        if (expected == u"published") {
            QVERIFY2(outcome.published, qPrintable(shown + log.right(3000)));
            QCOMPARE(pageOnServer(), builtPage());
        } else if (expected == u"refused") {
            QVERIFY2(outcome.refused, qPrintable(shown));
        } else {
            QVERIFY(!outcome.published);
            QVERIFY(outcome.showBox);
            QVERIFY(!outcome.retryable);
            // The last method in the list is the one the server wants second, e.g.
            // "publickey,password" gives "password".
            const QString wanted = QString::fromLatin1(methods.split(',').last());
            QVERIFY2(outcome.state.contains(wanted) &&
                         outcome.state.contains(QStringLiteral("パスフレーズ")),
                     qPrintable(shown));
            // sshd's log must show no attempt by password or keyboard-interactive, so nothing was
            // sent for the second method.
            QVERIFY2(!log.contains(QRegularExpression(
                         QStringLiteral("method (password|keyboard-interactive)"))),
                     qPrintable(log));
        }
    }

    void keyboardInteractiveAnswersItsOnePrompt()
    {
        // sshd is restarted with the keyboard-interactive setting only, so the review's password
        // must be given as the answer to the prompt; the trace shows that answer masked.
        QVERIFY2(m_sshd.start({false, true, {}}), qPrintable(m_sshd.errorString()));
        const auto restore = qScopeGuard([&] { m_sshd.start({}); });
        QStringList trace;
        const auto outcome = publishOnce(review(), &trace);
        QVERIFY2(outcome.published,
                 qPrintable(outcome.state + u'\n' + trace.join(u'\n') + m_sshd.log().right(3000)));
        QVERIFY(trace.join(u'\n').contains(QStringLiteral("> keyboard-interactive ******")));
    }
};

// Runs the tests without a GUI application; the moc include is needed because TestSftp is a
// Q_OBJECT declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSftp)
#include "tst_sftp.moc"
