#include "dialupaddresssource.h"
#include "ftpserverprocess.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "recordingseams.h"
#include "retryschedule.h"
#include "transfer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString IP = QStringLiteral("10.1.2.3");
const QString PASSWORD = QStringLiteral("h1dden-w0rd");
const QString REFUSED_BOX =
    QStringLiteral("ログイン名、またはパスワードが違います。\n確かめてください。");

// A send and its retry schedule against one real server that fails on
// purpose, with the window, tray and boxes recorded. The connection check is
// a stand-in that reads `linkAddress` (empty: the link is down) and sends
// everything when it is new.
struct RetryRig {
    QTemporaryDir dir;
    QStringList log;
    ProgramValues values;
    FakeLiveSettings settings;
    FakeClock clock;
    RecordingSendControls controls{log};
    RecordingTray tray{log};
    RecordingMessageBoxes boxes{log};
    FakeDialUp dialUp{log};
    DialUpAddressSource addressSource{dialUp};
    PageBuilder pageBuilder{values, settings, clock, dir.filePath("RIVO_TRANSFER.html")};
    Transfer transfer{values, settings, controls, tray, boxes, addressSource, pageBuilder};
    QString linkAddress = IP;
    RetrySchedule retry{values, settings, controls, tray, transfer, clock, {.check = [this] {
                            values.currentIp = linkAddress;
                            if (!linkAddress.isEmpty() && linkAddress != values.shownIp) {
                                values.shownIp = linkAddress;
                                transfer.StartTransfer(0);
                            }
                        }}};
    FtpServerProcess server;

    bool start(const FtpServerProcess::Options& faults)
    {
        values.currentIp = values.shownIp = IP;
        transfer.ftpcTransfer().setNoAnswerTimeout(2000);
        QDir().mkpath(home());
        FtpServerProcess::Options options = faults;
        options.accounts = {{"rivo", PASSWORD, home()}};
        return server.start(options);
    }

    QString home() const { return dir.filePath("ftp"); }

    void addReview(const QString& name)
    {
        const int i = settings.names.size();
        settings.names << name;
        ServerReview& r = values.reviewTable[i];
        r = ServerReview::defaults();
        r.editRemote = server.hostField();
        r.editAccount = "rivo";
        r.editPassword = PASSWORD;
        r.editDirectory = "/";
        r.editFile = QStringLiteral("index%1.html").arg(i);
        r.cboxStartText = r.cboxEndText = true;
        r.memoStartText = QStringLiteral("running-%1").arg(i);
        r.memoEndText = QStringLiteral("stopped-%1").arg(i);
    }

    QString storedPage(int i) const
    {
        QFile file(home() + "/" + values.reviewTable[i].editFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // Runs `begin` and waits for the send it starts to end and for the
    // schedule to take note.
    bool run(const std::function<void()>& begin)
    {
        log.clear();
        begin();
        const bool ended = QTest::qWaitFor([&] { return !transfer.inProgress(); }, 20000);
        QTest::qWait(50);
        return ended;
    }
    bool sendAll()
    {
        return run([this] {
            values.transferIndex = 0;
            transfer.StartTransfer(0);
        });
    }
    bool retryNow()
    {
        return run([this] { retry.retryNow(); });
    }

    QStringList eventsStartingWith(const QString& prefix) const
    {
        return ::eventsStartingWith(log, prefix);
    }
};

} // namespace

class TestRetry : public QObject {
    Q_OBJECT

private slots:
    void delayDoublesUpToHalfAnHour_data();
    void delayDoublesUpToHalfAnHour();
    void onlyFailedReviewsAreSentAgainWithTheirKind();
    void refusedLogInIsRetriedWithOneBoxPerStreak();
    void mendedReviewDoesNotWaitForItsRetry();
    void freshSendStartsANewStreak_data();
    void freshSendStartsANewStreak();
    void linkDownEndsTheStreak();
    void failureNoRetryMendsWaitsForTheUser_data();
    void failureNoRetryMendsWaitsForTheUser();
};

void TestRetry::delayDoublesUpToHalfAnHour_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("seconds");
    const QList<std::pair<int, int>> rows = {{1, 30},    {2, 60},  {3, 120},  {4, 240},
                                             {5, 480},   {6, 960}, {7, 1800}, {8, 1800},
                                             {40, 1800}, {0, 30},  {-3, 30}};
    for (const auto& [attempt, seconds] : rows)
        QTest::addRow("retry %d", attempt) << attempt << seconds;
}

