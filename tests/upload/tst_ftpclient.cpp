/*
 * Tests FtpClient, an asynchronous FTP uploader, against a scripted in-process peer
 * (ScriptedFtpPeer, whose replies, delays and stored files the tests set) and against real servers
 * run as child processes (FtpServerProcess, VsftpdProcess). Every request goes through
 * ClientProbe, which calls one of the client's Async methods, records each requestDone completion
 * and each display line, and notes whether a completion arrived before the call returned. Sessions
 * run open, USER, PASS, CWD, upload and QUIT in that order, stopping at the first error. An error
 * is either an FTP reply code or one of FtpClient's own error values. The free functions
 * parseFtpHostField, decodeReplyLine and traceText are checked with table rows.
 */
#include "ftpclient.h"
#include "ftpserverprocess.h"
#include "rivoerror.h"
#include "scriptedftppeer.h"
#include "tracetext.h"
#include "vsftpdprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// QTest::addColumn and QFETCH need these types known to the meta-type system.
Q_DECLARE_METATYPE(FtpClient::Request)
Q_DECLARE_METATYPE(FtpClient::DataConnection)
Q_DECLARE_METATYPE(FtpClient::Encryption)
Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(std::optional<FtpHostPort>)
using Delays = QHash<QByteArray, int>;
Q_DECLARE_METATYPE(Delays)

namespace {

using Completion = std::pair<FtpClient::Request, int>;

// Drives one client and records what it reports: every completion, whether
// one ever came from inside a request call, and the dialogue.
class ClientProbe {
public:
    // The lambdas capture this, so the probe must stay alive and in place for as long as the
    // client can emit.
    explicit ClientProbe(FtpClient& client) : client(client)
    {
        QObject::connect(&client, &FtpClient::requestDone, [this](FtpClient::Request r, int e) {
            // insideCall is true only while request() runs, so a completion seen here was emitted
            // synchronously rather than from the event loop.
            if (insideCall)
                completedInsideCall = true;
            completions.push_back({r, e});
        });
        QObject::connect(&client, &FtpClient::display, [this](const QString& l) { lines << l; });
    }

    void request(FtpClient::Request which)
    {
        // Only the requests listed here can be made through the probe; RequestNone is not among
        // them.
        static const QHash<FtpClient::Request, void (FtpClient::*)()> calls{
            {FtpClient::RequestOpen, &FtpClient::OpenAsync},
            {FtpClient::RequestUser, &FtpClient::UserAsync},
            {FtpClient::RequestPass, &FtpClient::PassAsync},
            {FtpClient::RequestCwd, &FtpClient::CwdAsync},
            {FtpClient::RequestPut, &FtpClient::PutAsync},
            {FtpClient::RequestQuit, &FtpClient::QuitAsync},
            {FtpClient::RequestPwd, &FtpClient::PwdAsync}};
        insideCall = true;
        // The flag is reset before rethrowing so that a refused request (RivoError) still reaches
        // QVERIFY_THROWS_EXCEPTION and later completions are not counted as inside a call.
        try {
            (client.*calls.value(which))();
        } catch (...) {
            insideCall = false;
            throw;
        }
        insideCall = false;
    }

    // Makes the request, waits for its completion and gives its error, or
    // -1 when none came.
    int run(FtpClient::Request which)
    {
        // Counting beforehand makes run wait for a new completion instead of taking one that
        // arrived earlier.
        const size_t before = completions.size();
        request(which);
        // qWaitFor spins the event loop, which is what lets the client's sockets progress; with no
        // new completion after 15000 ms, run gives -1.
        if (!QTest::qWaitFor([&] { return completions.size() > before; }, 15000))
            return -1;
        // back() is the newest completion, taken as this request's outcome.
        return completions.back().second;
    }

    // Runs the requests in order until one fails; gives that one and its error.
    Completion runUntilFailure(const QList<FtpClient::Request>& requests)
    {
        // The first nonzero error stops the run, so later requests are never made. A CWD refused
        // with 550 gives {RequestCwd, 550}, and neither Put nor Quit is sent.
        for (FtpClient::Request r : requests) {
            const int error = run(r);
            if (error != 0)
                return {r, error};
        }
        // RequestNone with 0 marks a run in which every request succeeded.
        return {FtpClient::RequestNone, 0};
    }

    bool sawLineStartingWith(const QString& prefix) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.startsWith(prefix); });
    }

    FtpClient& client;
    std::vector<Completion> completions;
    QStringList lines;
    bool insideCall = false;
    bool completedInsideCall = false;
};

// The order runUntilFailure follows for a full upload: connect, log in, change directory, store,
// quit.
const QList<FtpClient::Request> WHOLE_SESSION{FtpClient::RequestOpen, FtpClient::RequestUser,
                                              FtpClient::RequestPass, FtpClient::RequestCwd,
                                              FtpClient::RequestPut,  FtpClient::RequestQuit};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper only, so the calling test carries on to its own checks.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestFtpClient : public QObject {
    Q_OBJECT

private slots:
    void parseHostField_data();
    void parseHostField();
    void replyLinesAsTheTraceShowsThem_data();
    void replyLinesAsTheTraceShowsThem();
    void uploadsTheFileBytesAsTheyAre_data();
    void uploadsTheFileBytesAsTheyAre();
    void realServerSession_data();
    void realServerSession();
    void openFailures_data();
    void openFailures();
    void repliesAreReadWhole_data();
    void repliesAreReadWhole();
    void refusedRequests_data();
    void refusedRequests();
    void busyClientRefusesAndCompletesOnce();
    void ipv6UsesEprt();
    void uploadSequences_data();
    void uploadSequences();
    void binaryTypeKeepsLineEnds_data();
    void binaryTypeKeepsLineEnds();
    void vsftpdSessions_data();
    void vsftpdSessions();
    void renamePair_data();
    void renamePair();
};

