/*
 * Checks FailureState, which turns per-review upload outcomes into notices. The rows expect a
 * notification only when the first review starts failing and when the last failing review
 * recovers, with nothing for retries or for more failures in between. Each record call gives a
 * FailureNotice whose failing flag and optional notification pair are compared with the table. In
 * that pair, first holds the heading compared with FAILED or RECOVERED and second the
 * review-qualified detail. forgetAllBut drops reviews outside the given set and can itself yield
 * the recovery notice.
 */
#include "failurewatch.h"

#include <QtTest>

namespace {

// Headings are compared verbatim with notification->first, so they must match the text
// FailureState builds.
const QString FAILED = QStringLiteral("RIVO: 転送できませんでした");
const QString RECOVERED = QStringLiteral("RIVO: 転送できました");

} // namespace

class TestFailureState : public QObject {
    Q_OBJECT

private slots:
    void notifiesStreakStartAndRecoveryOnly_data();
    void notifiesStreakStartAndRecoveryOnly();
    void forgottenReviewNoLongerFails();
};

void TestFailureState::notifiesStreakStartAndRecoveryOnly_data()
{
    // Each upload: "review+" succeeded, "review-" failed.
    QTest::addColumn<QStringList>("uploads");
    // Lines up with uploads index by index.
    QTest::addColumn<QStringList>("notifications"); // one per upload, "" for none
    QTest::addColumn<bool>("failing");

    QTest::newRow("all well") << QStringList{"A+", "B+", "A+"} << QStringList{"", "", ""} << false;
    QTest::newRow("first failure tells, retries do not")
        << QStringList{"A-", "A-", "A-"} << QStringList{FAILED, "", ""} << true;
    QTest::newRow("recovery tells once")
        << QStringList{"A-", "A-", "A+", "A+"} << QStringList{FAILED, "", RECOVERED, ""} << false;
    QTest::newRow("a second review failing in the streak tells nothing")
        << QStringList{"A-", "B-", "A+"} << QStringList{FAILED, "", ""} << true;
    // After A+ only B is still failing, so the recovery notice waits for B+.
    QTest::newRow("recovered only when every review is")
        << QStringList{"A-", "B-", "A+", "B+"} << QStringList{FAILED, "", "", RECOVERED} << false;
    QTest::newRow("a new streak tells again")
        << QStringList{"A-", "A+", "B-"} << QStringList{FAILED, RECOVERED, FAILED} << true;
    QTest::newRow("another review's success is no recovery")
        << QStringList{"A-", "B+"} << QStringList{FAILED, ""} << true;
}

void TestFailureState::notifiesStreakStartAndRecoveryOnly()
{
    QFETCH(QStringList, uploads);
    QFETCH(QStringList, notifications);
    QFETCH(bool, failing);

    FailureState state;
    QStringList told;
    FailureNotice last;
    for (const QString& upload : uploads) {
        // The first character names the review and the trailing sign gives the outcome, so "B-" is
        // review B failing.
        const QString review = upload.left(1);
        const bool ok = upload.endsWith('+');
        last = state.record(review, ok, "アップロードできません。切断しました。");
        // An empty string for a call with no notification keeps told aligned with notifications.
        told << (last.notification ? last.notification->first : QString());
    }
    QCOMPARE(told, notifications);
    QCOMPARE(last.failing, failing);
    // failures() is expected to be non-empty exactly when the last notice says failing.
    QCOMPARE(!state.failures().isEmpty(), failing);
}

void TestFailureState::forgottenReviewNoLongerFails()
{
    FailureState state;
    const FailureNotice first = state.record("旧", false, "FTPサーバーが見つかりません。");
    QVERIFY(first.notification);
    // The detail puts the review name in corner brackets ahead of the reason passed to record.
    QCOMPARE(first.notification->second, "「旧」: FTPサーバーが見つかりません。");
    // 旧 is still in the kept set, so its failure stands and no notice comes.
    QVERIFY(!state.forgetAllBut({"旧", "新"}).notification);
    // Dropping the only failing review counts as recovery.
    const FailureNotice gone = state.forgetAllBut({"新"});
    QVERIFY(!gone.failing);
    QCOMPARE(gone.notification->first, RECOVERED);
}

QTEST_GUILESS_MAIN(TestFailureState)
#include "tst_failurestate.moc"
