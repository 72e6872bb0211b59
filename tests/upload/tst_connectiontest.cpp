/*
 * Runs ConnectionTest, the step-by-step check of an FTP upload or of a signed DNS update, in
 * several settings: against real vsftpd and BIND processes started once in initTestCase, against
 * silent TCP or UDP sockets, and against the example host text. Recorder turns the test's signals
 * into one line per event, so each case compares step names, failures and the final outcome as
 * strings. Cases that need a server skip when its process reports a reason it cannot run. The FTP
 * cases then check that the published page on the server kept its name, content and modification
 * time.
 */
#include "bindprocess.h"
#include "connectiontest.h"
#include "ftpserverprocess.h"
#include "uilanguage.h"
#include "vsftpdprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

// Lets QTest data columns carry UiLanguage values.
Q_DECLARE_METATYPE(UiLanguage)

namespace {

// Every FTP case puts this page on the server before testing and expects to find it unchanged
// afterwards, byte for byte.
const QByteArray PAGE = "<html>the published page</html>\r\n";

// Everything a test told, one line each: "+Step", "=Step detail" for a step
// that passed, "!Step detail" for one that failed, then "end Outcome summary".
struct Recorder {
    QStringList events;
    QStringList dialogue;

    // The lambdas capture this with no context object, so the Recorder must stay alive for as long
    // as the test can still emit.
    explicit Recorder(ConnectionTest& test)
    {
        QObject::connect(&test, &ConnectionTest::stepStarted,
                         [this](ConnectionTest::Step step) { events << "+" + name(step); });
        QObject::connect(&test, &ConnectionTest::stepEnded,
                         [this](ConnectionTest::Step step, bool passed, const QString& detail) {
                             events << (passed ? "=" : "!") + name(step) + " " + detail;
                         });
        QObject::connect(
            &test, &ConnectionTest::finished,
            [this](ConnectionTest::Outcome outcome, const QString& summary) {
                // The outcome's enum key, such as Passed or Failed, comes before the summary,
                // which is why the cases check the last event with startsWith.
                events << "end " +
                              QString::fromLatin1(
                                  QMetaEnum::fromType<ConnectionTest::Outcome>().valueToKey(
                                      int(outcome))) +
                              " " + summary;
            });
        QObject::connect(&test, &ConnectionTest::display,
                         [this](const QString& line) { dialogue << line; });
    }

    // Turns a step into its enum key, e.g. LogIn; a value with no key gives an empty name.
    static QString name(ConnectionTest::Step step)
    {
        return QString::fromLatin1(
            QMetaEnum::fromType<ConnectionTest::Step>().valueToKey(int(step)));
    }

    // Failure lines are the ones starting with "!", kept in order, so failures().first() is the
    // first step that failed.
    QStringList failures() const { return events.filter(QRegularExpression("^!")); }
    // An empty log gives an empty string here, so startsWith checks on it fail instead of indexing
    // out of range.
    QString last() const { return events.value(events.size() - 1); }
};

// Accepts connections and never says a word.
class SilentServer : public QTcpServer {
public:
    QList<QTcpSocket*> peers;

    SilentServer()
    {
        listen(QHostAddress::LocalHost, 0);
        // Takes every pending connection and holds it unanswered; the sockets are children of the
        // server and go away with it.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = nextPendingConnection())
                peers << peer;
        });
    }

    QString hostField() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
};

QStringList filesIn(const QString& dir)
{
    // Hidden files are listed too, so a leftover dot-file from an upload would also be caught.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which then differs from PAGE.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new review filled in for the server at `hostField`.
ServerReview reviewAt(const QString& hostField, const QString& account, const QString& password,
                      const QString& directory)
{
    // Starts from the example review, so any field a case does not set keeps its example value.
    // The file is always index.html, the page putPublishedPage writes.
    ServerReview review = ServerReview::examples();
    review.editRemote = hostField;
    review.editAccount = account;
    review.editPassword = password;
    review.editDirectory = directory;
    review.editFile = "index.html";
    return review;
}

} // namespace

class ConnectionTestTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void againstRealServer_data();
    void againstRealServer();
    void passwordNeverShown();
    void serverThatNeverAnswers();
    void exampleServerOfEitherLanguage_data();
    void exampleServerOfEitherLanguage();
    void cancelWhileWaiting();
    void nameAgainstRealServer_data();
    void nameAgainstRealServer();
    void nameServerThatNeverAnswers();