void TestFtpClient::parseHostField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<std::optional<FtpHostPort>>("expected");
    using R = std::optional<FtpHostPort>;
    // No port given means 21. Brackets let an IPv6 address carry a port, while an unbracketed IPv6
    // address is taken whole as the host. A port must be plain decimal digits from 1 to 65535,
    // with no sign.
    QTest::newRow("name") << "ftp.example.jp" << R(FtpHostPort{"ftp.example.jp", 21});
    QTest::newRow("name and port")
        << "ftp.example.jp:2121" << R(FtpHostPort{"ftp.example.jp", 2121});
    QTest::newRow("IPv4 and port") << "127.0.0.1:65535" << R(FtpHostPort{"127.0.0.1", 65535});
    QTest::newRow("bare IPv6") << "fe80::1" << R(FtpHostPort{"fe80::1", 21});
    QTest::newRow("bracketed IPv6") << "[::1]" << R(FtpHostPort{"::1", 21});
    QTest::newRow("bracketed IPv6 and port")
        << "[2001:db8::2]:990" << R(FtpHostPort{"2001:db8::2", 990});
    QTest::newRow("port zero") << "host:0" << R();
    QTest::newRow("port too big") << "host:65536" << R();
    QTest::newRow("port not a number") << "host:ftp" << R();
    QTest::newRow("port with sign") << "host:+21" << R();
    QTest::newRow("empty port") << "host:" << R();
    QTest::newRow("unclosed bracket") << "[::1:21" << R();
    QTest::newRow("junk after bracket") << "[::1]21" << R();
}

void TestFtpClient::parseHostField()
{
    QFETCH(QString, field);
    QFETCH(std::optional<FtpHostPort>, expected);
    // An empty optional means the field was rejected.
    QCOMPARE(parseFtpHostField(field), expected);
}

void TestFtpClient::replyLinesAsTheTraceShowsThem_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    // The expected text for any over-long line: TRACE_LINE_CHARS characters and then an ellipsis.
    const QString cut = QString(TRACE_LINE_CHARS, u'a') + u'…';
    QTest::newRow("ASCII") << QByteArray("220 ready") << "220 ready";
    QTest::newRow("UTF-8") << QByteArray("220 ようこそ") << "220 ようこそ";
    // The Shift_JIS bytes are expected to give the same text as the UTF-8 row, so decodeReplyLine
    // must handle both encodings.
    QTest::newRow("Shift_JIS") << QByteArray("220 \x82\xe6\x82\xa4\x82\xb1\x82\xbb")
                               << "220 ようこそ";
    QTest::newRow("bare CR") << QByteArray("220 ok\r! 転送は終了しました。")
                             << "220 ok\\x0D! 転送は終了しました。";
    QTest::newRow("LINE SEPARATOR")
        << QByteArray("220 ok\u2028! forged") << "220 ok\\u2028! forged";
    QTest::newRow("PARAGRAPH SEPARATOR") << QByteArray("220 ok\u2029x") << "220 ok\\u2029x";
    QTest::newRow("C1 NEXT LINE") << QByteArray("220 ok\u0085x") << "220 ok\\x85x";
    // The explicit length 11 keeps the bytes after the embedded NUL, where a plain C-string
    // constructor would stop.
    QTest::newRow("tab, escape, NUL and DEL")
        << QByteArray("2\t2\x1b[2J0\0 \x7f", 11) << "2\\x092\\x1B[2J0\\x00 \\x7F";
    QTest::newRow("longest shown whole")
        << QByteArray(TRACE_LINE_CHARS, 'a') << QString(TRACE_LINE_CHARS, u'a');
    QTest::newRow("one character more") << QByteArray(TRACE_LINE_CHARS + 1, 'a') << cut;
    QTest::newRow("8 KiB") << QByteArray(8192, 'a') << cut;
    // Escapes count toward the limit. With N = TRACE_LINE_CHARS, the N-2 letters leave room for
    // two characters, so the four-character \x0D escape is cut to "\x" before the ellipsis.
    QTest::newRow("escapes count as shown")
        << QByteArray(TRACE_LINE_CHARS - 2, 'a') + "\r"
        << QString(TRACE_LINE_CHARS - 2, u'a') + QStringLiteral("\\x…");
    // The four-byte UTF-8 sequence takes two UTF-16 units while only one is left, so the whole
    // character is dropped rather than split into a lone surrogate.
    QTest::newRow("no half character at the cut")
        << QByteArray(TRACE_LINE_CHARS - 1, 'a') + "\xf0\x9f\x98\x80"
        << QString(TRACE_LINE_CHARS - 1, u'a') + u'…';
}

// A server's line never becomes more than one trace line, nor a line the
// trace cannot hold.
void TestFtpClient::replyLinesAsTheTraceShowsThem()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    // decodeReplyLine turns raw reply bytes into text; traceText escapes and cuts that text for
    // display.
    QCOMPARE(traceText(decodeReplyLine(line)), shown);
}

// The page goes in the server's starting type, byte for byte: no TYPE, no
// line-end rewriting on our side.
void TestFtpClient::uploadsTheFileBytesAsTheyAre_data()
{
    // Whether the scripted peer opens the active data connection on PORT or only after STOR; the
    // client must cope with either.
    QTest::addColumn<bool>("connectsAtStor");
    QTest::newRow("server connects at PORT") << false;
    QTest::newRow("server connects at STOR") << true;
}

void TestFtpClient::uploadsTheFileBytesAsTheyAre()
{
    QFETCH(bool, connectsAtStor);
    QTemporaryDir dir;
    // The explicit length keeps the bytes after the embedded NUL; 5000 repeats give 140000 bytes,
    // enough to span many socket writes.
    const QByteArray content =
        QByteArray("<html>\r\nline\nbare\rcr\0nul\xff\x81\x60", 28).repeated(5000);
    writeFile(dir.filePath("page.html"), content);

    ScriptedFtpPeer peer;
    QVERIFY(peer.listening());
    peer.connectsAtStor = connectsAtStor;
    FtpClient client;
    client.setHostName("127.0.0.1");
    client.setPort(peer.port());
    client.setUserName("user");
    client.setPassWord("secret");
    client.setHostDirName("public_html");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    ClientProbe probe(client);

    // Every request in WHOLE_SESSION must succeed.
    QCOMPARE(probe.runUntilFailure(WHOLE_SESSION), Completion(FtpClient::RequestNone, 0));
    // A late duplicate requestDone would land in completions during this wait and fail the
    // comparison below.
    QTest::qWait(100); // room for a stray second completion
    QCOMPARE(peer.uploaded.size(), content.size());
    QVERIFY(peer.uploaded == content);
    QVERIFY(!probe.completedInsideCall);
    std::vector<Completion> expected;
    for (auto r : WHOLE_SESSION)
        expected.push_back({r, 0});
    QCOMPARE(probe.completions, expected);

    // With default settings the client sends no TYPE and sets up the data connection with PORT,
    // giving exactly these six commands.
    QCOMPARE(peer.commands.size(), 6);
    QCOMPARE(peer.commands[0], "USER user");
    QCOMPARE(peer.commands[1], "PASS secret");
    QCOMPARE(peer.commands[2], "CWD public_html");
    // Only the prefix is checked, because the last two PORT numbers encode a port chosen at run
    // time.
    QVERIFY2(peer.commands[3].startsWith("PORT 127,0,0,1,"), peer.commands[3]);
    QCOMPARE(peer.commands[4], "STOR index.html");
    QCOMPARE(peer.commands[5], "QUIT");
    // Lines starting "> " are commands sent, "< " are server replies, and "! " are the client's
    // own notes.
    QVERIFY(probe.lines.contains("> STOR index.html"));
    QVERIFY(probe.lines.contains("< 226 stored"));
    // After QUIT the client is no longer connected.
    QVERIFY(!client.connected());
}

