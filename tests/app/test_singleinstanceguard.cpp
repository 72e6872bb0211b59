#include "singleinstanceguard.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(SingleInstanceGuard::Result)

// Only a lock held by another copy keeps the program out; a lock file that
// cannot be made at all is not taken for a second copy.
class TestSingleInstanceGuard : public QObject {
    Q_OBJECT

private slots:
    void acquire_data()
    {
        QTest::addColumn<QString>("lockFile");
        QTest::addColumn<bool>("heldByAnother");
        QTest::addColumn<SingleInstanceGuard::Result>("expected");
        QTest::newRow("free") << "RIVO.lock" << false << SingleInstanceGuard::Result::Acquired;
        QTest::newRow("held") << "RIVO.lock" << true
                              << SingleInstanceGuard::Result::RunningElsewhere;
        QTest::newRow("folder missing")
            << "missing/RIVO.lock" << false << SingleInstanceGuard::Result::Unavailable;
    }

    void acquire()
    {
        QFETCH(QString, lockFile);
        QFETCH(bool, heldByAnother);
        QFETCH(SingleInstanceGuard::Result, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(lockFile);

        // QLockFile locks per process too, so a second guard in this process
        // stands for the other copy.
        SingleInstanceGuard other(path);
        if (heldByAnother)
            QCOMPARE(other.acquire(), SingleInstanceGuard::Result::Acquired);

        SingleInstanceGuard guard(path);
        QCOMPARE(guard.acquire(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "test_singleinstanceguard.moc"