private:
    void putPublishedPage(const VsftpdProcess& server);
    void verifyPageUntouched(const VsftpdProcess& server);

    QString m_unavailable;
    VsftpdProcess m_plain;
    VsftpdProcess m_tls;
    QString m_fingerprint;
    QString m_bindUnavailable;
    BindProcess m_bind;
};

void ConnectionTestTest::initTestCase()
{
    // BIND and vsftpd are checked separately, so DNS cases can run where FTP cases cannot, and the
    // reverse. An empty reason means the program is available.
    m_bindUnavailable = m_bind.unavailableReason();
    if (m_bindUnavailable.isEmpty())
        QVERIFY2(m_bind.start(), qPrintable(m_bind.errorString()));
    m_unavailable = VsftpdProcess::unavailableReason();
    if (!m_unavailable.isEmpty())
        return;
    QVERIFY2(m_plain.start({.tls = false}), qPrintable(m_plain.errorString()));
    QVERIFY2(m_tls.start({.tls = true}), qPrintable(m_tls.errorString()));
    // Cases marked trusted put this fingerprint into the review.
    m_fingerprint = m_tls.certificateFingerprint();
    QVERIFY(!m_fingerprint.isEmpty());
}

void ConnectionTestTest::putPublishedPage(const VsftpdProcess& server)
{
    // The upload directory is emptied first, so a test file left by an earlier row does not count
    // against verifyPageUntouched.
    for (const QString& name : filesIn(server.uploadDir()))
        QFile::remove(server.uploadDir() + "/" + name);
    QFile page(server.uploadDir() + "/index.html");
    QVERIFY(page.open(QIODevice::WriteOnly));
    QVERIFY(page.write(PAGE) == PAGE.size() && page.flush());
    // A fixed old modification time lets verifyPageUntouched notice a rewrite even when the bytes
    // are the same.
    QVERIFY(page.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000),
                             QFileDevice::FileModificationTime));
}

void ConnectionTestTest::verifyPageUntouched(const VsftpdProcess& server)
{
    // Exactly one file may remain, so the test file written by the upload step must have been
    // deleted.
    QCOMPARE(filesIn(server.uploadDir()), QStringList{"index.html"});
    QCOMPARE(contentOf(server.uploadDir() + "/index.html"), PAGE);
    QCOMPARE(QFileInfo(server.uploadDir() + "/index.html").lastModified().toSecsSinceEpoch(),
             1'000'000'000);
}

void ConnectionTestTest::againstRealServer_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QStringList>("passed");
    QTest::addColumn<QString>("failure"); // "Step part-of-detail", empty when all pass

    // Without an upload there is no Upload or Delete step. The passed column lists steps in the
    // order they passed.
    const QStringList listed{"Connect", "LogIn", "ChangeDirectory", "Disconnect"};
    const QStringList written{"Connect", "LogIn",  "ChangeDirectory",
                              "Upload",  "Delete", "Disconnect"};
    QTest::newRow("log-in and directory") << false << false << "anonymous"
                                          << "www" << false << listed << "";
    QTest::newRow("test file written and deleted") << false << false << "anonymous"
                                                   << "www" << true << written << "";
    QTest::newRow("TLS with the trusted certificate") << true << true << "anonymous"
                                                      << "www" << true << written << "";
    // The failure column is a prefix that ends where the server's 530 reply begins, since the
    // server chooses the rest of that wording.
    QTest::newRow("refused log-in") << false << false << "taro"
                                    << "www" << true << QStringList{"Connect"}
                                    << "LogIn ログイン名、またはパスワードが違います。"
                                       "（サーバーの応答: 530 ";
    QTest::newRow("missing directory")
        << false << false << "anonymous"
        << "www/gone" << true << QStringList{"Connect", "LogIn"}
        << "ChangeDirectory ディレクトリー「www/gone」に移動できません。（サーバーの応答: 550 ";
    QTest::newRow("no directory given") << false << false << "anonymous"
                                        << "" << false << QStringList{"Connect", "LogIn"}
                                        << "ChangeDirectory ディレクトリーが指定されていません。";
    // Writing to the root directory is expected to be refused with 553, so only the first three
    // steps pass.
    QTest::newRow("directory not writable")
        << false << false << "anonymous"
        << "/" << true << QStringList{"Connect", "LogIn", "ChangeDirectory"}
        << "Upload このディレクトリーにファイルを書き込めません。（サーバーの応答: 553 ";
    // Without the trusted fingerprint even Connect fails, so no step passes.
    QTest::newRow("TLS, certificate not trusted")
        << true << false << "anonymous"
        << "www" << false << QStringList{} << "Connect FTPサーバーの証明書を確認できません";
}

