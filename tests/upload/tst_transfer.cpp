/*
 * Runs Transfer, the send of every review in the list, against local FTP servers, a scripted FTP
 * peer, vsftpd and BIND, and checks what lands on each server along with the ordered log that the
 * recording window, tray, box, trace and dial-up seams write. SendRig wires one Transfer to
 * program values, live settings, a clock that can be made to throw, a tray that can fail and a
 * real PageBuilder writing into a temporary directory. addReview fills the settings names and the
 * review table in step, expectedPage builds the page the server should end up holding, and send
 * does what the connection check does before a send, then waits for the end. Each test adds
 * reviews, bends one review or server, sends, and compares stored pages, the results of reviewDone
 * and the order of log events.
 */
#include "bindprocess.h"
#include "dialupaddresssource.h"
#include "ftpserverprocess.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "recordingseams.h"
#include "rivoerror.h"
#include "scriptedftppeer.h"
#include "tracetext.h"
#include "transfer.h"
#include "uilanguage.h"
#include "vsftpdprocess.h"

#include <QDateTime>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <new>
#include <stdexcept>

// Registered so that MessageKind can be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(MessageKind)

namespace {

// The address every page is built for; the tray texts the tests expect show it as the literal
// 10.1.2.3.
const QString IP = QStringLiteral("10.1.2.3");
// Every account on every test server uses this password, so a log free of this string shows that
// no password was shown anywhere.
const QString PASSWORD = QStringLiteral("h1dden-w0rd");
// The state each review reaches when its part of the send is over; tests count it to tell how many
// reviews finished normally.
const QString ENDED = QStringLiteral("転送は終了しました。");

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    // Where /proc is not there the reading is 0, so a start and a peak that are both 0 keep any
    // memory bound met.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages, taken here as 4096 bytes each: a
    // field of 567 gives 2322432. A missing field reads as an empty value, and so as 0.
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which the tests read as "nothing was
    // stored".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A clock whose reading can fail the way a library fault or a failed
// allocation would: with something other than the program's own error.
class FaultyClock : public FakeClock {
public:
    // Left empty, the clock reads as a plain FakeClock; when set, it runs before every reading,
    // and the tests set it to something that throws.
    std::function<void()> fault;
    QDateTime now() const override
    {
        // The fault runs before the time is read, so a throwing fault means no reading is ever
        // returned.
        if (fault)
            fault();
        return FakeClock::now();
    }
};

class FaultyTray : public RecordingTray {
public:
    using RecordingTray::RecordingTray;
    // Only updates that show the send as active fail; the idle update at the end still goes
    // through, which is how the test of an error leaving the send sees the final tray line.
    bool failsWhenActive = false;
    void UpdateTrayIcon(int operation, const QString& tip, bool active) override
    {
        if (active && failsWhenActive)
            throw std::runtime_error("tray");
        RecordingTray::UpdateTrayIcon(operation, tip, active);
    }
};

// Everything a send needs, with the window, tray, boxes and dial-up layer
// recorded, and the real page builder writing into a temporary directory.
// The dial-up link, or one of the links that are not ours to hang up.
class LinkSource : public DialUpAddressSource {
public:
    using DialUpAddressSource::DialUpAddressSource;
    // True by default, so every send in the rig treats its link as a dial-up that may be hung up
    // unless a test row says otherwise.
    bool dialUp = true;
    // Only this answer is changed; everything else about the address comes from the base source
    // over the recording dial-up layer.
    bool canHangUp() const override { return dialUp; }
};

// Members are built in declaration order: the directory first, so later file paths lie inside it,
// and the seams before the Transfer that keeps references to them.
struct SendRig {
    QTemporaryDir dir;
    // One log shared by the controls, tray, boxes and dial-up layer, so a single list records the
    // order of everything they did.
    QStringList log;
    ProgramValues values;
    FakeLiveSettings settings;
    FaultyClock clock;
    RecordingSendControls controls{log};
    FaultyTray tray{log};
    RecordingMessageBoxes boxes{log};
    FakeDialUp dialUp{log};
    LinkSource addressSource{dialUp};
    // The send's own builder writes here; expectedPage uses a separate file so that building an
    // expected page never touches the file being sent.
    PageBuilder pageBuilder{values, settings, clock, dir.filePath("RIVO_TRANSFER.html")};
    Transfer transfer{values, settings, controls, tray, boxes, addressSource, pageBuilder};

    SendRig()
    {
        // Both addresses are set so the built page and the shown tray text agree on the same
        // value.
        values.currentIp = IP;
        values.shownIp = IP;
        // The FTP servers in these tests serve this directory, so it must exist before any of them
        // start.
        QDir().mkpath(serverHome());
        // Kept at 2000, well inside the 20000 default wait of send, so a server that never answers
        // ends its review long before the test gives up.
        transfer.ftpcTransfer().setNoAnswerTimeout(2000);
        QObject::connect(
            &transfer, &Transfer::reviewDone, [this](int index, bool succeeded, const QString&) {
                // Each ending review leaves an entry such as "1:failed", which tests compare as a
                // whole list to check both order and outcome.
                results << QStringLiteral("%1:%2").arg(index).arg(succeeded ? "sent" : "failed");
            });
    }
    QStringList results; // "index:sent" or "index:failed", as each review ends

    QString serverHome() const { return dir.filePath("ftp"); }

    // A review whose page differs from every other review's page.
    void addReview(const QString& name, const QString& server, const QString& account,
                   const QString& directory)
    {
        // The index is the number of names before this one, so names and review-table slots stay
        // aligned only while every review comes through here: the third call uses slot 2 and file
        // index2.html.
        const int i = settings.names.size();
        settings.names << name;
        ServerReview& r = values.reviewTable[i];
        r = ServerReview::defaults();
        r.editRemote = server;
        r.editAccount = account;
        r.editPassword = PASSWORD;
        r.editDirectory = directory;
        r.editFile = QStringLiteral("index%1.html").arg(i);
        // Start text with the review's own name makes each page differ from the others, so a page
        // stored under the wrong review shows up in the comparison.
        r.cboxStartText = true;
        r.memoStartText = QStringLiteral("%1 のお知らせ").arg(name);
        // The directory is made on the server side in advance, so changing into it succeeds unless
        // a test means it to fail.
        QDir().mkpath(serverHome() + "/" + directory);
    }

    // The page of review i as the server stores it: unless the review asks
    // for binary type, it receives in its starting type, ASCII, and keeps
    // lines with LF alone.
    QByteArray expectedPage(int i)
    {
        const PageBuilder builder(values, settings, clock, dir.filePath("expected.html"));
        // Built with the same values, settings and clock as the send, so it matches the send's
        // page as long as nothing changes between them.
        builder.BuildPage(IP, i);
        const QByteArray page = readFile(dir.filePath("expected.html"));
        // Transfer mode 1 is binary and keeps the bytes as built; any other mode stores lines with
        // LF alone, so "a\r\nb" is expected as "a\nb".
        return values.reviewTable[i].dropTransferMode == 1 ? page
                                                           : QByteArray(page).replace("\r\n", "\n");
    }

    QByteArray storedPage(int i) const
    {
        const ServerReview& r = values.reviewTable[i];
        // The path follows the review's own directory and file under the server home; a page that
        // never arrived reads back empty.
        return readFile(serverHome() + "/" + r.editDirectory + "/" + r.editFile);
    }

    // What the connection check does before it starts a send, then the send.
    // Notes the highest resident memory seen while it ran.
    bool send(int withinMs = 20000)
    {
        // The connection check stops its timer and disables sending before it starts a send; doing
        // the same here lets the tests expect "timer started" and "enabled" only from the send's
        // own end.
        controls.stopCheckTimer();
        controls.setSendEnabled(false);
        // Resets where the send begins, since a previous send in the same test can leave it
        // elsewhere.
        values.transferIndex = 0;
        // Clearing here means every check after a send sees only that send's events and results.
        log.clear();
        results.clear();
        QTimer sampler;
        // Sampled every 10 ms while the event loop turns inside qWaitFor, so the peak covers the
        // whole send, not only its end.
        QObject::connect(&sampler, &QTimer::timeout,
                         [&] { peakResident = std::max(peakResident, residentBytes()); });
        startResident = peakResident = residentBytes();
        sampler.start(10);
        transfer.StartTransfer(0);
        // qWaitFor keeps the event loop running, which is what lets the sockets, timers and server
        // processes make progress while the test waits.
        const bool ended = QTest::qWaitFor([&] { return !transfer.inProgress(); }, withinMs);
        QTest::qWait(50); // room for anything stray after the end
        return ended;
    }
    qint64 startResident = 0;
    qint64 peakResident = 0;