void TestRetry::delayDoublesUpToHalfAnHour()
{
    QFETCH(int, attempt);
    QFETCH(int, seconds);
    QCOMPARE(RetrySchedule::delaySeconds(attempt), seconds);
}

// The second review fails its first two uploads; the first review is on the
// server at once and never sent again, the second recovers on the second
// retry with the end page it failed with.
void TestRetry::onlyFailedReviewsAreSentAgainWithTheirKind()
{
    RetryRig rig;
    QVERIFY2(rig.start({}), qPrintable(rig.server.errorString()));
    rig.addReview("一番");
    rig.addReview("二番");
    FtpServerProcess failing;
    QVERIFY(failing.start({.accounts = {{"rivo", PASSWORD, rig.home()}}, .failStores = 2}));
    rig.values.reviewTable[1].editRemote = failing.hostField();
    rig.values.sendKind = MessageKind::EndMessage;

    QVERIFY(rig.sendAll());
    QVERIFY(rig.storedPage(0).contains("stopped-0"));
    QVERIFY(rig.storedPage(1).isEmpty());
    QCOMPARE(rig.retry.failedReviews().keys(), QStringList{"二番"});
    QCOMPARE(rig.retry.failedReviews().value("二番"), "アップロードできません。切断しました。");
    QVERIFY(rig.retry.retryPending());
    QCOMPARE(rig.retry.retryAt(), rig.clock.time.addSecs(30));
    QCOMPARE(rig.log.last(), "tray:2:idle:再試行 1 回目: 09:03 に再送します\n"
                             "「二番」09:03 アップロードできません。切断しました。");
    QVERIFY(rig.log.contains("state:再試行 1 回目: 09:03 に再送します"));
    QCOMPARE(rig.values.sendKind, MessageKind::StartMessage);

    rig.clock.time = rig.clock.time.addSecs(30);
    QVERIFY(rig.retryNow());
    QCOMPARE(rig.eventsStartingWith("review:"), QStringList{"review:二番"});
    QCOMPARE(rig.retry.attempt(), 2);
    QCOMPARE(rig.retry.retryAt(), rig.clock.time.addSecs(60));
    QVERIFY(rig.log.contains("state:再試行 2 回目: 09:04 に再送します"));

    rig.clock.time = rig.clock.time.addSecs(60);
    QVERIFY(rig.retryNow());
    QCOMPARE(rig.eventsStartingWith("review:"), QStringList{"review:二番"});
    QVERIFY(rig.storedPage(1).contains("stopped-1"));
    QVERIFY(!rig.storedPage(1).contains("running"));
    QVERIFY(!rig.retry.retryPending());
    QVERIFY(rig.retry.failedReviews().isEmpty());
    QCOMPARE(rig.retry.attempt(), 0);
    QCOMPARE(rig.log.last(), "tray:2:idle:転送しました（10.1.2.3）");
    QVERIFY(rig.eventsStartingWith("box:").isEmpty());
}