void ConnectionTestTest::againstRealServer()
{
    if (!m_unavailable.isEmpty())
        QSKIP(qPrintable(m_unavailable));
    QFETCH(bool, tls);
    QFETCH(bool, trusted);
    QFETCH(QString, account);
    QFETCH(QString, directory);
    QFETCH(bool, upload);
    QFETCH(QStringList, passed);
    QFETCH(QString, failure);

    // Both servers are shared by all rows; putPublishedPage resets the upload directory for each
    // row.
    VsftpdProcess& server = tls ? m_tls : m_plain;
    putPublishedPage(server);
    ServerReview review = reviewAt(server.hostField(), "anonymous", "secret", "www");
    review.editAccount = account;
    review.editDirectory = directory;
    review.dropEncryption = tls ? 1 : 0;
    if (trusted)
        review.trustedCertificate = m_fingerprint;

    ConnectionTest test;
    // A 10 s no-answer limit, well inside the 30 s wait below, makes a stuck server end in a
    // failed step rather than a timeout of the whole case.
    test.client().setNoAnswerTimeout(10000);
    Recorder recorder(test);
    test.start(review, upload);
    QVERIFY(test.running());
    // Every signal must arrive later from the event loop, so receivers connected after start still
    // see the first step.
    QVERIFY2(recorder.events.isEmpty(), "nothing is told from inside start()");
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 30000);

    QStringList passedSteps;
    // Keeps the step name after "=": "=LogIn 230 ..." gives LogIn.
    for (const QString& event : std::as_const(recorder.events)) {
        if (event.startsWith('='))
            passedSteps << event.mid(1).section(' ', 0, 0);
    }
    QCOMPARE(passedSteps, passed);
    if (failure.isEmpty()) {
        QVERIFY2(recorder.failures().isEmpty(), qPrintable(recorder.events.join('\n')));
        QVERIFY(recorder.last().startsWith("end Passed"));
    } else {
        QCOMPARE(recorder.failures().size(), 1);
        QVERIFY2(recorder.failures().first().startsWith("!" + failure),
                 qPrintable(recorder.failures().first()));
        QVERIFY(recorder.last().startsWith("end Failed"));
    }
    // A passing upload must have used a test file name with the fixed prefix, not the page's own
    // name.
    if (upload && failure.isEmpty())
        QVERIFY(test.testFileName().startsWith("rivo-test-"));
    verifyPageUntouched(server);
}

// The password goes to the server and nowhere else.
void ConnectionTestTest::passwordNeverShown()
{
    QTemporaryDir home;
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {{"taro", "right-one", home.path()}}}),
             qPrintable(server.errorString()));
    // A password the server must refuse. Afterwards neither the events nor the dialogue may
    // contain it; only the masked PASS line may appear.
    const ServerReview review = reviewAt(server.hostField(), "taro", "wrong-0ne", "/");

    ConnectionTest test;
    Recorder recorder(test);
    test.start(review, false);
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 20000);

    QVERIFY(
        recorder.failures().value(0).startsWith("!LogIn ログイン名、またはパスワードが違います。"));
    QVERIFY(recorder.dialogue.contains("> PASS ******"));
    const QString everything = recorder.events.join('\n') + recorder.dialogue.join('\n');
    QVERIFY(!everything.contains("wrong-0ne"));
}

void ConnectionTestTest::serverThatNeverAnswers()
{
    SilentServer silent;
    const ServerReview review = reviewAt(silent.hostField(), "taro", "pw", "www");

    ConnectionTest test;
    // 300 ms without an answer fails Connect; the expected events show it is the only step
    // started.
    test.client().setNoAnswerTimeout(300);
    Recorder recorder(test);
    test.start(review, true);
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 10000);
    QCOMPARE(recorder.events,
             (QStringList{"+Connect", "!Connect FTPサーバーが応答しません。",
                          "end Failed 接続テストは失敗しました: FTPサーバーが応答しません。"}));
}