void TestFtpClient::realServerSession_data()
{
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<bool>("closeAfterUser");
    QTest::addColumn<QString>("hangOn");
    QTest::addColumn<bool>("localFileMissing");
    QTest::addColumn<FtpClient::Request>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("stillConnected");

    // Permission letters for the server account. The rows show that dropping e refuses CWD, and
    // that keeping only elr refuses STOR.
    const QString all = "elradfmwMT";
    QTest::newRow("all accepted") << all << false << "" << false << FtpClient::RequestNone << 0
                                  << "" << false;
    QTest::newRow("CWD refused") << "lradfmwMT" << false << "" << false << FtpClient::RequestCwd
                                 << 550 << "" << true;
    QTest::newRow("STOR refused") << "elr" << false << "" << false << FtpClient::RequestPut << 550
                                  << "" << true;
    // The error is the client's own ErrorLocalFile, while the trace note reads like a 426 reply
    // behind the "! " prefix.
    QTest::newRow("local file missing")
        << all << false << "" << true << FtpClient::RequestPut << int(FtpClient::ErrorLocalFile)
        << "! 426 Unable to open local file " << true;
    QTest::newRow("closed after USER")
        << all << true << "" << false << FtpClient::RequestUser
        << int(FtpClient::ErrorConnectionLost) << "! Connection closed" << false;
    // hangOn names where the server stops answering: CONNECT means no welcome at all. Each hang
    // ends in ErrorTimedOut with the connection dropped.
    QTest::newRow("no welcome") << all << false << "CONNECT" << false << FtpClient::RequestOpen
                                << int(FtpClient::ErrorTimedOut) << "! No answer" << false;
    QTest::newRow("no answer to PASS") << all << false << "PASS" << false << FtpClient::RequestPass
                                       << int(FtpClient::ErrorTimedOut) << "! No answer" << false;
    QTest::newRow("no answer to STOR") << all << false << "STOR" << false << FtpClient::RequestPut
                                       << int(FtpClient::ErrorTimedOut) << "! No answer" << false;
}

void TestFtpClient::realServerSession()
{
    QFETCH(QString, permissions);
    QFETCH(bool, closeAfterUser);
    QFETCH(QString, hangOn);
    QFETCH(bool, localFileMissing);
    QFETCH(FtpClient::Request, failing);
    QFETCH(int, error);
    QFETCH(QString, note);
    QFETCH(bool, stillConnected);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("home/www"));
    const QByteArray content = "<html><body>running at 10.0.0.1</body></html>\n";
    if (!localFileMissing)
        writeFile(dir.filePath("page.html"), content);

    FtpServerProcess server;
    // Options for the server process are given as designated initializers.
    QVERIFY2(server.start({.accounts = {{"rivo", "s3cret", dir.filePath("home"), permissions}},
                           .closeAfterUser = closeAfterUser,
                           .hangOn = hangOn}),
             qPrintable(server.errorString()));

    FtpClient client;
    // The 1500 ms no-answer timeout is well below the probe's 15 s wait, so the hang rows end with
    // the client's timeout rather than run's -1.
    client.setNoAnswerTimeout(1500);
    client.setHostName("127.0.0.1");
    client.setPort(server.port());
    client.setUserName("rivo");
    client.setPassWord("s3cret");
    client.setHostDirName("www");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    ClientProbe probe(client);

    QCOMPARE(probe.runUntilFailure(WHOLE_SESSION), Completion(failing, error));
    // A refused reply leaves the session open, while a close or a timeout ends it.
    QCOMPARE(client.connected(), stillConnected);
    if (!note.isEmpty())
        QVERIFY2(probe.sawLineStartingWith(note), qPrintable(probe.lines.join('\n')));
    if (failing == FtpClient::RequestNone) {
        QFile stored(dir.filePath("home/www/index.html"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), content);
        // With default settings no TYPE command appears anywhere in the dialogue.
        QVERIFY(!probe.lines.join('\n').contains("TYPE"));
    }
    // A session still open must end cleanly with QUIT; a closed one must refuse further requests
    // by throwing.
    if (stillConnected) {
        QCOMPARE(probe.run(FtpClient::RequestQuit), 0);
    } else {
        QVERIFY_THROWS_EXCEPTION(RivoError, client.UserAsync());
    }
    // Leaves room for any stray completion before completedInsideCall is checked.
    QTest::qWait(50);
    QVERIFY(!probe.completedInsideCall);
}

void TestFtpClient::openFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QList<QByteArray>>("welcome");
    QTest::addColumn<int>("error");

    // An empty welcome marks the rows that never reach the scripted peer.
    QTest::newRow("connection refused")
        << "127.0.0.1" << QList<QByteArray>() << int(FtpClient::ErrorConnectionRefused);
    // The .invalid domain is reserved, so the name lookup fails.
    QTest::newRow("host not found")
        << "no-such-host.invalid" << QList<QByteArray>() << int(FtpClient::ErrorHostNotFound);
    QTest::newRow("welcome not 220")
        << "127.0.0.1" << QList<QByteArray>{"421 too many users\r\n"} << 421;
}