    qsizetype lastIndexOf(const QString& event) const { return log.lastIndexOf(event); }
    QStringList eventsStartingWith(const QString& prefix) const
    {
        return ::eventsStartingWith(log, prefix);
    }
};

// Every account shares the test password and a home directory. The tests read the permission
// letters as follows: without "e" the directory change is refused, and with only "elr" the upload
// is.
FtpServerProcess::Account account(const QString& name, const QString& home,
                                  const QString& permissions = "elradfmwMT")
{
    return {name, PASSWORD, home, permissions};
}

} // namespace

// Registered so that the UI language can be a data column of the end-of-send test.
Q_DECLARE_METATYPE(UiLanguage)

class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    void sendsEveryReviewInListOrder();
    void serverRepliesNamingPassAreShown_data();
    void serverRepliesNamingPassAreShown();
    void endOfASendWithFailures_data();
    void endOfASendWithFailures();
    void refusedLogInEndsTheSend_data();
    void refusedLogInEndsTheSend();
    void foreignErrorFailsItsReview_data();
    void foreignErrorFailsItsReview();
    void errorLeavingTheSendEndsIt();
    void failedReviewDoesNotStopTheSend_data();
    void failedReviewDoesNotStopTheSend();
    void actionsAfterTheSend_data();
    void actionsAfterTheSend();
    void ftpsReviewAgainstVsftpd_data();
    void ftpsReviewAgainstVsftpd();
    void hostileServerEndsOnlyItsReview_data();
    void hostileServerEndsOnlyItsReview();
    void reviewsShareASessionOnlyWhenAlike_data();
    void reviewsShareASessionOnlyWhenAlike();
    void keptSessionMeetsAnAwkwardServer_data();
    void keptSessionMeetsAnAwkwardServer();
    void ftpsReviewsShareASessionOnVsftpd();
    void keptSessionChangesDirectoryOnlyWhenItDiffers_data();
    void keptSessionChangesDirectoryOnlyWhenItDiffers();
    void nameReviewsBetweenPageReviews();
};

void TestTransfer::sendsEveryReviewInListOrder()
{
    SendRig rig;
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome())}}),
             qPrintable(server.errorString()));
    // Three reviews on one server and one account, so all three are alike and are expected to
    // share a single log-in.
    rig.addReview("一番", server.hostField(), "rivo", "one");
    rig.addReview("二番", server.hostField(), "rivo", "two");
    // A directory two levels deep checks that the client reaches a nested directory and still
    // uploads there.
    rig.addReview("三番", server.hostField(), "rivo", "three/deep");
    const QByteArray expected[] = {rig.expectedPage(0), rig.expectedPage(1), rig.expectedPage(2)};
    // Pages that differ make the per-review comparison mean something: identical pages would pass
    // even if they were swapped.
    QVERIFY(expected[0] != expected[1]);

    QVERIFY(rig.send());

    for (int i = 0; i < 3; ++i)
        QCOMPARE(rig.storedPage(i), expected[i]);
    // The review events come in list order, one per review, which is also how the later index
    // checks place each review's trace lines.
    QCOMPARE(rig.eventsStartingWith("review:"),
             QStringList({"review:一番", "review:二番", "review:三番"}));
    // Each page goes under a temporary name first and is renamed onto its own.
    QCOMPARE(rig.eventsStartingWith("trace:> STOR"),
             QStringList({"trace:> STOR .index0.html.rivo-upload",
                          "trace:> STOR .index1.html.rivo-upload",
                          "trace:> STOR .index2.html.rivo-upload"}));
    QCOMPARE(rig.eventsStartingWith("trace:> RNTO"),
             QStringList({"trace:> RNTO index0.html", "trace:> RNTO index1.html",
                          "trace:> RNTO index2.html"}));
    // One active tray line per review naming it, and a final idle line; the tray operation is 2
    // throughout.
    QCOMPARE(rig.eventsStartingWith("tray:"),
             QStringList({"tray:2:active:転送中です（一番：10.1.2.3）",
                          "tray:2:active:転送中です（二番：10.1.2.3）",
                          "tray:2:active:転送中です（三番：10.1.2.3）",
                          "tray:2:idle:転送しました（10.1.2.3）"}));
    // The three reviews share one session: each has its own states, and
    // only the last one ends the session.
    const QString logIn = "state:認証されました。ディレクトリーを変更しています。";
    const QString upload = "state:変更しました。ファイルをアップロードしています。";
    // Only the first review connects and logs in; the middle ones go straight from the log-in
    // state to upload and end, and only the third adds the disconnect state before its end.
    const QStringList states{"state:接続を要求しています。",
                             "state:接続しました。認証情報を送信しています。",
                             "state:送信しました。認証中です。",
                             logIn,
                             upload,
                             "state:" + ENDED,
                             logIn,
                             upload,
                             "state:" + ENDED,
                             logIn,
                             upload,
                             "state:アップロードしました。切断しています。",
                             "state:" + ENDED};
    QCOMPARE(rig.eventsStartingWith("state:"), states);
    QCOMPARE(rig.results, QStringList({"0:sent", "1:sent", "2:sent"}));
    // Each review's lines come between its name and the next review's.
    QVERIFY(rig.log.indexOf("trace:> STOR .index1.html.rivo-upload") >
            rig.log.indexOf("review:二番"));
    QVERIFY(rig.log.indexOf("trace:> STOR .index1.html.rivo-upload") <
            rig.log.indexOf("review:三番"));
    // A single QUIT confirms the session stayed open across the three reviews and was closed once.
    QCOMPARE(rig.eventsStartingWith("trace:> QUIT").size(), 1);
    // The triggers come back once, after the third review.
    QCOMPARE(rig.eventsStartingWith("enabled").size(), 1);
    // The send controls come back only after the last review has ended, not between reviews.
    QVERIFY(rig.log.indexOf("enabled") > rig.lastIndexOf("state:" + ENDED));
    QCOMPARE(rig.log.last(), "tray:2:idle:転送しました（10.1.2.3）");
    QVERIFY(rig.log.contains("timer started"));
    QVERIFY(rig.eventsStartingWith("box:").isEmpty());

    // The password never reaches the trace, nor anything else shown.
    QCOMPARE(rig.eventsStartingWith("trace:>PASS ******").size(), 1);
    QCOMPARE(server.logIns(), QStringList{"rivo"});
    QVERIFY(!rig.log.join('\n').contains(PASSWORD));
    // The client is left disconnected after the send, so nothing is held open into the next send.
    QVERIFY(!rig.transfer.ftpcTransfer().connected());
}

void TestTransfer::serverRepliesNamingPassAreShown_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("reply");
    // The first row has the server refuse USER with a reply that itself names PASS, as vsftpd does
    // once TLS has been requested.
    QTest::newRow("USER refused, as vsftpd refuses it after AUTH TLS")
        << QByteArray("USER") << QByteArray("530 Please login with USER and PASS.");
    QTest::newRow("PASS refused by name") << QByteArray("PASS") << QByteArray("530 PASS refused.");
    QTest::newRow("a welcome that names PASS")
        << QByteArray("CONNECT") << QByteArray("220 Send USER, then PASS.");
}

// Only the password command that the program sends is masked; what the
// server says is shown as it said it.
void TestTransfer::serverRepliesNamingPassAreShown()
{
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, reply);
    SendRig rig;
    ScriptedFtpPeer peer;
    QVERIFY(peer.listening());
    // A verb of CONNECT stands for the greeting sent when the connection opens, not for a command
    // the client sends.
    if (verb == "CONNECT")
        peer.welcome = {reply + "\r\n"};
    else
        peer.replies[verb] = {reply + "\r\n"};
    rig.addReview("一番", QStringLiteral("127.0.0.1:%1").arg(peer.port()), "rivo", "one");

    QVERIFY(rig.send());

    // The server's reply must appear in the trace exactly as sent, with the word PASS not replaced
    // by stars.
    QVERIFY2(rig.log.contains("trace:< " + QString::fromLatin1(reply)),
             qPrintable(rig.log.join('\n')));
    QCOMPARE(rig.eventsStartingWith("trace:>PASS ******").size(), 1);
    // Every row expects the peer to have received the real password, so the masking applies only
    // to what is shown, not to what is sent.
    QVERIFY(peer.commands.contains("PASS " + PASSWORD.toUtf8()));
    QVERIFY(!rig.log.join('\n').contains(PASSWORD));
}