// The example server of either language is refused before any lookup,
// whatever language the program speaks.
void ConnectionTestTest::exampleServerOfEitherLanguage_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("failure");
    const QString japanese = "接続テストは失敗しました: FTPサーバーが例のままです。";
    const QString english = "The connection test failed: The FTP server is still the example.";
    QTest::newRow("Japanese example, Japanese texts")
        << UiLanguage::Japanese << "FTPサーバーのアドレス" << japanese;
    // The padded texts expect the example to be recognised despite leading or trailing whitespace.
    QTest::newRow("English example, Japanese texts")
        << UiLanguage::Japanese << " FTP server address\n"
        << japanese;
    QTest::newRow("Japanese example, English texts")
        << UiLanguage::English << "FTPサーバーのアドレス " << english;
    QTest::newRow("English example, English texts")
        << UiLanguage::English << "FTP server address" << english;
}

void ConnectionTestTest::exampleServerOfEitherLanguage()
{
    QFETCH(UiLanguage, language);
    QFETCH(QString, server);
    QFETCH(QString, failure);
    UiTranslations translations;
    QVERIFY(translations.install(language));
    const ServerReview review = reviewAt(server, "taro", "pw", "www");

    ConnectionTest test;
    Recorder recorder(test);
    test.start(review, true);
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 5000);
    QCOMPARE(recorder.failures().size(), 1);
    QVERIFY2(recorder.last().startsWith("end Failed " + failure), qPrintable(recorder.last()));
    // An empty dialogue shows nothing was sent to any server for the example host.
    QVERIFY(recorder.dialogue.isEmpty());
}

// 中止 ends the test at once, while the server still says nothing; nothing
// is told after it.
void ConnectionTestTest::cancelWhileWaiting()
{
    SilentServer silent;
    const ServerReview review = reviewAt(silent.hostField(), "taro", "pw", "www");

    ConnectionTest test;
    test.client().setNoAnswerTimeout(300);
    Recorder recorder(test);
    test.start(review, false);
    // Waits until the silent server holds the connection, so the cancel happens while Connect is
    // waiting for a greeting.
    QTRY_VERIFY(!silent.peers.isEmpty());
    test.cancel();
    // cancel takes effect at once: running is already false and the Cancelled outcome is already
    // recorded, without any return to the event loop.
    QVERIFY(!test.running());
    const QStringList told{"+Connect", "!Connect 中止しました。",
                           "end Cancelled 接続テストを中止しました。"};
    QCOMPARE(recorder.events, told);
    // 600 ms is twice the 300 ms no-answer limit, so a timer left running would have added a
    // failure by now.
    QTest::qWait(600); // beyond the time the server had to answer
    QCOMPARE(recorder.events, told);
    // The cancelled connection must also be closed, as seen from the server's side.
    QTRY_COMPARE(silent.peers.first()->state(), QAbstractSocket::UnconnectedState);
}

// A review that publishes www.home.test by a DNS update at `server`.
static ServerReview nameReview(const QString& server, const QString& secret)
{
    // Starts from the defaults; callers may replace the zone and the key name afterwards.
    ServerReview review = ServerReview::defaults();
    review.dropPublishMethod = 1;
    review.editDnsServer = server;
    review.editDnsName = QStringLiteral("www.home.test");
    review.editDnsKeyName = QStringLiteral("rivo-key");
    review.editDnsSecret = secret;
    return review;
}