void TestFtpClient::openFailures()
{
    QFETCH(QString, host);
    QFETCH(QList<QByteArray>, welcome);
    QFETCH(int, error);

    ScriptedFtpPeer peer;
    QVERIFY(peer.listening());
    peer.welcome = welcome;
    quint16 port = peer.port();
    if (welcome.isEmpty()) {
        // This server takes a free port and is destroyed at the end of the block, so nothing
        // listens there when the client connects.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }

    FtpClient client;
    client.setHostName(host);
    client.setPort(port);
    ClientProbe probe(client);
    QCOMPARE(probe.run(FtpClient::RequestOpen), error);
    QVERIFY(!client.connected());
    // Socket-level errors are not reply codes and are told as a "! " note; a refused welcome such
    // as 421 shows as the server's own line.
    if (!FtpClient::isReplyCode(error))
        QVERIFY(probe.sawLineStartingWith("! "));
    // A failed open leaves the client disconnected, so USER is refused.
    QVERIFY_THROWS_EXCEPTION(RivoError, client.UserAsync());
    // A failed open leaves the client ready to try again.
    client.setHostName("127.0.0.1");
    client.setPort(peer.port());
    // Pointing the client back at the scripted peer with a proper welcome shows that a failed open
    // can be retried.
    peer.welcome = {"220 ready\r\n"};
    QCOMPARE(probe.run(FtpClient::RequestOpen), 0);
}

void TestFtpClient::repliesAreReadWhole_data()
{
    QTest::addColumn<QList<QByteArray>>("welcome");
    QTest::addColumn<QList<QByteArray>>("userReply");
    QTest::addColumn<QStringList>("shownLines");

    const QList<QByteArray> plainUser{"331 password please\r\n"};
    // A multi-line reply ends only at a line with the same three digits followed by a space. " 220
    // not the end" and "221 not the end either" do not end it.
    QTest::newRow("multi-line welcome")
        << QList<QByteArray>{"220-Welcome\r\n220-rules apply\r\n 220 not the end\r\n"
                             "221 not the end either\r\n220 ready\r\n"}
        << plainUser << QStringList{"< 220-Welcome", "< 220-rules apply", "< 220 ready"};
    QTest::newRow("LF-only lines")
        << QList<QByteArray>{"220-Welcome\n220 ready\n"} << QList<QByteArray>{"331 go on\n"}
        << QStringList{"< 220-Welcome", "< 220 ready", "< 331 go on"};
    // The reply arrives split at arbitrary points, including between CR and LF, so the client must
    // buffer until it has whole lines.
    QTest::newRow("reply cut into pieces")
        << QList<QByteArray>{"22", "0-Wel", "come\r", "\n220", " ready\r\n"} << plainUser
        << QStringList{"< 220-Welcome", "< 220 ready"};
    // A 1xx preliminary reply comes before the final 220, and open must not complete on it.
    QTest::newRow("preliminary before welcome")
        << QList<QByteArray>{"120 in a moment\r\n", "220 ready\r\n"} << plainUser
        << QStringList{"< 120 in a moment", "< 220 ready"};
    QTest::newRow("multi-line USER reply")
        << QList<QByteArray>{"220 ready\r\n"}
        << QList<QByteArray>{"230-Hello\r\n230-\r\n230 logged in\r\n"}
        << QStringList{"< 230-Hello", "< 230-", "< 230 logged in"};
}

// A reply read short or long would answer the next request with the wrong
// reply; the scripted PASS reply tells.
void TestFtpClient::repliesAreReadWhole()
{
    QFETCH(QList<QByteArray>, welcome);
    QFETCH(QList<QByteArray>, userReply);
    QFETCH(QStringList, shownLines);

    ScriptedFtpPeer peer;
    peer.welcome = welcome;
    peer.replies["USER"] = userReply;
    peer.replies["PASS"] = {"230 in\r\n"};
    FtpClient client;
    client.setHostName("127.0.0.1");
    client.setPort(peer.port());
    client.setUserName("u");
    client.setPassWord("p");
    ClientProbe probe(client);

    QCOMPARE(probe.runUntilFailure({FtpClient::RequestOpen, FtpClient::RequestUser,
                                    FtpClient::RequestPass, FtpClient::RequestQuit}),
             Completion(FtpClient::RequestNone, 0));
    for (const QString& line : shownLines)
        QVERIFY2(probe.lines.contains(line), qPrintable(line));
    // Seeing "230 in" proves PASS got its own reply. A USER reply read short would leave its tail
    // to be taken as PASS's answer.
    QVERIFY(probe.lines.contains("< 230 in"));
}

void TestFtpClient::refusedRequests_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<FtpClient::Request>("request");

    // Rows cover requests out of order, empty settings, and CR or LF inside a setting. A line
    // break would end the command early and send the rest as another command, such as DELE.
    QTest::newRow("USER before open") << false << QByteArray() << "" << FtpClient::RequestUser;
    QTest::newRow("STOR before open") << false << QByteArray() << "" << FtpClient::RequestPut;
    QTest::newRow("open twice") << true << QByteArray() << "" << FtpClient::RequestOpen;
    QTest::newRow("empty host") << false << QByteArray("HostName") << "" << FtpClient::RequestOpen;
    QTest::newRow("empty account")
        << true << QByteArray("UserName") << "" << FtpClient::RequestUser;
    QTest::newRow("empty password")
        << true << QByteArray("PassWord") << "" << FtpClient::RequestPass;
    QTest::newRow("empty directory")
        << true << QByteArray("HostDirName") << "" << FtpClient::RequestCwd;
    QTest::newRow("empty remote file")
        << true << QByteArray("HostFileName") << "" << FtpClient::RequestPut;
    QTest::newRow("empty local file")
        << true << QByteArray("LocalFileName") << "" << FtpClient::RequestPut;
    QTest::newRow("CR LF in account")
        << true << QByteArray("UserName") << "u\r\nDELE index.html" << FtpClient::RequestUser;
    QTest::newRow("LF in password")
        << true << QByteArray("PassWord") << "p\nDELE index.html" << FtpClient::RequestPass;
    QTest::newRow("CR in directory")
        << true << QByteArray("HostDirName") << "www\rDELE index.html" << FtpClient::RequestCwd;
    QTest::newRow("LF in remote file")
        << true << QByteArray("HostFileName") << "a.html\nDELE index.html" << FtpClient::RequestPut;
}