void TestTransfer::endOfASendWithFailures_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("failureLine"); // %1: the review's name
    // Japanese failure lines quote the review's name in corner brackets, English ones in double
    // quotes; the English count takes "review" or "reviews" by number.
    QTest::newRow("Japanese, one")
        << UiLanguage::Japanese << 1 << "1 件のレビューを転送できませんでした。"
        << "trace:! 「%1」: FTPサーバーが例のままです。";
    QTest::newRow("English, one") << UiLanguage::English << 1 << "1 review could not be sent."
                                  << "trace:! \"%1\": The FTP server is still the example.";
    QTest::newRow("English, two") << UiLanguage::English << 2 << "2 reviews could not be sent."
                                  << "trace:! \"%1\": The FTP server is still the example.";
}

// The last status of a send with failures says in one sentence what
// happened, and each failure line of the trace names its review.
void TestTransfer::endOfASendWithFailures()
{
    QFETCH(UiLanguage, language);
    QFETCH(int, failures);
    QFETCH(QString, state);
    QFETCH(QString, failureLine);
    UiTranslations translations;
    // The translations are installed before the rig is built, so every text the send produces
    // comes out in the row's language.
    QVERIFY(translations.install(language));
    SendRig rig;
    const QStringList names{"alpha", "beta"};
    for (int i = 0; i < failures; ++i)
        rig.addReview(names[i], ServerReview::examples().editRemote, "rivo", "x");

    QVERIFY(rig.send());

    // The last state of the send is the one-sentence summary, with the count taken from the number
    // of failed reviews.
    QCOMPARE(rig.eventsStartingWith("state:").last(), "state:" + state);
    const QStringList failed = rig.eventsStartingWith("trace:! ");
    QCOMPARE(failed.size(), failures);
    for (int i = 0; i < failures; ++i)
        QVERIFY2(failed[i].startsWith(failureLine.arg(names[i])), qPrintable(failed[i]));
}

// Each review goes to its own method: the pages to the FTP server, the name
// to BIND; a name whose key the server refuses fails alone and waits for the
// user, and the send goes on. The end message's send tells the method so.
void TestTransfer::nameReviewsBetweenPageReviews()
{
    BindProcess bind;
    // The test is skipped, not failed, where no BIND server can run.
    if (const QString reason = bind.unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QVERIFY2(bind.start(), qPrintable(bind.errorString()));
    SendRig rig;
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome())}}),
             qPrintable(server.errorString()));
    rig.addReview("一番", server.hostField(), "rivo", "one");
    rig.addReview("名前", server.hostField(), "rivo", "name");
    rig.addReview("鍵違い", server.hostField(), "rivo", "key");
    rig.addReview("四番", server.hostField(), "rivo", "four");
    // Reviews 1 and 2 publish a name through BIND instead of a page; reviews 0 and 3 keep
    // uploading to the FTP server.
    for (int i : {1, 2}) {
        ServerReview& r = rig.values.reviewTable[i];
        r.dropPublishMethod = 1;
        r.editDnsServer = bind.hostField();
        r.editDnsName = QStringLiteral("r%1.home.test").arg(i);
        r.editDnsKeyName = QStringLiteral("rivo-key");
        r.editDnsSecret = bind.keySecret();
    }
    // Review 2 gets a key secret different from the one the server holds, so its update is refused
    // while review 1's is accepted.
    rig.values.reviewTable[2].editDnsSecret =
        QStringLiteral("d3Jvbmcgc2VjcmV0IG9mIDMyIGJ5dGVzIGxvbmcgISE=");
    QList<bool> retryable;
    // Connected in addition to the rig's own handler; this one also takes whether the failure can
    // be retried.
    QObject::connect(&rig.transfer, &Transfer::reviewDone,
                     [&](int, bool, const QString&, bool canRetry) { retryable << canRetry; });

    QVERIFY(rig.send());

    QCOMPARE(rig.results, QStringList({"0:sent", "1:sent", "2:failed", "3:sent"}));
    // The refused key is the only outcome that cannot be retried, since sending again with the
    // same key would be refused again; every other outcome is marked retryable.
    QCOMPARE(retryable, QList<bool>({true, true, false, true}));
    // A name accepted by BIND answers with the address the send published.
    QCOMPARE(bind.dig("r1.home.test", "A"), QStringList{IP});
    QCOMPARE(bind.dig("r2.home.test", "A"), QStringList());
    QCOMPARE(rig.storedPage(0), rig.expectedPage(0));
    QCOMPARE(rig.storedPage(3), rig.expectedPage(3));
    // A name review sends no page, so nothing is stored under its directory.
    QVERIFY(rig.storedPage(1).isEmpty());
    QCOMPARE(rig.eventsStartingWith("review:"),
             QStringList({"review:一番", "review:名前", "review:鍵違い", "review:四番"}));

    // The end message deletes the name of the review that asks for it; the
    // other leaves its name without asking the server anything.
    rig.values.reviewTable[1].dropEndRecord = 1;
    // The end message is the kind of send that carries the end record; the earlier send was the
    // default kind.
    rig.values.sendKind = MessageKind::EndMessage;
    rig.results.clear();
    QVERIFY(rig.send());
    QCOMPARE(rig.results, QStringList({"0:sent", "1:sent", "2:sent", "3:sent"}));
    // After the end message the deleted name no longer answers with an address.
    QCOMPARE(bind.dig("r1.home.test", "A"), QStringList());
}

void TestTransfer::refusedLogInEndsTheSend_data()
{
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<QString>("failed");

    // The count in the status includes the refused review itself, plus the first review when it
    // also failed.
    QTest::newRow("first sent, second refused")
        << false << QStringLiteral("1 件のレビューを転送できませんでした");
    QTest::newRow("first failed, second refused")
        << true << QStringLiteral("2 件のレビューを転送できませんでした");
}

// The send ends at the refused review; that review and every failure before
// it are counted in the status and the tip.
void TestTransfer::refusedLogInEndsTheSend()
{
    QFETCH(bool, firstFails);
    QFETCH(QString, failed);
    SendRig rig;
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome())}}),
             qPrintable(server.errorString()));
    // Port 70000 lies outside the 0 to 65535 range of TCP ports, so in the row where the first
    // review fails it fails on its address without connecting.
    rig.addReview("一番", firstFails ? "127.0.0.1:70000" : server.hostField(), "rivo", "one");
    rig.addReview("二番", server.hostField(), "rivo", "two");
    rig.addReview("三番", server.hostField(), "rivo", "three");
    // Review 1 uses a wrong password on the same server, so its log-in is refused there.
    rig.values.reviewTable[1].editPassword = "wrong";
    // End message, hang-up and forward are all switched on, so the log shows that a refused log-in
    // skips every action after the send.
    rig.values.sendKind = MessageKind::EndMessage;
    rig.settings.rasDisconnectOn = true;
    rig.settings.forwardOn = true;
    const QByteArray first = rig.expectedPage(0);

    QVERIFY(rig.send());

    QCOMPARE(rig.storedPage(0), firstFails ? QByteArray() : first);
    QVERIFY(!QFile::exists(rig.serverHome() + "/two/index1.html"));
    QVERIFY(!QFile::exists(rig.serverHome() + "/three/index2.html"));
    // The third review never starts: a refused log-in ends the whole send, unlike other failures.
    QVERIFY(!rig.log.contains("review:三番"));
    const qsizetype refused =
        rig.log.indexOf("state:ログインを拒まれたので転送をやめました（" + failed + "）。");
    QVERIFY2(refused > 0, qPrintable(rig.log.join('\n')));
    // The failure line naming the refused review comes immediately before the status that ends the
    // send.
    QCOMPARE(rig.log.at(refused - 1), "trace:! 「二番」: 認証されません。切断しました。");
    // After the status come exactly the box, the controls, the timer and the idle tray, with no
    // hang-up and no closing of the window.
    QCOMPARE(rig.log.mid(refused + 1),
             QStringList({"box:ログイン名、またはパスワードが違います。\n確かめてください。",
                          "enabled", "timer started", "tray:2:idle:" + failed + "（10.1.2.3）"}));
    // The send kind stays as the end message, so the user can send it again; a send that ends
    // normally resets it to the start message.
    QCOMPARE(rig.values.sendKind, MessageKind::EndMessage);
    QVERIFY(!rig.transfer.ftpcTransfer().connected());
}

enum class Fault {
    CwdRefused,
    StorRefused,
    ClosesAfterUser,
    NeverAnswers,
    NoServer,
    BadPort,
    ExampleServer,
    EnglishExampleServer,
    OwnPageMissing
};