// A server in maintenance refuses the first three log-ins: the send stops at
// the first review, both reviews wait, the box comes once, and the third
// retry sends both.
void TestRetry::refusedLogInIsRetriedWithOneBoxPerStreak()
{
    RetryRig rig;
    QVERIFY2(rig.start({.failLogIns = 3}), qPrintable(rig.server.errorString()));
    rig.addReview("一番");
    rig.addReview("二番");
    QStringList boxes;

    QVERIFY(rig.sendAll());
    boxes << rig.eventsStartingWith("box:");
    QCOMPARE(rig.retry.failedReviews().keys(), QStringList({"一番", "二番"}));
    QCOMPARE(rig.retry.failedReviews().value("二番"), "認証されなかったため、転送していません。");
    for (int retry = 1; retry <= 3; ++retry) {
        QCOMPARE(rig.retry.attempt(), retry);
        QVERIFY(rig.retryNow());
        boxes << rig.eventsStartingWith("box:");
    }
    QCOMPARE(boxes, QStringList{"box:" + REFUSED_BOX});
    QVERIFY(!rig.retry.retryPending());
    QVERIFY(rig.storedPage(0).contains("running-0"));
    QVERIFY(rig.storedPage(1).contains("running-1"));
    QVERIFY(!rig.log.join('\n').contains(PASSWORD));
}

// The user mends the password while the retry waits: both reviews go at
// once, not when the retry was due.
void TestRetry::mendedReviewDoesNotWaitForItsRetry()
{
    RetryRig rig;
    QVERIFY2(rig.start({.failLogIns = 1}), qPrintable(rig.server.errorString()));
    rig.addReview("一番");
    rig.addReview("二番");
    QVERIFY(rig.sendAll());
    QVERIFY(rig.retry.retryPending());

    QVERIFY(rig.run([&] { rig.retry.resendMended({"一番"}); }));
    QCOMPARE(rig.eventsStartingWith("review:"), QStringList({"review:一番", "review:二番"}));
    QVERIFY(rig.log.contains("trace:設定が変わりました。一番、二番 を再送します。"));
    QVERIFY(!rig.retry.retryPending());
    QVERIFY(rig.retry.failedReviews().isEmpty());
    QVERIFY(rig.storedPage(1).contains("running-1"));
}

void TestRetry::freshSendStartsANewStreak_data()
{
    QTest::addColumn<bool>("newAddress");
    QTest::newRow("new address") << true;
    QTest::newRow("今すぐ転送 at the same address") << false;
}

// Two failed sends have doubled the wait; a send the program did not start
// as a retry fails again and waits 30 s with a box of its own, and its
// success ends the streak.
void TestRetry::freshSendStartsANewStreak()
{
    QFETCH(bool, newAddress);
    RetryRig rig;
    QVERIFY2(rig.start({.failLogIns = 3}), qPrintable(rig.server.errorString()));
    rig.addReview("一番");

    QVERIFY(rig.sendAll());
    QVERIFY(rig.retryNow());
    QCOMPARE(rig.retry.attempt(), 2);

    if (newAddress) {
        rig.linkAddress = "10.9.9.9";
        QVERIFY(rig.retryNow()); // the check finds it and sends everything
    } else {
        QVERIFY(rig.sendAll());
    }
    QCOMPARE(rig.retry.attempt(), 1);
    QCOMPARE(rig.retry.retryAt(), rig.clock.time.addSecs(30));
    QCOMPARE(rig.eventsStartingWith("box:"), QStringList{"box:" + REFUSED_BOX});

    QVERIFY(rig.retryNow());
    QVERIFY(!rig.retry.retryPending());
    QVERIFY(rig.storedPage(0).contains(newAddress ? "10.9.9.9" : "10.1.2.3"));
}

// With the link gone there is nothing to retry at: the next address gets a
// fresh send.
void TestRetry::linkDownEndsTheStreak()
{
    RetryRig rig;
    QVERIFY2(rig.start({.failStores = 1}), qPrintable(rig.server.errorString()));
    rig.addReview("一番");
    QVERIFY(rig.sendAll());
    QVERIFY(rig.retry.retryPending());

    rig.linkAddress = QString();
    rig.log.clear();
    rig.retry.retryNow();
    QVERIFY(!rig.transfer.inProgress());
    QVERIFY(rig.eventsStartingWith("review:").isEmpty());
    QVERIFY(!rig.retry.retryPending());
    QVERIFY(rig.retry.failedReviews().isEmpty());
}