// A refused request throws, sends nothing and completes nothing.
void TestFtpClient::refusedRequests()
{
    QFETCH(bool, open);
    QFETCH(QByteArray, property);
    QFETCH(QString, value);
    QFETCH(FtpClient::Request, request);

    QTemporaryDir dir;
    writeFile(dir.filePath("page.html"), "page");
    ScriptedFtpPeer peer;
    FtpClient client;
    client.setHostName("127.0.0.1");
    client.setPort(peer.port());
    client.setUserName("u");
    client.setPassWord("p");
    client.setHostDirName("www");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    ClientProbe probe(client);
    if (open)
        QCOMPARE(probe.run(FtpClient::RequestOpen), 0);
    if (!property.isEmpty())
        QVERIFY(client.setProperty(property, value));

    const size_t completionsBefore = probe.completions.size();
    QVERIFY_THROWS_EXCEPTION(RivoError, probe.request(request));
    // A refused request must leave the client free for the next one.
    QVERIFY(!client.busy());
    QTest::qWait(100);
    QCOMPARE(probe.completions.size(), completionsBefore);
    // The probe's open sends no command, so any entry here would come from the refused request.
    QVERIFY(peer.commands.isEmpty());
    // The refusal must not change whether the client is connected.
    QCOMPARE(client.connected(), open);
}

void TestFtpClient::busyClientRefusesAndCompletesOnce()
{
    ScriptedFtpPeer peer;
    peer.replies["USER"] = {"331 slow\r\n"};
    FtpClient client;
    client.setHostName("127.0.0.1");
    client.setPort(peer.port());
    client.setUserName("u");
    client.setPassWord("p");
    ClientProbe probe(client);
    QCOMPARE(probe.run(FtpClient::RequestOpen), 0);

    // Replies are read only when the event loop runs, so USER is still pending when request()
    // returns and the client is busy.
    probe.request(FtpClient::RequestUser);
    QVERIFY(client.busy());
    QVERIFY_THROWS_EXCEPTION(RivoError, client.PassAsync());
    QVERIFY_THROWS_EXCEPTION(RivoError, client.UserAsync());
    // The two completions are the open and USER; the two refused calls add none.
    QTRY_COMPARE(probe.completions.size(), size_t(2));
    QTest::qWait(100);
    QCOMPARE(probe.completions.size(), size_t(2));
    QCOMPARE(probe.completions.back(), Completion(FtpClient::RequestUser, 0));
    // Only USER reached the peer; the refused PASS and second USER sent nothing.
    QCOMPARE(peer.commands, QList<QByteArray>{"USER u"});
    QVERIFY(!probe.completedInsideCall);
}

void TestFtpClient::ipv6UsesEprt()
{
    // Listens on the IPv6 loopback. Because PORT can only carry an IPv4 address, the client must
    // use EPRT with address family 2.
    ScriptedFtpPeer peer(QHostAddress::LocalHostIPv6);
    if (!peer.listening())
        QSKIP("no IPv6 loopback on this machine");
    QTemporaryDir dir;
    writeFile(dir.filePath("page.html"), "v6 page");
    FtpClient client;
    client.setHostName("::1");
    client.setPort(peer.port());
    client.setUserName("u");
    client.setPassWord("p");
    client.setHostDirName("www");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    ClientProbe probe(client);

    QCOMPARE(probe.runUntilFailure(WHOLE_SESSION), Completion(FtpClient::RequestNone, 0));
    // Index 3 follows USER, PASS and CWD, so it is the data-connection command.
    QVERIFY2(peer.commands.value(3).startsWith("EPRT |2|::1|"), peer.commands.value(3));
    QCOMPARE(peer.uploaded, QByteArray("v6 page"));
}

using Replies = QHash<QByteArray, QList<QByteArray>>;
using Files = QHash<QByteArray, QByteArray>;

void TestFtpClient::uploadSequences_data()
{
    QTest::addColumn<FtpClient::DataConnection>("mode");
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<QByteArray>("afterUpload");
    QTest::addColumn<int>("error");
    QTest::addColumn<QList<QByteArray>>("sent"); // after CWD
    QTest::addColumn<QList<QByteArray>>("stored");
    QTest::addColumn<QString>("note");

    const auto passive = FtpClient::DataConnection::Passive;
    const auto automatic = FtpClient::DataConnection::Automatic;
    const QByteArray stored = "226 stored\r\n";
    // The temporary name is the remote name with a leading dot and a ".rivo-upload" suffix; the
    // file is stored under it and then renamed.
    const QByteArray temp = ".index.html.rivo-upload";
    const QList<QByteArray> swapped{"TYPE I", "EPSV", "STOR " + temp, "RNFR " + temp,
                                    "RNTO index.html"};
    // The successful swap: TYPE I, EPSV, STOR to the temporary name, then RNFR and RNTO onto the
    // real name.
    QTest::newRow("passive with the swap")
        << passive << Replies{} << stored << 0 << swapped << QList<QByteArray>{"index.html"} << "";
    // When EPSV is refused the client falls back to PASV and still completes the swap.
    QTest::newRow("EPSV refused: PASV, to the control connection's address")
        << passive << Replies{{"EPSV", {"500 what?\r\n"}}} << stored << 0
        << QList<QByteArray>{"TYPE I",       "EPSV",         "PASV",
                             "STOR " + temp, "RNFR " + temp, "RNTO index.html"}
        << QList<QByteArray>{"index.html"} << "";
    // In Automatic mode, with both passive commands refused, the client notes the refusal and
    // falls back to PORT. In Passive mode the same refusals end Put with PASV's 502, as the next
    // row shows.
    QTest::newRow("passive refused: active in automatic")
        << automatic << Replies{{"EPSV", {"502 no\r\n"}}, {"PASV", {"502 no\r\n"}}} << stored << 0
        << QList<QByteArray>{"TYPE I",       "EPSV",         "PASV",           "PORT",
                             "STOR " + temp, "RNFR " + temp, "RNTO index.html"}
        << QList<QByteArray>{"index.html"} << "! Passive mode refused";
    QTest::newRow("passive refused: the upload fails in passive")
        << passive << Replies{{"EPSV", {"502 no\r\n"}}, {"PASV", {"502 no\r\n"}}} << stored << 502
        << QList<QByteArray>{"TYPE I", "EPSV", "PASV"} << QList<QByteArray>{} << "";
    // With the rename refused, the client deletes the temporary file, opens a new data connection
    // and stores under the real name. The note carries the refusing code.
    QTest::newRow("rename refused: stored under its own name")
        << passive << Replies{{"RNFR", {"550 renames not allowed\r\n"}}} << stored << 0
        << QList<QByteArray>{"TYPE I",          "EPSV",         "STOR " + temp, "RNFR " + temp,
                             "RNTO index.html", "DELE " + temp, "EPSV",         "STOR index.html"}
        << QList<QByteArray>{"index.html"} << "! Rename refused (550)";
    QTest::newRow("RNTO refused: stored under its own name")
        << passive << Replies{{"RNTO", {"553 not that name\r\n"}}} << stored << 0
        << QList<QByteArray>{"TYPE I",          "EPSV",         "STOR " + temp, "RNFR " + temp,
                             "RNTO index.html", "DELE " + temp, "EPSV",         "STOR index.html"}
        << QList<QByteArray>{"index.html"} << "! Rename refused (553)";
    // The scripted 553 also answers the second STOR, so Put fails with 553 and nothing is stored.
    QTest::newRow("temporary name refused: stored under its own name")
        << passive << Replies{{"STOR", {"553 no new files here\r\n"}}} << stored << 553
        << QList<QByteArray>{"TYPE I", "EPSV", "STOR " + temp, "EPSV", "STOR index.html"}
        << QList<QByteArray>{} << "! Temporary name refused (553)";
    // A failed transfer (451 after the data) leads to DELE of the temporary file, and Put reports
    // 451.
    QTest::newRow("upload fails: the temporary file goes")
        << passive << Replies{} << QByteArray("451 disk full\r\n") << 451
        << QList<QByteArray>{"TYPE I", "EPSV", "STOR " + temp, "DELE " + temp}
        << QList<QByteArray>{} << "";
    // A refused TYPE ends Put with 504 before any data connection is attempted.
    QTest::newRow("TYPE refused") << passive << Replies{{"TYPE", {"504 no binary here\r\n"}}}
                                  << stored << 504 << QList<QByteArray>{"TYPE I"}
                                  << QList<QByteArray>{} << "";
}

