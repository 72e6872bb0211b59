// The dynamic DNS service method against a stand-in service over HTTPS on
// 127.0.0.1, its certificate signed by an authority that the system's store
// trusts as Debian lays it out: what each answer of the update protocol does,
// and what the method keeps from it across restarts.
#include "recordingsend.h"
#include "scriptpeer.h"
#include "serverreview.h"
#include "serviceanswer.h"
#include "serviceupdatemethod.h"
#include "systemtruststore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString ACCOUNT = QStringLiteral("rivo");
// The password holds a colon, a space and a non-ASCII letter, to check how Basic authentication
// encodes it.
const QString PASSWORD = QStringLiteral("pa:ss wörd");
// Two hosts, comma-joined, as the service receives them in hostname=.
const QString HOSTS = QStringLiteral("home.example.org,www.example.org");

enum class Then {
    Published, // the address is published
    Fatal,     // refused for good: told at once, nothing more is sent
    Waits,     // nothing is sent for a while, then the retries go on
    Failure,   // a failure the retry schedule tries again
};

} // namespace

// Lets Then be a column in QTest's data table.
Q_DECLARE_METATYPE(Then)

class TestServiceUpdate : public QObject {
    Q_OBJECT

public:
    // Takes the mount namespace result from main; an empty string means it worked.
    explicit TestServiceUpdate(QString mountNamespaceProblem)
        : m_mountNamespaceProblem(std::move(mountNamespaceProblem))
    {
    }

private slots:
    void initTestCase();
    void init();
    void answers_data();
    void answers();
    void fatalAnswerLastsUntilTheSettingsChange();
    void waitEndsAfterItsTime();
    void newAddressIsSent();
    void settingsRefusedBeforeSending_data();
    void settingsRefusedBeforeSending();
    void endMessageLeavesTheName();
    void certificateNobodyTrusts();
    void serviceThatNeverAnswers();
    void memoryThroughASymbolicLink();
    void memoryTooLargeToBeOurs();

private:
    bool startService(ScriptPeer& service, const QStringList& arguments);
    ServerReview reviewFor(const ScriptPeer& service) const;
    // One publish by a method made for it, as after a restart: only the
    // memory file is kept between publishes.
    RecordingSend::Outcome publish(ServerReview& review, const QString& address,
                                   QStringList* trace = nullptr, bool ending = false,
                                   std::chrono::seconds waitAfterTrouble = 30min);

    QString m_mountNamespaceProblem;
    // Installed once in initTestCase; it supplies the certificate and key that startService hands
    // to the service.
    SystemTrustStore m_store;
    // Holds each test's memory file and the key and certificate that certificateNobodyTrusts
    // makes.
    QTemporaryDir m_directory;
    QString m_memory; // the memory file of the current test
};

// A namespace problem skips the whole case before the store is touched, and a failed install fails
// it.
void TestServiceUpdate::initTestCase()
{
    if (!m_mountNamespaceProblem.isEmpty())
        QSKIP(qPrintable(m_mountNamespaceProblem));
    QVERIFY2(m_store.install(), qPrintable(m_store.errorString()));
    QVERIFY(m_directory.isValid());
}

// Each function and row gets its own memory file, e.g. answers-good.json for the good row of
// answers. Any old file is removed, so every row starts with nothing remembered.
void TestServiceUpdate::init()
{
    m_memory = m_directory.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                                    QString::fromLatin1(QTest::currentDataTag()).toHtmlEscaped() +
                                    QStringLiteral(".json"));
    QFile::remove(m_memory);
}

// Every service started here gets the store's certificate and key, followed by the caller's
// arguments. On failure the error text goes to the log and false is returned for the caller's
// QVERIFY.
bool TestServiceUpdate::startService(ScriptPeer& service, const QStringList& arguments)
{
    if (!service.start(QStringLiteral("ddnsservice.py"),
                       QStringList{QStringLiteral("--certificate"), m_store.serverCertificateFile(),
                                   QStringLiteral("--key"), m_store.serverKeyFile()} +
                           arguments)) {
        qWarning("%s", qPrintable(service.errorString()));
        return false;
    }
    return true;
}