void TestTransfer::failedReviewDoesNotStopTheSend_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("state");

    // Each row gives the state text the failing review must show; OwnPageMissing leaves it empty
    // and the test fills it from the page builder's own error.
    QTest::newRow("directory refused")
        << Fault::CwdRefused << "ディレクトリーを変更できません。切断しました。";
    QTest::newRow("upload refused")
        << Fault::StorRefused << "アップロードできません。切断しました。";
    QTest::newRow("server closes after USER")
        << Fault::ClosesAfterUser << "FTPサーバーとの接続が切れました。";
    QTest::newRow("server never answers")
        << Fault::NeverAnswers << "FTPサーバーが応答しません。切断しました。";
    QTest::newRow("nothing listens") << Fault::NoServer << "FTPサーバーに接続できません。";
    QTest::newRow("port out of range")
        << Fault::BadPort << "FTPサーバーのアドレスが正しくありません。";
    // The example address with a space before and a newline after must still be recognised as the
    // example.
    QTest::newRow("server left as the example")
        << Fault::ExampleServer
        << "FTPサーバーが例のままです。リモートのページでFTPサーバーのアドレスを入力してください。";
    // A review made on an English desktop keeps its English example.
    QTest::newRow("server left as the English example")
        << Fault::EnglishExampleServer
        << "FTPサーバーが例のままです。リモートのページでFTPサーバーのアドレスを入力してください。";
    QTest::newRow("own page missing") << Fault::OwnPageMissing << QString();
}

// The second of three reviews fails; the first and third still go out, and
// the end of the send says that one failed.
void TestTransfer::failedReviewDoesNotStopTheSend()
{
    QFETCH(Fault, fault);
    QFETCH(QString, state);

    SendRig rig;
    FtpServerProcess server;
    // Three accounts on one server: a normal one, one without the directory-change permission and
    // one with only list and read permissions, so the upload is refused.
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome()),
                                        account("nocwd", rig.serverHome(), "lradfmwMT"),
                                        account("nostor", rig.serverHome(), "elr")}}),
             qPrintable(server.errorString()));
    FtpServerProcess badServer;
    QString badField = server.hostField();
    QString badAccount = "rivo";
    // Opened only to get a free port, then closed, so the review points at a port where nothing
    // listens.
    QTcpServer closedPort;
    switch (fault) {
    case Fault::CwdRefused:
        badAccount = "nocwd";
        break;
    case Fault::StorRefused:
        badAccount = "nostor";
        break;
    case Fault::ClosesAfterUser:
    case Fault::NeverAnswers:
        // A second server started only for the closing and hanging rows, so the first and third
        // reviews still go to a normal server.
        QVERIFY(badServer.start({.accounts = {account("rivo", rig.serverHome())},
                                 .closeAfterUser = fault == Fault::ClosesAfterUser,
                                 .hangOn = fault == Fault::NeverAnswers ? "CONNECT" : ""}));
        badField = badServer.hostField();
        break;
    case Fault::NoServer:
        QVERIFY(closedPort.listen(QHostAddress::LocalHost));
        badField = QStringLiteral("127.0.0.1:%1").arg(closedPort.serverPort());
        closedPort.close();
        break;
    case Fault::BadPort:
        badField = "127.0.0.1:70000";
        break;
    case Fault::ExampleServer:
        badField = " " + ServerReview::defaults().editRemote + "\n";
        break;
    case Fault::EnglishExampleServer:
        // The English example address with a trailing space, as a review made on an English
        // desktop keeps it.
        badField = "FTP server address ";
        break;
    case Fault::OwnPageMissing:
        break;
    }
    rig.addReview("一番", server.hostField(), "rivo", "one");
    rig.addReview("二番", badField, badAccount, "two");
    rig.addReview("三番", server.hostField(), "rivo", "three");
    // The review's own page points at a file that does not exist, so building its page fails with
    // the program's own error.
    if (fault == Fault::OwnPageMissing) {
        rig.values.reviewTable[1].cboxOriginalHTML = true;
        rig.values.reviewTable[1].editOrgHTML_Start = rig.dir.filePath("missing.html");
        try {
            // Built once here only to learn the exact error message, which becomes the expected
            // state and box text for the row.
            rig.pageBuilder.BuildPage(IP, 1);
            QFAIL("the page builder accepted a missing page");
        } catch (const RivoError& e) {
            state = e.message();
        }
    }
    // Expected pages are built before the send; the second review's own-page setting does not
    // affect the first and third.
    const QByteArray first = rig.expectedPage(0);
    const QByteArray third = rig.expectedPage(2);

    QVERIFY(rig.send());

    QCOMPARE(rig.storedPage(0), first);
    QCOMPARE(rig.storedPage(2), third);
    QVERIFY(!QFile::exists(rig.serverHome() + "/two/index1.html"));
    // The page must not land in the log-in directory either, which would happen if a refused
    // directory change were followed by an upload anyway.
    QVERIFY(!QFile::exists(rig.serverHome() + "/index1.html"));
    const qsizetype failed = rig.log.indexOf("state:" + state);
    QVERIFY2(failed > 0, qPrintable(rig.log.join('\n')));
    // The failure line directly after the state names the review and repeats the same text.
    QCOMPARE(rig.log.at(failed + 1), "trace:! 「二番」: " + state);
    // Only a page that cannot be built opens a message box; connection and server failures are
    // reported in the state and trace alone.
    QCOMPARE(rig.eventsStartingWith("box:"),
             fault == Fault::OwnPageMissing ? QStringList{"box:" + state} : QStringList());
    QVERIFY(rig.log.contains("review:三番"));
    // The summary counts one failed review out of three, whatever the fault was.
    QCOMPARE(rig.eventsStartingWith("state:").last(),
             "state:1 件のレビューを転送できませんでした。");
    QCOMPARE(rig.log.last(), "tray:2:idle:1 件のレビューを転送できませんでした（10.1.2.3）");
    QVERIFY(rig.log.contains("enabled"));
    QVERIFY(!rig.transfer.ftpcTransfer().connected());
}

void TestTransfer::foreignErrorFailsItsReview_data()
{
    QTest::addColumn<std::function<void()>>("fault");

    // Three kinds of thrown value: a standard allocation failure, a standard library error and an
    // int, which is no exception class at all.
    QTest::newRow("allocation fails") << std::function<void()>([] { throw std::bad_alloc(); });
    QTest::newRow("library error")
        << std::function<void()>([] { throw std::runtime_error("broken"); });
    QTest::newRow("not an exception class") << std::function<void()>([] { throw 42; });
}

// The second review's own page fails to build with an error that is not the
// program's own: that review fails, the third is sent and the send ends.
void TestTransfer::foreignErrorFailsItsReview()
{
    QFETCH(std::function<void()>, fault);
    SendRig rig;
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome())}}),
             qPrintable(server.errorString()));
    rig.addReview("一番", server.hostField(), "rivo", "one");
    rig.addReview("二番", server.hostField(), "rivo", "two");
    rig.addReview("三番", server.hostField(), "rivo", "three");
    // An own page containing a date placeholder, so building it reads the clock and meets the
    // fault.
    const QString ownPage = rig.dir.filePath("own.html");
    QFile file(ownPage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<P>%LOCAL_DATETIME</P>\n");
    file.close();
    rig.values.reviewTable[1].cboxOriginalHTML = true;
    rig.values.reviewTable[1].editOrgHTML_Start = ownPage;
    // Built before the fault is set, since building the expected page with a faulting clock would
    // itself throw.
    const QByteArray third = rig.expectedPage(2);
    // The test expects only the second review to fail, so only that review's page, with its
    // placeholder, is expected to read the clock.
    rig.clock.fault = fault;

    QVERIFY(rig.send());

    QCOMPARE(rig.storedPage(2), third);
    QVERIFY(!QFile::exists(rig.serverHome() + "/two/index1.html"));
    const QString state = QStringLiteral("ページを作成できません。");
    // Every kind of foreign error shows the same generic message in a box, since it carries no
    // message of the program's own.
    QCOMPARE(rig.eventsStartingWith("box:"), QStringList{"box:" + state});
    QVERIFY(rig.log.contains("trace:! 「二番」: " + state));
    QCOMPARE(rig.eventsStartingWith("state:").last(),
             "state:1 件のレビューを転送できませんでした。");
    QCOMPARE(rig.log.last(), "tray:2:idle:1 件のレビューを転送できませんでした（10.1.2.3）");
    // The send is no longer running once the foreign error has been handled inside the review.
    QVERIFY(!rig.transfer.inProgress());
}