// The commands of one upload with binary type and the swap, against a peer
// that keeps files by name: what stays on the server is the whole page under
// its own name, or nothing.
void TestFtpClient::uploadSequences()
{
    QFETCH(FtpClient::DataConnection, mode);
    QFETCH(Replies, replies);
    QFETCH(QByteArray, afterUpload);
    QFETCH(int, error);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QList<QByteArray>, stored);
    QFETCH(QString, note);

    QTemporaryDir dir;
    // The explicit length keeps the bytes after the embedded NUL; 10000 repeats make a page
    // spanning many writes.
    const QByteArray content = QByteArray("<html>\r\n\0page", 14).repeated(10000);
    writeFile(dir.filePath("page.html"), content);
    ScriptedFtpPeer peer;
    peer.replies = replies;
    peer.afterUpload = afterUpload;
    // A leftover temporary file must not stop the upload. It is removed from names below, so only
    // the real file is compared.
    peer.files.insert(".index.html.rivo-upload", "left by an earlier try");
    FtpClient client;
    client.setHostName("127.0.0.1");
    client.setPort(peer.port());
    client.setUserName("u");
    client.setPassWord("p");
    client.setHostDirName("www");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    client.setDataConnection(mode);
    client.setBinaryType(true);
    client.setAtomicSwap(true);
    ClientProbe probe(client);

    QCOMPARE(probe.runUntilFailure(WHOLE_SESSION), error == 0
                                                       ? Completion(FtpClient::RequestNone, 0)
                                                       : Completion(FtpClient::RequestPut, error));
    QTest::qWait(100);
    // mid(3) skips USER, PASS and CWD. PORT arguments carry a run-time port, so they are reduced
    // to "PORT" before comparison.
    QList<QByteArray> after = peer.commands.mid(3);
    for (QByteArray& command : after) {
        if (command.startsWith("PORT "))
            command = "PORT";
    }
    // QUIT is sent only on success, because runUntilFailure stops at the failed Put.
    if (error == 0)
        QCOMPARE(after.takeLast(), "QUIT");
    QCOMPARE(after, sent);
    QList<QByteArray> names = peer.files.keys();
    names.removeAll(".index.html.rivo-upload");
    QCOMPARE(names, stored);
    if (error == 0) {
        // On success the real name holds the whole page and the temporary name is gone.
        QVERIFY(peer.files.value("index.html") == content);
        QVERIFY(!peer.files.contains(".index.html.rivo-upload"));
    }
    if (!note.isEmpty())
        QVERIFY2(probe.sawLineStartingWith(note), qPrintable(probe.lines.join('\n')));
    QVERIFY(!probe.completedInsideCall);
}

void TestFtpClient::binaryTypeKeepsLineEnds_data()
{
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("stored");
    // In ASCII type the server turns CR LF into LF and drops the lone trailing CR, so
    // "a\r\nb\nc\r" is stored as "a\nb\nc".
    QTest::newRow("no TYPE: the server's ASCII type") << false << QByteArray("a\nb\nc");
    QTest::newRow("TYPE I: byte for byte") << true << QByteArray("a\r\nb\nc\r");
}