// Points the URL at the service's first port, and sets method choice 2 with the fixed account,
// password and hosts.
ServerReview TestServiceUpdate::reviewFor(const ScriptPeer& service) const
{
    ServerReview review = ServerReview::defaults();
    review.dropPublishMethod = 2;
    review.editServiceUrl =
        QStringLiteral("https://127.0.0.1:%1/nic/update").arg(service.ports().value(0));
    review.editServiceAccount = ACCOUNT;
    review.editServicePassword = PASSWORD;
    review.editServiceHosts = HOSTS;
    return review;
}

RecordingSend::Outcome TestServiceUpdate::publish(ServerReview& review, const QString& address,
                                                  QStringList* trace, bool ending,
                                                  std::chrono::seconds waitAfterTrouble)
{
    RecordingSend send;
    // A new method is built on every call, as after a restart, so only the file at m_memory
    // carries from one publish to the next. The wait after trouble defaults to 30 minutes;
    // waitEndsAfterItsTime shortens it to 1 s.
    ServiceUpdateMethod method(send, {ServiceMemory(m_memory), 3s, waitAfterTrouble});
    method.publish(PublishJob{0, QStringLiteral("サービス"), address, &review, nullptr, ending});
    // Ten seconds are allowed for the outcome; on timeout, the fixed "no outcome" result fails the
    // caller's checks.
    if (!QTest::qWaitFor([&] { return send.outcome.has_value(); }, 10000))
        return {false, QStringLiteral("no outcome"), false, false};
    if (trace)
        *trace = send.trace;
    return *send.outcome;
}

// Each row gives the body lines the service answers with, its HTTP status, how the publish should
// end, and text the state must contain; an empty state text checks nothing.
void TestServiceUpdate::answers_data()
{
    QTest::addColumn<QStringList>("answer"); // the body, its lines
    QTest::addColumn<int>("status");
    QTest::addColumn<Then>("then");
    QTest::addColumn<QString>("state"); // a part of the review's state

    // One answer line per host: two hosts, two lines.
    QTest::newRow("good") << QStringList{"good 192.0.2.1", "good 192.0.2.1"} << 200
                          << Then::Published << HOSTS + " → 192.0.2.1";
    QTest::newRow("nochg") << QStringList{"nochg 192.0.2.1", "nochg 192.0.2.1"} << 200
                           << Then::Published << HOSTS + " → 192.0.2.1";
    QTest::newRow("one good, one nochg, with CR LF")
        << QStringList{"good 192.0.2.1\r", "nochg 192.0.2.1\r"} << 200 << Then::Published << "";
    // Each of these codes on its own refuses for good, and the state must name it.
    for (const char* code :
         {"badauth", "!donator", "notfqdn", "nohost", "numhost", "abuse", "badagent"})
        QTest::newRow(code) << QStringList{QString::fromLatin1(code)} << 200 << Then::Fatal
                            << QString::fromLatin1(code);
    // One bad host line is enough to refuse the whole update.
    QTest::newRow("one host good, the other nohost")
        << QStringList{"good 192.0.2.1", "nohost"} << 200 << Then::Fatal << "nohost";
    QTest::newRow("badauth with HTTP 401")
        << QStringList{"badauth"} << 401 << Then::Fatal << "badauth";
    // A 401 with an empty body is read as badauth.
    QTest::newRow("HTTP 401 and nothing else")
        << QStringList{""} << 401 << Then::Fatal << "badauth";
    QTest::newRow("dnserr") << QStringList{"dnserr"} << 200 << Then::Waits << "dnserr";
    QTest::newRow("911") << QStringList{"911"} << 200 << Then::Waits << "911";
    // A 911 for one of the two hosts makes the whole update wait.
    QTest::newRow("911 for one host of two")
        << QStringList{"good 192.0.2.1", "911"} << 200 << Then::Waits << "911";
    QTest::newRow("a text of the service's own") << QStringList{"maintenance until 14:00"} << 200
                                                 << Then::Failure << "maintenance until 14:00";
    // HTTP 500 outweighs a good body, and the state quotes the body.
    QTest::newRow("good, but HTTP 500")
        << QStringList{"good 192.0.2.1"} << 500 << Then::Failure << "good 192.0.2.1";
    QTest::newRow("nothing") << QStringList{""} << 200 << Then::Failure << "HTTP 200";
    // A 1000-character line must be cut short, yet at least 100 of its characters must be shown;
    // together with the under-400 check in answers, this keeps the state bounded.
    QTest::newRow("a long line, bounded")
        << QStringList{QString(1000, u'x')} << 200 << Then::Failure << QString(100, u'x');
    // The escape byte must appear as the text \x1B, not as the raw character.
    QTest::newRow("control characters shown, not passed on")
        << QStringList{"odd\x1b[2Jtext"} << 200 << Then::Failure << "odd\\x1B[2Jtext";
    // A 5000-character body is rejected for its size (大きすぎます, "too large") instead of being
    // quoted.
    QTest::newRow("an answer too large")
        << QStringList{QString(5000, u'y')} << 200 << Then::Failure << "大きすぎます";
}