// An error from outside a review's own steps goes on to the application's
// error box, but never leaves the send marked as running.
void TestTransfer::errorLeavingTheSendEndsIt()
{
    SendRig rig;
    // Port 21 on the local machine; the tray fails before the review gets beyond its first state.
    rig.addReview("一番", "127.0.0.1:21", "rivo", "one");
    rig.tray.failsWhenActive = true;
    // The same preparation as send, done by hand so that StartTransfer can be called directly
    // inside the exception check.
    rig.controls.stopCheckTimer();
    rig.controls.setSendEnabled(false);
    rig.log.clear();

    // The tray's error is not caught as a review's failure: it leaves StartTransfer and reaches
    // the caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.transfer.StartTransfer(0));

    // Even when the error leaves the send, the send is no longer marked as running, so a later
    // send can start.
    QVERIFY(!rig.transfer.inProgress());
    // The send still cleans up on the way out: controls back, timer started and an idle tray line
    // counting the one review as failed.
    QCOMPARE(rig.log,
             QStringList({"review:一番", "state:接続を要求しています。", "enabled", "timer started",
                          "tray:2:idle:1 件のレビューを転送できませんでした（10.1.2.3）"}));
}

void TestTransfer::actionsAfterTheSend_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<bool>("rasDisconnect");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("ras");
    QTest::addColumn<bool>("enumerates");
    QTest::addColumn<bool>("dialUp");
    QTest::addColumn<bool>("hangsUp");

    // Rows read as kind, hang-up setting, exit after the send, periodic check, whether dial-up
    // connections can be listed, whether the link is a dial-up, and whether a hang-up is expected.
    const auto start = MessageKind::StartMessage;
    const auto end = MessageKind::EndMessage;
    // A start message never hangs up; only an end message on a dial-up link with hang-up set does.
    QTest::newRow("start message, hang-up set")
        << start << true << false << true << true << true << false;
    QTest::newRow("end message, hang-up set")
        << end << true << false << true << true << true << true;
    QTest::newRow("end message, hang-up not set")
        << end << false << false << true << true << true << false;
    QTest::newRow("end message, exit set") << end << true << true << true << true << true << true;
    // With listing failing, the row still expects the hang-up event in the log, and the test also
    // expects the trace line about the dial-up connections.
    QTest::newRow("connections cannot be listed")
        << end << true << true << true << false << true << true;
    QTest::newRow("periodic check off")
        << start << false << false << false << true << true << false;
    // A link that is not a dial-up is never hung up, even when every other condition asks for it.
    QTest::newRow("end message, hang-up set, link not a dial-up")
        << end << true << false << true << true << false << false;
}

void TestTransfer::actionsAfterTheSend()
{
    QFETCH(MessageKind, kind);
    QFETCH(bool, rasDisconnect);
    QFETCH(bool, forward);
    QFETCH(bool, ras);
    QFETCH(bool, enumerates);
    QFETCH(bool, dialUp);
    QFETCH(bool, hangsUp);

    SendRig rig;
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome())}}),
             qPrintable(server.errorString()));
    rig.addReview("一番", server.hostField(), "rivo", "one");
    rig.addReview("二番", server.hostField(), "rivo", "two");
    rig.values.sendKind = kind;
    rig.settings.rasDisconnectOn = rasDisconnect;
    rig.settings.forwardOn = forward;
    rig.settings.rasOn = ras;
    rig.dialUp.enumerates = enumerates;
    rig.addressSource.dialUp = dialUp;

    QVERIFY(rig.send());

    const qsizetype lastReviewEnded = rig.lastIndexOf("state:" + ENDED);
    // Both reviews ended normally, so the actions after the send are checked only after a
    // successful send.
    QCOMPARE(rig.log.count("state:" + ENDED), 2);
    QCOMPARE(rig.log.contains("hang-up"), hangsUp);
    // The hang-up comes after the last review has ended, never between reviews.
    if (hangsUp)
        QVERIFY(rig.log.indexOf("hang-up") > lastReviewEnded);
    QCOMPARE(rig.log.contains("closed"), forward);
    if (forward)
        QVERIFY(rig.log.indexOf("closed") > lastReviewEnded);
    // The periodic check's timer is started again only when the check is on.
    QCOMPARE(rig.log.contains("timer started"), ras);
    // A successful send always resets the kind to the start message, whatever kind it began with.
    QCOMPARE(rig.values.sendKind, MessageKind::StartMessage);
    QCOMPARE(rig.log.last(), "tray:2:idle:転送しました（10.1.2.3）");
    if (!enumerates)
        QVERIFY(rig.log.contains(
            QStringLiteral("trace:! ダイヤルアップ接続を調べられません。切断しませんでした。")));
}

// Nothing: no stored fingerprint. Answered: the server's own fingerprint stored earlier. Other: a
// stored value that differs from the server's.
enum class Trusted { Nothing, Answered, Other };
Q_DECLARE_METATYPE(Trusted)

void TestTransfer::ftpsReviewAgainstVsftpd_data()
{
    QTest::addColumn<Trusted>("trusted");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("state"); // empty: the page is stored

    // The answer column is what the user replies when asked to trust the certificate; in the
    // "trusted before" row no question is asked, so it is never used.
    QTest::newRow("self-signed, trusted when asked") << Trusted::Nothing << true << QString();
    QTest::newRow("self-signed, trust refused")
        << Trusted::Nothing << false << "FTPサーバーの証明書を確認できません。切断しました。";
    QTest::newRow("trusted before: no question") << Trusted::Answered << false << QString();
    QTest::newRow("certificate changed")
        << Trusted::Other << true << "FTPサーバーの証明書が、信頼した証明書と違います。";
}

// A review set to 自動, 明示的 FTPS and バイナリ, against a vsftpd that
// demands TLS and session reuse: the page arrives byte for byte, CR LF and
// all, once the user trusts the server's certificate.
void TestTransfer::ftpsReviewAgainstVsftpd()
{
    QFETCH(Trusted, trusted);
    QFETCH(bool, answer);
    QFETCH(QString, state);

    // Skipped, not failed, where vsftpd cannot be run.
    const QString unavailable = VsftpdProcess::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    VsftpdProcess server;
    QVERIFY2(server.start({}), qPrintable(server.errorString()));
    const QString fingerprint = server.certificateFingerprint();
    QVERIFY(!fingerprint.isEmpty());

    SendRig rig;
    rig.addReview("一番", server.hostField(), "anonymous", "www");
    ServerReview& review = rig.values.reviewTable[0];
    // Data connection 2, encryption 1 and transfer mode 1 are the review settings for automatic,
    // explicit FTPS and binary, as the comment above names them.
    review.dropDataConnection = 2;
    review.dropEncryption = 1;
    review.dropTransferMode = 1;
    // A CR LF inside the start text puts CR LF into the page, so only a binary transfer stores it
    // byte for byte.
    review.memoStartText = "一行目<br>\r\n二行目";
    if (trusted == Trusted::Answered)
        review.trustedCertificate = fingerprint;
    else if (trusted == Trusted::Other)
        review.trustedCertificate = QString(64, u'a');
    rig.boxes.answer = answer;
    // The send's own builder is run here to read the exact page that will be sent, including its
    // CR LF.
    rig.pageBuilder.BuildPage(IP, 0);
    const QByteArray page = readFile(rig.pageBuilder.transferFilePath());
    QVERIFY(page.contains("\r\n"));

    QVERIFY(rig.send());

    const QStringList asked = rig.eventsStartingWith("ask:");
    QCOMPARE(asked.size(), trusted == Trusted::Nothing ? 1 : 0);
    if (!asked.isEmpty()) {
        // The question shows the fingerprint in upper case with colons, so its first two
        // characters followed by a colon must appear, along with the server's address.
        QVERIFY2(asked.first().contains(fingerprint.left(2).toUpper() + ":"),
                 qPrintable(asked.first()));
        QVERIFY(asked.first().contains("127.0.0.1"));
    }
    // The fingerprint is kept for review 0 only when the user was asked and said yes.
    QCOMPARE(rig.eventsStartingWith("keep:"), trusted == Trusted::Nothing && answer
                                                  ? QStringList{"keep:0:" + fingerprint}
                                                  : QStringList{});
    QFile stored(server.uploadDir() + "/index0.html");
    if (state.isEmpty()) {
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(rig.log.join('\n')));
        QVERIFY(stored.readAll() == page);
        // Only the final name remains in the upload directory; the temporary name used during the
        // upload is gone.
        QCOMPARE(QDir(server.uploadDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"index0.html"});
        QCOMPARE(rig.log.last(), "tray:2:idle:転送しました（10.1.2.3）");
        QCOMPARE(review.trustedCertificate, fingerprint);
        // PBSZ 0 is sent on the protected session before data transfers.
        QVERIFY(!rig.eventsStartingWith("trace:> PBSZ 0").isEmpty());
    } else {
        QVERIFY(!stored.exists());
        QVERIFY2(!rig.eventsStartingWith("state:" + state).isEmpty(),
                 qPrintable(rig.log.join('\n')));
        QCOMPARE(rig.eventsStartingWith("box:").size(), trusted == Trusted::Other ? 1 : 0);
        // When the certificate is refused or differs, no USER line appears in the trace: nothing
        // of the account is sent before TLS is settled.
        QVERIFY(rig.eventsStartingWith("trace:> USER").isEmpty()); // nothing in the clear
    }
    QVERIFY(!rig.log.join('\n').contains(PASSWORD));
}