// pyftpdlib rewrites CR LF to LF in its starting type, as ASCII servers do.
void TestFtpClient::binaryTypeKeepsLineEnds()
{
    QFETCH(bool, binary);
    QFETCH(QByteArray, stored);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("home/www"));
    writeFile(dir.filePath("page.html"), "a\r\nb\nc\r");
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {{"rivo", "s3cret", dir.filePath("home")}}}),
             qPrintable(server.errorString()));
    FtpClient client;
    client.setHostName("127.0.0.1");
    client.setPort(server.port());
    client.setUserName("rivo");
    client.setPassWord("s3cret");
    client.setHostDirName("www");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    client.setBinaryType(binary);
    ClientProbe probe(client);
    QCOMPARE(probe.runUntilFailure(WHOLE_SESSION), Completion(FtpClient::RequestNone, 0));
    QFile file(dir.filePath("home/www/index.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored);
}

// Which fingerprint the client is told to trust: none, the server's, or a different one.
enum class Trust { Nothing, TheCertificate, AnotherCertificate };
Q_DECLARE_METATYPE(Trust)

void TestFtpClient::vsftpdSessions_data()
{
    QTest::addColumn<bool>("serverTls");
    QTest::addColumn<bool>("serverPassive");
    QTest::addColumn<FtpClient::Encryption>("encryption");
    QTest::addColumn<FtpClient::DataConnection>("mode");
    QTest::addColumn<Trust>("trust");
    QTest::addColumn<FtpClient::Request>("failing");
    QTest::addColumn<int>("error"); // -1: any reply code
    QTest::addColumn<QStringList>("trace");

    const auto tls = FtpClient::Encryption::ExplicitTls;
    const auto clear = FtpClient::Encryption::None;
    const auto active = FtpClient::DataConnection::Active;
    const auto passive = FtpClient::DataConnection::Passive;
    const auto automatic = FtpClient::DataConnection::Automatic;
    const auto ok = FtpClient::RequestNone;
    QTest::newRow("passive in the clear")
        << false << true << clear << passive << Trust::Nothing << ok << 0
        << QStringList{"> TYPE I", "> EPSV", "> RNTO index.html"};
    // Expects AUTH TLS, a "! TLS " note from the client, then PBSZ 0 and PROT P, so that the data
    // connection is protected too.
    QTest::newRow("automatic, FTPS, trusted certificate")
        << true << true << tls << automatic << Trust::TheCertificate << ok << 0
        << QStringList{"> AUTH TLS", "! TLS ", "> PBSZ 0", "> PROT P", "> EPSV"};
    QTest::newRow("active, FTPS") << true << true << tls << active << Trust::TheCertificate << ok
                                  << 0 << QStringList{"> PORT 127,0,0,1,"};
    // The server offers no passive mode, so Automatic tries EPSV and PASV, notes the refusal, and
    // falls back to PORT.
    QTest::newRow("automatic falls back to active")
        << true << false << tls << automatic << Trust::TheCertificate << ok << 0
        << QStringList{"> EPSV", "> PASV", "! Passive mode refused", "> PORT 127,0,0,1,"};
    // Passive mode is required and refused, so Put fails with whatever reply code the server
    // gives.
    QTest::newRow("passive refused") << false << false << clear << passive << Trust::Nothing
                                     << FtpClient::RequestPut << -1 << QStringList{"> PASV"};
    // With no trusted fingerprint the open fails on the certificate, before any log-in.
    QTest::newRow("untrusted certificate")
        << true << true << tls << automatic << Trust::Nothing << FtpClient::RequestOpen
        << int(FtpClient::ErrorCertificateUntrusted) << QStringList{"! Certificate refused"};
    QTest::newRow("changed certificate")
        << true << true << tls << automatic << Trust::AnotherCertificate << FtpClient::RequestOpen
        << int(FtpClient::ErrorCertificateChanged) << QStringList{"! Certificate refused"};
    // A client demanding TLS from a server without it fails at AUTH TLS with the server's reply
    // code and does not carry on unencrypted.
    QTest::newRow("server without TLS: no fallback to the clear")
        << false << true << tls << automatic << Trust::Nothing << FtpClient::RequestOpen << -1
        << QStringList{"> AUTH TLS"};
}

// Against Debian's vsftpd with TLS demanded for log-in and data and the
// session reuse demanded for data connections: the page arrives byte for
// byte and nothing else stays in the directory.
void TestFtpClient::vsftpdSessions()
{
    QFETCH(bool, serverTls);
    QFETCH(bool, serverPassive);
    QFETCH(FtpClient::Encryption, encryption);
    QFETCH(FtpClient::DataConnection, mode);
    QFETCH(Trust, trust);
    QFETCH(FtpClient::Request, failing);
    QFETCH(int, error);
    QFETCH(QStringList, trace);

    // A non-empty reason means vsftpd cannot run here, and the test is skipped.
    const QString unavailable = VsftpdProcess::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    VsftpdProcess server;
    QVERIFY2(server.start({.tls = serverTls, .passive = serverPassive}),
             qPrintable(server.errorString()));
    QString fingerprint;
    // The fingerprint is only known, and needed, when the server uses TLS.
    if (serverTls) {
        fingerprint = server.certificateFingerprint();
        QVERIFY(!fingerprint.isEmpty());
    }

    QTemporaryDir dir;
    const QByteArray content = QByteArray("<html>\r\nline\nbare\rcr\0nul\xff", 24).repeated(3000);
    writeFile(dir.filePath("page.html"), content);
    FtpClient client;
    client.setNoAnswerTimeout(5000);
    client.setHostName("127.0.0.1");
    client.setPort(server.port());
    client.setUserName("anonymous");
    client.setPassWord("rivo@example.jp");
    client.setHostDirName("www");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    client.setEncryption(encryption);
    client.setDataConnection(mode);
    client.setBinaryType(true);
    client.setAtomicSwap(true);
    // Given the server's own fingerprint, the certificate is accepted.
    if (trust == Trust::TheCertificate)
        client.setTrustedFingerprint(fingerprint);
    else if (trust == Trust::AnotherCertificate)
        client.setTrustedFingerprint(QString(64, u'0'));
    ClientProbe probe(client);

    const Completion result = probe.runUntilFailure(WHOLE_SESSION);
    // On a mismatch the whole trace is printed to show where the session stopped.
    QVERIFY2(result.first == failing, qPrintable(probe.lines.join('\n')));
    if (error == -1)
        QVERIFY2(FtpClient::isReplyCode(result.second), qPrintable(QString::number(result.second)));
    else
        QCOMPARE(result.second, error);
    for (const QString& line : trace)
        QVERIFY2(probe.sawLineStartingWith(line), qPrintable(probe.lines.join('\n')));
    // On a certificate error the client still exposes the fingerprint it saw and a non-empty
    // problem text.
    if (error == int(FtpClient::ErrorCertificateUntrusted) ||
        error == int(FtpClient::ErrorCertificateChanged)) {
        QCOMPARE(client.peerFingerprint(), fingerprint);
        QVERIFY(!client.peerCertificateProblem().isEmpty());
    }
    if (failing == FtpClient::RequestNone) {
        QFile stored(server.uploadDir() + "/index.html");
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll() == content);
    }
    // QDir::Hidden makes the dot-prefixed temporary name visible, so a leftover one would fail the
    // check. Success leaves only index.html; a failed Put leaves nothing.
    if (failing == FtpClient::RequestNone || failing == FtpClient::RequestPut)
        QCOMPARE(QDir(server.uploadDir()).entryList(QDir::Files | QDir::Hidden),
                 failing == FtpClient::RequestNone ? QStringList{"index.html"} : QStringList{});
    QVERIFY(!probe.completedInsideCall);
}