// What each answer does, and what the method does at its next publish (in a
// new method, as after a restart) with the same settings.
void TestServiceUpdate::answers()
{
    QFETCH(QStringList, answer);
    QFETCH(int, status);
    QFETCH(Then, then);
    QFETCH(QString, state);
    ScriptPeer service;
    // The body lines are joined with newlines into a single --answer argument.
    QVERIFY(startService(service,
                         {"--answer", answer.join(u'\n'), "--status", QString::number(status)}));
    ServerReview review = reviewFor(service);

    QStringList trace;
    const auto outcome = publish(review, QStringLiteral("192.0.2.1"), &trace);
    const QString shown = outcome.state + u'\n' + trace.join(u'\n');
    // All three flags follow from then: only Published publishes, and only Fatal is not retryable
    // and shows a box.
    QCOMPARE(outcome.published, then == Then::Published);
    QVERIFY2(outcome.state.contains(state), qPrintable(shown));
    QCOMPARE(outcome.retryable, then != Then::Fatal);
    QCOMPARE(outcome.showBox, then == Then::Fatal);
    // Whatever the body, the state must stay under 400 characters.
    QVERIFY(outcome.state.size() < 400);

    // Exactly one request reached the service during the first publish.
    const QStringList requests = service.requests(200);
    QCOMPARE(requests.size(), 1);
    const QString request = requests.first();
    // The request line as the service logged it must start with the path, the comma-joined hosts
    // and myip.
    QVERIFY2(request.startsWith(QStringLiteral("GET /nic/update?hostname=home.example.org,"
                                               "www.example.org&myip=192.0.2.1 ")),
             qPrintable(request));
    // The Basic credentials are the base64 of the UTF-8 bytes of account:password, with the
    // password's own colon kept.
    QVERIFY2(
        request.contains(" auth=Basic " + (ACCOUNT + u':' + PASSWORD).toUtf8().toBase64() + ' '),
        qPrintable(request));
    // The agent must be a name followed by a major.minor version.
    QVERIFY2(request.contains(QRegularExpression(QStringLiteral(" agent=RIVO/\\d+\\.\\d+"))),
             qPrintable(request));
    // No trace line may hold the password in clear.
    QVERIFY(!trace.join(u'\n').contains(PASSWORD));

    // The next publish: the same address is not sent again once confirmed,
    // nothing is sent after a fatal answer or while the service asks to wait.
    const auto next = publish(review, QStringLiteral("192.0.2.1"), &trace);
    // A Published row counts as published again without a new request. After a Failure the same
    // address is sent once more, which makes two requests in all.
    QCOMPARE(next.published, then == Then::Published);
    QCOMPARE(service.requests(300).size(), then == Then::Failure ? 2 : 1);
    if (then == Then::Fatal)
        QVERIFY2(next.state.contains(state), qPrintable(next.state));
    // Fatal and Waits both report that no update is sent (更新を送りません); only Waits may be retried.
    if (then == Then::Fatal || then == Then::Waits) {
        QCOMPARE(next.retryable, then == Then::Waits);
        QVERIFY2(next.state.contains(QStringLiteral("更新を送りません")), qPrintable(next.state));
    }
}

// Any change of the settings, the password too, lets the next update go.
void TestServiceUpdate::fatalAnswerLastsUntilTheSettingsChange()
{
    ScriptPeer service;
    QVERIFY(startService(service, {"--answer", "badauth", "--answer", "good 192.0.2.3"}));
    ServerReview review = reviewFor(service);
    QVERIFY(!publish(review, QStringLiteral("192.0.2.2")).published);
    // The address has changed, yet the badauth kept in memory still stops the send, so there is
    // one request so far.
    QVERIFY(!publish(review, QStringLiteral("192.0.2.3")).published);
    QCOMPARE(service.requests(300).size(), 1);
    // Changing only the password is enough to let the next publish go out.
    review.editServicePassword = QStringLiteral("mended");
    QVERIFY(publish(review, QStringLiteral("192.0.2.3")).published);
    QCOMPARE(service.requests(1000).size(), 2);
}