QTEST_GUILESS_MAIN(TestRetry)
#include "tst_retry.moc"

void TestRetry::failureNoRetryMendsWaitsForTheUser_data()
{
    QTest::addColumn<QString>("server"); // "example", "refusing" or empty: the rig's own
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing directory (550)") << ""
                                             << "/gone"
                                             << "ディレクトリーを変更できません。切断しました。";
    QTest::newRow("upload refused for good (550)") << "refusing"
                                                   << "/"
                                                   << "アップロードできません。切断しました。";
    QTest::newRow("example server")
        << "example"
        << "/"
        << "FTPサーバーが例のままです。リモートのページでFTPサーバーのアドレスを入力してください。";
}

// The first review fails in a way only the user can mend, the second one
// for a while: only the second is sent again, and the tip names both.
void TestRetry::failureNoRetryMendsWaitsForTheUser()
{
    QFETCH(QString, server);
    QFETCH(QString, directory);
    QFETCH(QString, reason);

    RetryRig rig;
    QVERIFY2(rig.start({}), qPrintable(rig.server.errorString()));
    rig.addReview("一番");
    rig.addReview("二番");
    FtpServerProcess refusing;
    QVERIFY(refusing.start({.accounts = {{"rivo", PASSWORD, rig.home(), "elr"}}}));
    FtpServerProcess failingOnce;
    QVERIFY(failingOnce.start({.accounts = {{"rivo", PASSWORD, rig.home()}}, .failStores = 1}));
    ServerReview& first = rig.values.reviewTable[0];
    if (server == "example")
        first.editRemote = ServerReview::defaults().editRemote;
    else if (server == "refusing")
        first.editRemote = refusing.hostField();
    first.editDirectory = directory;
    rig.values.reviewTable[1].editRemote = failingOnce.hostField();

    QVERIFY(rig.sendAll());
    QCOMPARE(rig.retry.givenUpReviews(), (QMap<QString, QString>{{"一番", reason}}));
    QCOMPARE(rig.retry.failedReviews().keys(), QStringList{"二番"});
    QVERIFY(rig.log.contains("trace:「一番」は設定などを直すまで再試行しません。"));
    // The tip's start, all the notification area keeps, says when the next
    // try comes.
    QCOMPARE(rig.log.last(), "tray:2:idle:再試行 1 回目: 09:03 に再送します\n"
                             "「二番」09:03 アップロードできません。切断しました。\n"
                             "「一番」09:03 " +
                                 reason);

    rig.clock.time = rig.clock.time.addSecs(30);
    QVERIFY(rig.retryNow());
    QCOMPARE(rig.eventsStartingWith("review:"), QStringList{"review:二番"});
    QVERIFY(!rig.retry.retryPending());
    QVERIFY(rig.storedPage(1).contains("running-1"));
    // The review still failing keeps the tip until the user mends it.
    QCOMPARE(rig.log.last(), "tray:2:idle:「一番」09:03 " + reason);

    // Mended, it goes at once with the page it failed with; the review
    // already on the server is not sent again, and a second word changes
    // nothing.
    first.editRemote = rig.server.hostField();
    first.editDirectory = "/";
    QVERIFY(rig.run([&] { rig.retry.resendMended({"二番", "一番"}); }));
    QCOMPARE(rig.eventsStartingWith("review:"), QStringList{"review:一番"});
    QVERIFY(rig.log.contains("trace:設定が変わりました。一番 を再送します。"));
    QVERIFY(rig.storedPage(0).contains("running-0"));
    QVERIFY(rig.retry.givenUpReviews().isEmpty());
    QVERIFY(!rig.retry.retryPending());
    QCOMPARE(rig.log.last(), "tray:2:idle:転送しました（10.1.2.3）");
    QVERIFY(rig.run([&] { rig.retry.resendMended({"一番"}); }));
    QVERIFY(rig.eventsStartingWith("review:").isEmpty());
}