void TestTransfer::hostileServerEndsOnlyItsReview_data()
{
    QTest::addColumn<QList<QByteArray>>("welcome");
    QTest::addColumn<QByteArray>("floodOn");
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<int>("floodPauseMs");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("traceLine");

    const QString broken = QStringLiteral("FTPサーバーの応答が正しくありません。切断しました。");
    const QString slow = QStringLiteral("FTPサーバーが応答しません。切断しました。");
    // A greeting that opens a multi-line reply and never closes it, used by the continuation-line
    // rows.
    const QList<QByteArray> hello{"220-hello\r\n"};
    // Continuation lines with no pause reach the 1000-line limit before the deadline.
    QTest::newRow("endless continuation lines")
        << hello << QByteArray("CONNECT") << QByteArray("220-more\r\n") << 0 << broken
        << "! Reply longer than 1000 lines";
    // At 50 ms per line, 1000 lines would take 50 seconds, so the 1.5-second deadline ends the
    // review first.
    QTest::newRow("continuation lines trickling in")
        << hello << QByteArray("CONNECT") << QByteArray("220-more\r\n") << 50 << slow
        << "! The server did not finish the request within 1.5 seconds";
    QTest::newRow("endless lines without a code")
        << QList<QByteArray>{} << QByteArray("CONNECT") << QByteArray("hello\r\n") << 0 << broken
        << "! Reply longer than 1000 lines";
    // A line with no end fed one byte after another reaches the line-length limit.
    QTest::newRow("line without end")
        << QList<QByteArray>{"220 hello"} << QByteArray("CONNECT") << QByteArray("x") << 0 << broken
        << "! Reply line longer than 8192 bytes";
    // "220 " and 8189 letters make 8193 bytes before CR LF, one more than 8192, so the line is too
    // long even though it arrives complete.
    QTest::newRow("oversized line")
        << QList<QByteArray>{"220 " + QByteArray(8189, 'a') + "\r\n"} << QByteArray()
        << QByteArray() << 0 << broken << "! Reply line longer than 8192 bytes";
    // Continuation lines answering the upload every 100 ms keep the request open past its
    // 1.5-second deadline.
    QTest::newRow("upload never finishes")
        << QList<QByteArray>{"220 hello\r\n"} << QByteArray("STOR") << QByteArray("150-busy\r\n")
        << 100 << slow << "! The server did not finish the request within 1.5";
    // A bare CR or LINE SEPARATOR inside a reply is accepted, but the trace shows it escaped, so
    // the text after it cannot appear as a line of its own that looks like a failure or an end.
    QTest::newRow("bare CR in a line")
        << QList<QByteArray>{"220 hello\r! 転送は終了しました。\r\n"} << QByteArray()
        << QByteArray() << 0 << QString() << "< 220 hello\\x0D! 転送は終了しました。";
    QTest::newRow("LINE SEPARATOR in a line")
        << QList<QByteArray>{"220 hello\u2028! 転送は終了しました。\r\n"} << QByteArray()
        << QByteArray() << 0 << QString() << "< 220 hello\\u2028! 転送は終了しました。";
}

// The first review's server misbehaves. Its review ends within the bounds
// the client sets, memory stays small, the status says what happened and the
// second review is sent as usual.
void TestTransfer::hostileServerEndsOnlyItsReview()
{
    QFETCH(QList<QByteArray>, welcome);
    QFETCH(QByteArray, floodOn);
    QFETCH(QByteArray, flood);
    QFETCH(int, floodPauseMs);
    QFETCH(QString, state);
    QFETCH(QString, traceLine);

    SendRig rig;
    FtpLimits limits;
    // A 1.5-second deadline per request keeps the slow rows short and matches the "1.5 seconds" in
    // their trace lines.
    limits.requestDeadlineMs = 1500;
    // At 1 MiB per second a page of these tests takes at most a second to upload, so the upload
    // row's failure comes from the deadline alone.
    limits.storMinBytesPerSecond = 1024 * 1024; // the page takes a second at most
    rig.transfer.ftpcTransfer().setLimits(limits);
    FtpServerProcess server;
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome())}}),
             qPrintable(server.errorString()));
    ScriptedFtpPeer peer;
    QVERIFY(peer.listening());
    peer.welcome = welcome;
    peer.floodOn = floodOn;
    peer.flood = flood;
    peer.floodPauseMs = floodPauseMs;
    rig.addReview("一番", QStringLiteral("127.0.0.1:%1").arg(peer.port()), "rivo", "one");
    rig.addReview("二番", server.hostField(), "rivo", "two");
    const QByteArray second = rig.expectedPage(1);

    // A 10-second bound: a server that could hold the review past its limits would make the send
    // miss it.
    QVERIFY(rig.send(10000));

    QCOMPARE(rig.storedPage(1), second);
    QVERIFY2(!rig.eventsStartingWith("trace:" + traceLine).isEmpty(),
             qPrintable(rig.log.join('\n').left(4000)));
    for (const QString& line : rig.eventsStartingWith("trace:")) {
        // Every trace line fits the trace width plus its "trace:< " prefix and one more character,
        // however long the server's line was.
        QVERIFY(line.size() <= QStringLiteral("trace:< ").size() + TRACE_LINE_CHARS + 1);
        // No control character, DEL, LINE SEPARATOR or PARAGRAPH SEPARATOR reaches the trace, so a
        // server cannot break or forge trace lines.
        for (const QChar c : line)
            QVERIFY2(c >= u' ' && c != u'\x7f' && c != u'\u2028' && c != u'\u2029',
                     qPrintable(line));
    }
    const qint64 grown = rig.peakResident - rig.startResident;
    // Memory may grow by less than 16 MiB over the send, so a flood of lines is not held in
    // memory.
    QVERIFY2(grown < 16 * 1024 * 1024, qPrintable(QString::number(grown)));
    const QString shown = QStringLiteral("10.1.2.3");
    // An empty state is a row where the reply was accepted: both reviews end normally.
    if (state.isEmpty()) {
        QCOMPARE(rig.log.count("state:" + ENDED), 2);
        QCOMPARE(rig.log.last(), "tray:2:idle:転送しました（" + shown + "）");
    } else {
        const qsizetype failed = rig.log.indexOf("state:" + state);
        QVERIFY2(failed > 0, qPrintable(rig.log.join('\n').left(4000)));
        QCOMPARE(rig.log.at(failed + 1), "trace:! 「一番」: " + state);
        // The failure of the first review is reported before the second starts, so the second is
        // sent as usual afterwards.
        QVERIFY(failed < rig.log.indexOf("review:二番"));
        QCOMPARE(rig.log.last(),
                 "tray:2:idle:1 件のレビューを転送できませんでした（" + shown + "）");
    }
    QVERIFY(!rig.transfer.ftpcTransfer().connected());
}

using ReviewChange = std::function<void(ServerReview&, const QString& otherServer)>;
// Registered so that a change to one review can be a data column.
Q_DECLARE_METATYPE(ReviewChange)