void TestServiceUpdate::waitEndsAfterItsTime()
{
    ScriptPeer service;
    // The service answers 911 first and good after that.
    QVERIFY(startService(service, {"--answer", "911", "--answer", "good 192.0.2.4"}));
    ServerReview review = reviewFor(service);
    // The wait after trouble is 1 s, and the second publish falls inside it, so nothing is sent.
    QVERIFY(!publish(review, QStringLiteral("192.0.2.4"), nullptr, false, 1s).published);
    QVERIFY(!publish(review, QStringLiteral("192.0.2.4"), nullptr, false, 1s).published);
    QCOMPARE(service.requests(300).size(), 1);
    // 1100 ms outlasts the 1 s wait, so the third publish is sent and succeeds.
    QTest::qWait(1100);
    QVERIFY(publish(review, QStringLiteral("192.0.2.4"), nullptr, false, 1s).published);
    QCOMPARE(service.requests(1000).size(), 2);
}

// A confirmed address holds for that address and those names only.
void TestServiceUpdate::newAddressIsSent()
{
    ScriptPeer service;
    // A bare good, with no address, answers every request.
    QVERIFY(startService(service, {"--answer", "good"}));
    ServerReview review = reviewFor(service);
    QVERIFY(publish(review, QStringLiteral("192.0.2.5")).published);
    // A new address is sent even though the previous one was confirmed.
    QVERIFY(publish(review, QStringLiteral("192.0.2.6")).published);
    review.editServiceHosts = QStringLiteral("home.example.org");
    // Same address but fewer hosts: it is still sent, because the memory holds only for the names
    // it was confirmed with.
    QVERIFY(publish(review, QStringLiteral("192.0.2.6")).published);
    QVERIFY(publish(review, QStringLiteral("2001:db8::6")).published);
    const QStringList requests = service.requests(1000);
    // Four publishes made four requests, so none was skipped.
    QCOMPARE(requests.size(), 4);
    QVERIFY2(requests.last().startsWith(
                 QStringLiteral("GET /nic/update?hostname=home.example.org&myip=2001:db8::6 ")),
             qPrintable(requests.last()));
}

// Each row empties or spoils one setting, or the address, and names text the refusal must contain.
void TestServiceUpdate::settingsRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");

    QTest::newRow("update address in clear") << "url"
                                             << "http://127.0.0.1/nic/update"
                                             << "暗号化されずに";
    QTest::newRow("no update address") << "url"
                                       << ""
                                       << "https://";
    QTest::newRow("no account") << "account"
                                << ""
                                << "アカウント";
    QTest::newRow("no password") << "password"
                                 << ""
                                 << "パスワード";
    // Only a comma and spaces: no host is left once they are split apart.
    QTest::newRow("no host") << "hosts"
                             << " , "
                             << "ホスト名";
    QTest::newRow("host name with a space") << "hosts"
                                            << "home example.org"
                                            << "DNS の名前";
    QTest::newRow("no address") << "address"
                                << ""
                                << "公開できません";
}

void TestServiceUpdate::settingsRefusedBeforeSending()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    ScriptPeer service;
    // The service runs so that any request that did go out would be logged.
    QVERIFY(startService(service, {}));
    ServerReview review = reviewFor(service);
    QString address = QStringLiteral("192.0.2.7");
    if (field == "url")
        review.editServiceUrl = value;
    else if (field == "account")
        review.editServiceAccount = value;
    else if (field == "password")
        review.editServicePassword = value;
    else if (field == "hosts")
        review.editServiceHosts = value;
    else
        address = value;

    const auto outcome = publish(review, address);
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(reason), qPrintable(outcome.state));
    QVERIFY(!outcome.retryable);
    // No request may reach the service.
    QCOMPARE(service.requests(300), QStringList());
}

// The protocol has no deletion: the end message leaves the name, whatever
// the review asks, and says so.
void TestServiceUpdate::endMessageLeavesTheName()
{
    ScriptPeer service;
    QVERIFY(startService(service, {}));
    ServerReview review = reviewFor(service);
    // Deletion is asked for, yet the method must still report success and send nothing.
    review.dropEndRecord = 1;
    QStringList trace;
    const auto outcome = publish(review, QStringLiteral("192.0.2.8"), &trace, true);
    QVERIFY(outcome.published);
    QCOMPARE(trace.filter(QStringLiteral("そのまま残します")).size(), 1);
    QCOMPARE(service.requests(300), QStringList());
}

