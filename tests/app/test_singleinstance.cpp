#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

// Two real rivo processes for the same user: the second ends at once with
// exit code 1 and leaves the first running; the lock of a process that died
// does not keep the next start out.
class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    static QString lockFile() { return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/RIVO.lock"; }

    static void start(QProcess& process, const QStringList& arguments = {})
    {
        process.setProgram(QStringLiteral(RIVO_EXECUTABLE));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
        QVERIFY(process.waitForStarted());
    }

    static void stop(QProcess& process)
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }

private slots:
    void init() { QFile::remove(lockFile()); }

    void secondStartEndsWithCodeOne_data()
    {
        QTest::addColumn<bool>("withDisplay");

        QTest::newRow("from the desktop") << true;
        // A scheduler or a dial-up script may ask for the end message where
        // no display can be reached.
        QTest::newRow("from a place without a display") << false;
    }

    void secondStartEndsWithCodeOne()
    {
        QFETCH(bool, withDisplay);
        QProcess first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile()), 10000);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!withDisplay) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        second.setProcessEnvironment(environment);
        second.setProgram(QStringLiteral(RIVO_EXECUTABLE));
        second.setArguments({QStringLiteral("/et")});
        second.start();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void lockOfADeadProcessIsTakenOver()
    {
        QProcess first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile()), 10000);
        first.kill(); // no chance to remove its lock
        QVERIFY(first.waitForFinished());
        QVERIFY(QFileInfo::exists(lockFile()));

        QProcess next;
        start(next);
        QVERIFY(!next.waitForFinished(1500));
        QCOMPARE(next.state(), QProcess::Running);
        stop(next);
    }

    void startAfterTheFirstHasEndedSucceeds()
    {
        QProcess first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile()), 10000);
        stop(first);

        QProcess next;
        start(next);
        QVERIFY(!next.waitForFinished(1500));
        stop(next);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