void TestTransfer::reviewsShareASessionOnlyWhenAlike_data()
{
    QTest::addColumn<ReviewChange>("change"); // made to the third of four reviews
    QTest::addColumn<QStringList>("logIns");  // on the first server, in order
    QTest::addColumn<bool>("refused");        // the third review's log-in is refused

    // "one" means a single log-in for all four reviews, "two" means the first server sees two
    // log-ins.
    const QStringList one{"rivo"}, two{"rivo", "rivo"};
    QTest::newRow("all alike") << ReviewChange([](ServerReview&, const QString&) {}) << one
                               << false;
    // Review 2 logs in as another account, so the first server sees three log-ins: rivo, then
    // other, then rivo again for the fourth.
    QTest::newRow("another account")
        << ReviewChange([](ServerReview& r, const QString&) { r.editAccount = "other"; })
        << QStringList{"rivo", "other", "rivo"} << false;
    // The wrong password's refused log-in is not in the server's list, and the refusal ends the
    // send before the fourth review.
    QTest::newRow("another password")
        << ReviewChange([](ServerReview& r, const QString&) { r.editPassword = "wrong"; }) << one
        << true;
    // Review 2 goes to the other server, so the first server sees review 1's log-in and then a new
    // one for review 3.
    QTest::newRow("another port") << ReviewChange([](ServerReview& r, const QString& other) {
        r.editRemote = other;
    }) << two << false;
    // Any difference in data connection, transfer mode or trusted certificate means a separate
    // session, so three log-ins.
    QTest::newRow("passive") << ReviewChange([](ServerReview& r, const QString&) {
        r.dropDataConnection = 1;
    }) << QStringList{"rivo", "rivo", "rivo"}
                             << false;
    QTest::newRow("binary") << ReviewChange(
                                   [](ServerReview& r, const QString&) { r.dropTransferMode = 1; })
                            << QStringList{"rivo", "rivo", "rivo"} << false;
    QTest::newRow("trusted certificate")
        << ReviewChange([](ServerReview& r, const QString&) { r.trustedCertificate = "ab"; })
        << QStringList{"rivo", "rivo", "rivo"} << false;
    // Directory and page name alone do not stop sharing; an absolute directory is still reached
    // from the same session.
    QTest::newRow("only the directory and page differ")
        << ReviewChange([](ServerReview& r, const QString&) {
               r.editDirectory = "/abs";
               r.editFile = "other.html";
           })
        << one << false;
}

// Four reviews on one server; the third may differ in one value. Reviews in
// a row that are alike share a log-in, and each one's page lands in its own
// directory, relative to the log-in directory however deep the one before
// went.
void TestTransfer::reviewsShareASessionOnlyWhenAlike()
{
    QFETCH(ReviewChange, change);
    QFETCH(QStringList, logIns);
    QFETCH(bool, refused);

    SendRig rig;
    FtpServerProcess server, otherServer;
    QVERIFY2(server.start({.accounts = {account("rivo", rig.serverHome()),
                                        account("other", rig.serverHome())}}),
             qPrintable(server.errorString()));
    QVERIFY(otherServer.start({.accounts = {account("rivo", rig.serverHome())}}));
    // The first review goes two levels deep, so the next review's relative directory checks that
    // it is taken from the log-in directory and not from there.
    rig.addReview("一番", server.hostField(), "rivo", "one/deep");
    rig.addReview("二番", server.hostField(), "rivo", "two");
    rig.addReview("三番", server.hostField(), "rivo", "three");
    rig.addReview("四番", server.hostField(), "rivo", "four");
    change(rig.values.reviewTable[2], otherServer.hostField());
    // The changed directory, such as /abs, is made on the server side, since addReview made only
    // the original one.
    QDir().mkpath(rig.serverHome() + "/" + rig.values.reviewTable[2].editDirectory);
    // Pages are built after the change so that each expected page matches the review as it will be
    // sent.
    QByteArray expected[4];
    for (int i = 0; i < 4; ++i)
        expected[i] = rig.expectedPage(i);

    QVERIFY(rig.send());

    QCOMPARE(server.logIns(), logIns);
    if (refused) {
        QCOMPARE(rig.results, QStringList({"0:sent", "1:sent", "2:failed"}));
        QVERIFY(rig.storedPage(2).isEmpty());
    } else {
        QCOMPARE(rig.results, QStringList({"0:sent", "1:sent", "2:sent", "3:sent"}));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(rig.storedPage(i), expected[i]);
        QCOMPARE(rig.log.last(), "tray:2:idle:転送しました（10.1.2.3）");
    }
    QVERIFY(!rig.transfer.ftpcTransfer().connected());
}

using PeerScript = std::function<void(ScriptedFtpPeer&)>;
Q_DECLARE_METATYPE(PeerScript)

void TestTransfer::keptSessionMeetsAnAwkwardServer_data()
{
    QTest::addColumn<PeerScript>("script");
    QTest::addColumn<int>("sessions");
    // Empty: the session is never kept. "*": kept or not, as the server's
    // close races the next review.
    QTest::addColumn<QByteArray>("logInDirectory");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("note"); // a trace line that must be there

    const QStringList allSent{"0:sent", "1:sent", "2:sent"};
    const QString reconnect = QStringLiteral("! 前の接続は使えません。接続し直します。");
    // A row that only changes what the peer answers to PWD, the reply the client reads the log-in
    // directory from.
    const auto pwd = [](const QByteArray& reply) {
        return PeerScript([reply](ScriptedFtpPeer& peer) { peer.replies["PWD"] = {reply}; });
    };
    // The usual reply keeps the session, and the trace says it is handed to the next review.
    QTest::newRow("log-in directory as usual")
        << PeerScript([](ScriptedFtpPeer&) {}) << 1 << QByteArray("/home/rivo") << allSent
        << "! 接続を次のレビューに引き継ぎます。";
    QTest::newRow("directory with spaces")
        << pwd("257 \"/home/my site\" is the current directory\r\n") << 1
        << QByteArray("/home/my site") << allSent << QString();
    // Doubled quotes inside the quoted name stand for one quote each, so the directory is /a "b"
    // c.
    QTest::newRow("directory with quotes") << pwd("257 \"/a \"\"b\"\" c\"\r\n") << 1
                                           << QByteArray("/a \"b\" c") << allSent << QString();
    QTest::newRow("root directory")
        << pwd("257 \"/\"\r\n") << 1 << QByteArray("/") << allSent << QString();
    QTest::newRow("directory not from the root")
        << pwd("257 \"site\"\r\n") << 1 << QByteArray("site") << allSent << QString();
    QTest::newRow("directory in UTF-8")
        << pwd("257 \"/ホーム\"\r\n") << 1 << QByteArray("/ホーム") << allSent << QString();
    // The bytes here are not taken as a known log-in directory, so the session is not kept and
    // each review logs in on its own.
    QTest::newRow("directory in Shift_JIS")
        << pwd("257 \"/\x83\x7a\"\r\n") << 3 << QByteArray() << allSent << QString();
    // A reply without quotes, without the closing quote, with a control character, or a refused
    // PWD gives no directory known for sure, so each of the three reviews logs in on its own.
    QTest::newRow("directory without quotes") << pwd("257 /home/rivo is the current directory\r\n")
                                              << 3 << QByteArray() << allSent << QString();
    QTest::newRow("closing quote missing")
        << pwd("257 \"/home/rivo\r\n") << 3 << QByteArray() << allSent << QString();
    QTest::newRow("control character in the directory")
        << pwd("257 \"/home\x01rivo\"\r\n") << 3 << QByteArray() << allSent << QString();
    QTest::newRow("PWD refused") << pwd("502 PWD not implemented\r\n") << 3 << QByteArray()
                                 << allSent << QString();
    // The second upload is refused in the kept session; that review fails, the session is closed
    // and the third opens a new one.
    QTest::newRow("upload refused in the kept session")
        << PeerScript([](ScriptedFtpPeer& peer) { peer.replies["STOR#2"] = {"451 no room\r\n"}; })
        << 2 << QByteArray("/home/rivo") << QStringList({"0:sent", "1:failed", "2:sent"})
        << "! 「二番」: アップロードできません。切断しました。";
    // The server closes after the first rename; whether the next review finds the session still
    // open races the close, so the directory check is skipped.
    QTest::newRow("server ends the session after the upload")
        << PeerScript([](ScriptedFtpPeer& peer) { peer.closeAfter << "RNTO#1"; }) << 2
        << QByteArray("*") << allSent << QString();
    // A 421 and close when going back to the log-in directory opens a new session for that same
    // review, which is then sent.
    QTest::newRow("421 on going back") << PeerScript([](ScriptedFtpPeer& peer) {
        peer.replies["CWD#2"] = {"421 Idle too long, closing.\r\n"};
        peer.closeAfter << "CWD#2";
    }) << 2 << QByteArray("/home/rivo") << allSent
                                       << reconnect;
    QTest::newRow("421 before the upload in the kept session")
        << PeerScript([](ScriptedFtpPeer& peer) {
               peer.replies["PORT#2"] = {"421 Idle too long, closing.\r\n"};
               peer.closeAfter << "PORT#2";
           })
        << 2 << QByteArray("/home/rivo") << allSent << reconnect;
    // An empty reply list means the peer never answers the directory change, so the review waits
    // out the no-answer bound before reconnecting.
    QTest::newRow("no answer on going back")
        << PeerScript([](ScriptedFtpPeer& peer) { peer.replies["CWD#2"] = {}; }) << 2
        << QByteArray("/home/rivo") << allSent << reconnect;
}