enum class RenamePeer { Vsftpd, VsftpdWithoutRenames, StandIn };
Q_DECLARE_METATYPE(RenamePeer)

void TestFtpClient::renamePair_data()
{
    QTest::addColumn<RenamePeer>("peer");
    QTest::addColumn<Replies>("replies");      // of the stand-in
    QTest::addColumn<Delays>("delays");        // of the stand-in
    QTest::addColumn<QStringList>("dialogue"); // from RNFR to QUIT, each line's start
    QTest::addColumn<QStringList>("left");     // the files in the directory afterwards

    const QString temp = ".index.html.rivo-upload";
    // Both commands go out before either reply, then 350 and 250 are read in that order.
    const QStringList renamed{"> RNFR " + temp, "> RNTO index.html", "< 350", "< 250"};
    // RNTO's own refusal (503, or vsftpd's 550 for an account without the
    // right) is read, but RNFR's is the one told.
    const auto storedDirectly = [&](const QString& rntoRefusal) {
        return QStringList{"> RNFR " + temp,   "> RNTO index.html",      "< 550",
                           "< " + rntoRefusal, "! Rename refused (550)", "> DELE " + temp};
    };
    const QStringList page{"index.html"};
    QTest::newRow("vsftpd") << RenamePeer::Vsftpd << Replies{} << Delays{} << renamed << page;
    // This account may not delete either, so DELE gets 550 and the temporary file stays beside
    // index.html. The page then goes by PORT and a direct STOR.
    QTest::newRow("vsftpd refusing renames: the page stored directly")
        << RenamePeer::VsftpdWithoutRenames << Replies{} << Delays{}
        << storedDirectly("550") + QStringList{"< 550", "> PORT", "< 200", "> STOR index.html"}
        << QStringList{temp, "index.html"}; // nor may the account delete
    QTest::newRow("both replies at once")
        << RenamePeer::StandIn << Replies{} << Delays{} << renamed << page;
    // Delays make the two replies arrive in separate reads; RNTO is still sent without waiting for
    // RNFR's answer.
    QTest::newRow("RNFR's reply late: RNTO did not wait for it")
        << RenamePeer::StandIn << Replies{} << Delays{{"RNFR", 200}} << renamed << page;
    QTest::newRow("RNTO's reply late, in a read of its own")
        << RenamePeer::StandIn << Replies{} << Delays{{"RNTO", 200}} << renamed << page;
    QTest::newRow("RNFR's reply in pieces")
        << RenamePeer::StandIn << Replies{{"RNFR", {"35", "0 go on\r\n"}}} << Delays{} << renamed
        << page;
    // RNTO's reply is delayed here, so the trace shows whether the client waits for it before DELE
    // and the new data connection. The 250 that follows is DELE's reply.
    QTest::newRow("RNFR refused: its refusal told, not RNTO's")
        << RenamePeer::StandIn << Replies{{"RNFR", {"550 renames not allowed\r\n"}}}
        << Delays{{"RNTO", 100}}
        << storedDirectly("503") + QStringList{"< 250", "> EPSV", "< 229", "> STOR index.html"}
        << page;
}

// RNFR and RNTO go out together, and their replies are read in order, however
// the server sends them: the rename is told as RNFR's outcome, and the
// commands of the data connection never go ahead of a reply.
void TestFtpClient::renamePair()
{
    QFETCH(RenamePeer, peer);
    QFETCH(Replies, replies);
    QFETCH(Delays, delays);
    QFETCH(QStringList, dialogue);
    QFETCH(QStringList, left);

    QTemporaryDir dir;
    const QByteArray content = QByteArray("<html>page</html>\r\n").repeated(200);
    writeFile(dir.filePath("page.html"), content);
    FtpClient client;
    client.setNoAnswerTimeout(5000);
    client.setHostName("127.0.0.1");
    client.setHostDirName("www");
    client.setHostFileName("index.html");
    client.setLocalFileName(dir.filePath("page.html"));
    client.setAtomicSwap(true);
    ClientProbe probe(client);

    VsftpdProcess server;
    ScriptedFtpPeer standIn;
    if (peer == RenamePeer::StandIn) {
        standIn.replies = replies;
        standIn.answerDelayMs = delays;
        client.setPort(standIn.port());
        client.setUserName("u");
        client.setPassWord("p");
        client.setDataConnection(FtpClient::DataConnection::Passive);
    } else {
        const QString unavailable = VsftpdProcess::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        QVERIFY2(server.start({.tls = false, .othersWritable = peer == RenamePeer::Vsftpd}),
                 qPrintable(server.errorString()));
        client.setPort(server.port());
        client.setUserName("anonymous");
        client.setPassWord("rivo@example.jp");
        client.setDataConnection(FtpClient::DataConnection::Active);
    }

    QCOMPARE(probe.runUntilFailure(WHOLE_SESSION), Completion(FtpClient::RequestNone, 0));
    // Only the stretch from RNFR up to QUIT is compared.
    const qsizetype from = probe.lines.indexOf("> RNFR " + QString(".index.html.rivo-upload"));
    const qsizetype to = probe.lines.indexOf("> QUIT");
    QVERIFY2(from >= 0 && to > from, qPrintable(probe.lines.join('\n')));
    const QStringList seen = probe.lines.mid(from, to - from);
    // Each expected entry is a line prefix matched in order; seen may hold more lines after them.
    bool matches = seen.size() >= dialogue.size();
    for (qsizetype i = 0; matches && i < dialogue.size(); ++i)
        matches = seen.at(i).startsWith(dialogue.at(i));
    QVERIFY2(matches, qPrintable(seen.join('\n')));

    if (peer == RenamePeer::StandIn) {
        // RNTO is expected as the only command that arrived ahead of a reply.
        QCOMPARE(standIn.sentAhead, QList<QByteArray>{"RNTO index.html"});
        QStringList names;
        for (const QByteArray& name : standIn.files.keys())
            names << QString::fromLatin1(name);
        QCOMPARE(names, left);
        QVERIFY(standIn.files.value("index.html") == content);
    } else {
        QDir upload(server.uploadDir());
        // The listing includes hidden names, sorted by name, so a leftover temporary file shows.
        QCOMPARE(upload.entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
        QFile stored(upload.filePath("index.html"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll() == content);
    }
}

QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"