// A certificate of no authority the system trusts: the password is not sent,
// and the user is told.
void TestServiceUpdate::certificateNobodyTrusts()
{
    const QString key = m_directory.filePath(QStringLiteral("own.key"));
    const QString certificate = m_directory.filePath(QStringLiteral("own.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                   "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                   "-keyout", key, "-out", certificate});
    QVERIFY(openssl.waitForFinished(20000) && openssl.exitCode() == 0);
    ScriptPeer service;
    // Started directly and not through startService, which would replace this certificate with the
    // store's.
    QVERIFY(service.start(QStringLiteral("ddnsservice.py"),
                          {"--certificate", certificate, "--key", key}));
    ServerReview review = reviewFor(service);
    const auto outcome = publish(review, QStringLiteral("192.0.2.9"));
    QVERIFY(!outcome.published);
    QVERIFY2(outcome.state.contains(QStringLiteral("証明書")), qPrintable(outcome.state));
    QVERIFY(outcome.showBox);
    // Nothing reached the service, so the password was never sent.
    QCOMPARE(service.requests(300), QStringList());
}

void TestServiceUpdate::serviceThatNeverAnswers()
{
    ScriptPeer service;
    // With --hang the service accepts the request but does not answer.
    QVERIFY(startService(service, {"--hang"}));
    ServerReview review = reviewFor(service);
    QElapsedTimer timer;
    timer.start();
    const auto outcome = publish(review, QStringLiteral("192.0.2.10"));
    QVERIFY(!outcome.published);
    QVERIFY(outcome.retryable);
    QVERIFY2(outcome.state.contains(QStringLiteral("答えませんでした")), qPrintable(outcome.state));
    // The failure must come within 8 s, while publish itself would wait up to 10 s.
    QVERIFY(timer.elapsed() < 8000);
}

// A link in the memory file's place is not followed: the answer still
// counts, and the trace says that it cannot be kept.
void TestServiceUpdate::memoryThroughASymbolicLink()
{
    // A file that the memory path will point to, holding "theirs".
    const QString elsewhere = m_directory.filePath(QStringLiteral("someone else's"));
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("theirs");
    target.close();
    // The memory path becomes a symbolic link to that file; init has already removed any earlier
    // file there.
    QVERIFY(QFile::link(elsewhere, m_memory));
    ScriptPeer service;
    QVERIFY(startService(service, {}));
    ServerReview review = reviewFor(service);
    QStringList trace;
    QVERIFY(publish(review, QStringLiteral("192.0.2.11"), &trace).published);
    // The failure to keep the memory (覚えておけません, "cannot keep it") is reported exactly once.
    QCOMPARE(trace.filter(QStringLiteral("覚えておけません")).size(), 1);
    QVERIFY(target.open(QIODevice::ReadOnly));
    // The linked file must be left untouched.
    QCOMPARE(target.readAll(), QByteArray("theirs"));
}

// A memory file far larger than any the program writes is not read: the
// update goes out, and the file is written anew.
void TestServiceUpdate::memoryTooLargeToBeOurs()
{
    QFile memory(m_memory);
    QVERIFY(memory.open(QIODevice::WriteOnly));
    // 2 MiB (2097152 bytes) of '{', larger than any memory file this program writes.
    memory.write(QByteArray(2 * 1024 * 1024, '{'));
    memory.close();
    ScriptPeer service;
    QVERIFY(startService(service, {}));
    ServerReview review = reviewFor(service);
    QVERIFY(publish(review, QStringLiteral("192.0.2.12")).published);
    QVERIFY(publish(review, QStringLiteral("192.0.2.12")).published);
    // One request for two publishes: the first publish rewrote the memory, and the second read it
    // and sent nothing.
    QCOMPARE(service.requests(300).size(), 1);
    // The rewritten file is small again, under 4096 bytes.
    QVERIFY(QFileInfo(m_memory).size() < 4096);
}

int main(int argc, char** argv)
{
    // Before the first thread: the whole process must move.
    const QString mountNamespaceProblem = SystemTrustStore::enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    // The namespace result goes to the test, which then skips every test on a problem instead of
    // failing.
    TestServiceUpdate test(mountNamespaceProblem);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serviceupdate.moc"