// Three alike reviews against a scripted server: the session is kept only
// when the log-in directory is known for sure, a failure in a kept session
// ends only its review and closes the session, and a session the server
// ended is opened again for the review that found it gone.
void TestTransfer::keptSessionMeetsAnAwkwardServer()
{
    QFETCH(PeerScript, script);
    QFETCH(int, sessions);
    QFETCH(QByteArray, logInDirectory);
    QFETCH(QStringList, results);
    QFETCH(QString, note);

    SendRig rig;
    ScriptedFtpPeer peer;
    QVERIFY(peer.listening());
    script(peer);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    rig.addReview("一番", server, "rivo", "one");
    rig.addReview("二番", server, "rivo", "two");
    rig.addReview("三番", server, "rivo", "three");

    QVERIFY(rig.send());

    QCOMPARE(rig.results, results);
    // Each session is one client connection and one USER command, so the two counts must agree.
    QCOMPARE(peer.clients, sessions);
    QCOMPARE(peer.commands.count("USER rivo"), sessions);
    for (const QString& r : results) {
        // The review index is the first character of the result, which holds while there are fewer
        // than ten reviews.
        if (r.endsWith(":sent"))
            QVERIFY2(peer.files.contains("index" + r.left(1).toLatin1() + ".html"), qPrintable(r));
    }
    // A kept session goes straight to each review's own directory, named
    // from the log-in directory; one whose log-in directory is not named from
    // the root goes back to it first. A session that is not kept does
    // neither.
    QStringList cwds;
    for (const QByteArray& c : std::as_const(peer.commands)) {
        if (c.startsWith("CWD "))
            cwds << QString::fromUtf8(c.mid(4));
    }
    if (logInDirectory.isEmpty()) {
        QCOMPARE(cwds, QStringList({"one", "two", "three"}));
        // A session that is not kept changes only to each review's relative directory and ends
        // with QUIT each time.
        QCOMPARE(peer.commands.count("QUIT"), 3);
    } else if (logInDirectory.startsWith('/')) {
        // A trailing slash is dropped before the next directory is appended: "/" gives "/two",
        // "/home/rivo" gives "/home/rivo/two".
        const QString base =
            QString::fromUtf8(logInDirectory).chopped(logInDirectory.endsWith('/'));
        QCOMPARE(cwds.mid(0, 2), QStringList({"one", base + "/two"}));
    } else if (logInDirectory != "*") {
        // A log-in directory not named from the root, such as "site", is changed to first, then
        // the review's relative directory.
        QCOMPARE(cwds.mid(0, 3), QStringList({"one", QString::fromUtf8(logInDirectory), "two"}));
    }
    if (!note.isEmpty())
        QVERIFY2(rig.log.contains("trace:" + note), qPrintable(rig.log.join('\n')));
    QVERIFY(!rig.transfer.ftpcTransfer().connected());
}

// Reviews with explicit FTPS on a vsftpd that demands TLS with session
// reuse share one log-in while they are alike; binary type is set once per
// session.
void TestTransfer::ftpsReviewsShareASessionOnVsftpd()
{
    const QString unavailable = VsftpdProcess::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    VsftpdProcess server;
    QVERIFY2(server.start({}), qPrintable(server.errorString()));
    const QString fingerprint = server.certificateFingerprint();
    QVERIFY(!fingerprint.isEmpty());
    SendRig rig;
    for (int i = 0; i < 4; ++i) {
        rig.addReview(QStringLiteral("レビュー%1").arg(i), server.hostField(), "anonymous", "www");
        ServerReview& review = rig.values.reviewTable[i];
        // The fourth review uses passive data connections, unlike the first three, so it needs a
        // second session.
        review.dropDataConnection = i < 3 ? 2 : 1; // the last one differs: パッシブ
        review.dropEncryption = 1;
        review.dropTransferMode = 1;
        review.trustedCertificate = fingerprint;
    }

    QVERIFY(rig.send());

    QCOMPARE(rig.results, QStringList({"0:sent", "1:sent", "2:sent", "3:sent"}));
    QCOMPARE(server.logIns(), 2);
    QCOMPARE(rig.eventsStartingWith("trace:> TYPE I").size(), 2);
    QCOMPARE(QDir(server.uploadDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"index0.html", "index1.html", "index2.html", "index3.html"}));
    // Every review already holds the server's fingerprint, so no question is asked.
    QVERIFY(rig.eventsStartingWith("ask:").isEmpty());
}

void TestTransfer::keptSessionChangesDirectoryOnlyWhenItDiffers_data()
{
    QTest::addColumn<int>("dataConnection"); // as the review stores it
    QTest::addColumn<int>("encryption");
    QTest::addColumn<QString>("dataCommand");
    // Data connection 0 is active and uses PORT; 1 is passive and uses EPSV, with or without FTPS.
    QTest::newRow("active") << 0 << 0 << "PORT";
    QTest::newRow("passive") << 1 << 0 << "EPSV";
    QTest::newRow("FTPS") << 1 << 1 << "EPSV";
}

// Alike reviews on vsftpd, whose anonymous log-in stands in "/": the first
// review changes to its directory from there, the ones after it only when
// theirs differs, straight by its full path, and each page still goes up
// under a temporary name and is renamed.
void TestTransfer::keptSessionChangesDirectoryOnlyWhenItDiffers()
{
    QFETCH(int, dataConnection);
    QFETCH(int, encryption);
    QFETCH(QString, dataCommand);
    const QString unavailable = VsftpdProcess::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    VsftpdProcess server;
    // TLS is made optional here so the rows without encryption can log in at all.
    QVERIFY2(server.start({.tlsRequired = false}), qPrintable(server.errorString()));
    QVERIFY(QDir().mkpath(server.uploadDir() + "/sub"));
    // 0x7777 combines Qt's read, write and execute flags for owner, user, group and other, so the
    // anonymous account can upload into sub.
    QVERIFY(QFile::setPermissions(server.uploadDir() + "/sub", QFile::Permissions(0x7777)));
    SendRig rig;
    // The first two alike, then a relative and an absolute name of the same subdirectory, then
    // back: only the third and fifth review's directories differ from the one before.
    const QStringList directories{"www", "www", "www/sub", "/www/sub", "www"};
    for (int i = 0; i < directories.size(); ++i) {
        rig.addReview(QStringLiteral("レビュー%1").arg(i), server.hostField(), "anonymous",
                      directories[i]);
        ServerReview& review = rig.values.reviewTable[i];
        review.dropDataConnection = dataConnection;
        review.dropEncryption = encryption;
        review.dropTransferMode = 1;
        review.trustedCertificate = server.certificateFingerprint();
    }

    QVERIFY(rig.send());

    QCOMPARE(rig.results, QStringList({"0:sent", "1:sent", "2:sent", "3:sent", "4:sent"}));
    QCOMPARE(server.logIns(), 1);
    // The commands of each review, from its name to the next one's.
    QList<QStringList> commands;
    for (const QString& event : std::as_const(rig.log)) {
        if (event.startsWith("review:"))
            commands.append(QStringList());
        else if (event.startsWith("trace:> ") && !commands.isEmpty())
            commands.last() << event.mid(8).section(' ', 0, 0);
    }
    const QStringList upload{dataCommand, "STOR", "RNFR", "RNTO"};
    QCOMPARE(commands.size(), 5);
    // The second review has the same directory as the first, so it goes straight to the upload
    // with no CWD.
    QCOMPARE(commands[1], upload);
    // The third review's relative "www/sub" differs, so the kept session changes to it by its full
    // path.
    QCOMPARE(commands[2], QStringList{"CWD"} + upload);
    // The fourth review's absolute "/www/sub" is the directory the session is already in, so no
    // CWD is sent.
    QCOMPARE(commands[3], upload);
    // The last review goes back to /www and is the only one that ends with QUIT.
    QCOMPARE(commands[4], QStringList{"CWD"} + upload + QStringList{"QUIT"});
    // The first change is relative, from the anonymous log-in in "/"; the later ones are full
    // paths.
    QCOMPARE(rig.eventsStartingWith("trace:> CWD"),
             QStringList({"trace:> CWD www", "trace:> CWD /www/sub", "trace:> CWD /www"}));
    QCOMPARE(QDir(server.uploadDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"index0.html", "index1.html", "index4.html"}));
    QCOMPARE(QDir(server.uploadDir() + "/sub").entryList(QDir::Files | QDir::Hidden),
             QStringList({"index2.html", "index3.html"}));
    // Every review keeps its states, whether its directory changed or not.
    QCOMPARE(
        rig.eventsStartingWith("state:変更しました。ファイルをアップロードしています。").size(), 5);
    QCOMPARE(rig.eventsStartingWith("state:" + ENDED).size(), 5);
}

// Runs without a GUI, which the recording seams make possible.
QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