void ConnectionTestTest::nameAgainstRealServer_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<bool>("rightSecret");
    QTest::addColumn<QStringList>("passed");
    QTest::addColumn<QString>("failure"); // "Step part-of-detail", empty when all pass

    // With no zone given, FindZone runs an SOA lookup; when a zone is given that step is skipped,
    // as the second row's passed list shows.
    const QStringList found{"FindDnsServer", "FindZone", "SignedCheck"};
    QTest::newRow("zone found by SOA") << ""
                                       << "rivo-key" << true << found << "";
    QTest::newRow("zone given, with a trailing dot")
        << "home.test."
        << "rivo-key" << true << QStringList{"FindDnsServer", "SignedCheck"} << "";
    // With the wrong secret, the failure shows up at FindZone, where the first signed query is
    // made.
    QTest::newRow("wrong secret") << ""
                                  << "rivo-key" << false << QStringList{"FindDnsServer"}
                                  << "FindZone DNSサーバーは署名を認めません（BADSIG）。";
    QTest::newRow("key the server does not know")
        << "home.test"
        << "nobody-key" << true << QStringList{"FindDnsServer"}
        << "SignedCheck DNSサーバーは TSIG 鍵 nobody-key を知りません（BADKEY）。";
    QTest::newRow("zone the key may not update")
        << "locked.test"
        << "rivo-key" << true << QStringList{"FindDnsServer"}
        << "SignedCheck DNSサーバーがゾーン locked.test の更新を断りました（REFUSED）。";
}

// The test of a name asks a real BIND and changes no record: the one the
// name has stays, and a name that has none gets none.
void ConnectionTestTest::nameAgainstRealServer()
{
    if (!m_bindUnavailable.isEmpty())
        QSKIP(qPrintable(m_bindUnavailable));
    QFETCH(QString, zone);
    QFETCH(QString, keyName);
    QFETCH(bool, rightSecret);
    QFETCH(QStringList, passed);
    QFETCH(QString, failure);

    // The name's A records are captured first; the case must leave them as they were and add no
    // AAAA record.
    const QStringList before = m_bind.dig("www.home.test", "A");
    ServerReview review =
        nameReview(m_bind.hostField(), rightSecret ? m_bind.keySecret() : QStringLiteral("AAAA"));
    review.editDnsZone = zone;
    review.editDnsKeyName = keyName;

    ConnectionTest test;
    Recorder recorder(test);
    test.start(review, true);
    QVERIFY2(recorder.events.isEmpty(), "nothing is told from inside start()");
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 30000);

    QStringList passedSteps;
    for (const QString& event : std::as_const(recorder.events)) {
        if (event.startsWith('='))
            passedSteps << event.mid(1).section(' ', 0, 0);
    }
    QCOMPARE(passedSteps, passed);
    if (failure.isEmpty()) {
        QVERIFY2(recorder.failures().isEmpty(), qPrintable(recorder.events.join('\n')));
        QVERIFY(recorder.last().startsWith("end Passed"));
        // A passing run shows in the dialogue that the signature of the server's reply was
        // checked.
        QVERIFY(recorder.dialogue.contains("< NOERROR（署名を確認しました）"));
    } else {
        QCOMPARE(recorder.failures().size(), 1);
        QVERIFY2(recorder.failures().first().startsWith("!" + failure),
                 qPrintable(recorder.failures().first()));
        QVERIFY(recorder.last().startsWith("end Failed"));
    }
    QCOMPARE(m_bind.dig("www.home.test", "A"), before);
    // The AAAA set must still be empty, so the check wrote no record of either kind.
    QCOMPARE(m_bind.dig("www.home.test", "AAAA"), QStringList());
}

// Silence is bounded: the step fails with the exchange's own reason.
void ConnectionTestTest::nameServerThatNeverAnswers()
{
    // The port is bound but nothing ever reads or replies, so queries go unanswered instead of
    // being refused.
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    ConnectionTest test;
    // A 500 ms deadline on the exchange keeps the failure well inside the 10 s wait below.
    test.exchange().setDeadline(500);
    Recorder recorder(test);
    test.start(nameReview(QStringLiteral("127.0.0.1:%1").arg(silent.localPort()),
                          QStringLiteral("c2VjcmV0")),
               false);
    QTRY_VERIFY_WITH_TIMEOUT(!test.running(), 10000);
    QCOMPARE(recorder.failures().size(), 1);
    // No zone is given, so the first query is FindZone's, and that step is where the silence ends
    // the test.
    QVERIFY2(recorder.failures().first().startsWith("!FindZone "),
             qPrintable(recorder.failures().first()));
    QVERIFY(recorder.last().startsWith("end Failed"));
}

QTEST_GUILESS_MAIN(ConnectionTestTest)
#include "tst_connectiontest.moc"
