#include "singleinstanceguard.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Two real rivo processes for the same user, each a desktop or a headless
// copy: the second ends at once with exit code 1 and a line naming the first,
// or hands its page request to the first, and leaves the first running; the lock of a process that
// died does not keep the next start out.
class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    static QString lockFile() { return SingleInstanceGuard::defaultLockFilePath(); }
    static QString socketFile()
    {
        return QFileInfo(lockFile()).dir().filePath(QStringLiteral("RIVO.socket"));
    }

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
    void init()
    {
        // A desktop copy ended by SIGTERM leaves its socket behind; the next
        // copy replaces it only once it holds the lock.
        QFile::remove(lockFile());
        QFile::remove(socketFile());
    }

    void secondStart_data()
    {
        QTest::addColumn<QStringList>("firstArguments");
        QTest::addColumn<QStringList>("secondArguments");
        QTest::addColumn<bool>("withDisplay");
        QTest::addColumn<int>("expectedCode");
        QTest::addColumn<QString>("language");     // RIVO_LANG of the second start
        QTest::addColumn<QString>("expectedLine"); // %1: the running copy's process id

        const QStringList desktop;
        const QStringList headless{QStringLiteral("--headless")};
        const QStringList endMessage{QStringLiteral("/et")};
        const QString jaDesktop = "RIVO: 既に RIVO（デスクトップ、pid %1）が動いています。\n";
        const QString jaHeadless = "RIVO: 既に RIVO（ヘッドレス、pid %1）が動いています。\n";
        const QString enDesktop = "RIVO: RIVO (desktop, pid %1) is already running.\n";
        const QString enHeadless = "RIVO: RIVO (headless, pid %1) is already running.\n";
        QTest::newRow("desktop twice") << desktop << desktop << true << 1 << "ja" << jaDesktop;
        // A scheduler or a dial-up script may start it where no display can
        // be reached.
        QTest::newRow("desktop, then a start without a display")
            << desktop << desktop << false << 1 << "ja" << jaDesktop;
        QTest::newRow("desktop, then headless")
            << desktop << headless << false << 1 << "ja" << jaDesktop;
        QTest::newRow("headless, then desktop")
            << headless << desktop << true << 1 << "ja" << jaHeadless;
        QTest::newRow("headless twice") << headless << headless << false << 1 << "ja" << jaHeadless;
        // The second start speaks the language of its own environment, before
        // it has opened anything.
        QTest::newRow("desktop twice, in English")
            << desktop << desktop << true << 1 << "en" << enDesktop;
        QTest::newRow("desktop, then a start without a display, in English")
            << desktop << desktop << false << 1 << "en" << enDesktop;
        QTest::newRow("headless, then desktop, in English")
            << headless << desktop << false << 1 << "en" << enHeadless;
        QTest::newRow("desktop, then headless, in English")
            << desktop << headless << false << 1 << "en" << enDesktop;
        // A request for a page is handed to the running copy and accepted.
        QTest::newRow("/et to the desktop")
            << desktop << endMessage << false << 0 << "ja" << QString();
        QTest::newRow("/et to headless")
            << headless << endMessage << false << 0 << "ja" << QString();
    }

    // The lock names the user, not the environment: a start from cron, su
    // or a script finds it however XDG_RUNTIME_DIR is set, or not set.
    void secondStartWhateverTheEnvironment_data()
    {
        QTest::addColumn<QString>("runtimeDir");
        QTest::newRow("unset") << "unset";
        QTest::newRow("relative") << "relative";
        QTest::newRow("symlinked") << "symlinked";
        QTest::newRow("another folder") << "another folder";
    }

    void secondStartWhateverTheEnvironment()
    {
        QFETCH(QString, runtimeDir);
        QProcess first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()), 10000);

        QTemporaryDir scratch;
        const QString own = scratch.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(own));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (runtimeDir == u"unset")
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else if (runtimeDir == u"relative")
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("runtime"));
        else if (runtimeDir == u"another folder")
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), own);
        else {
            QVERIFY(QFile::link(own, scratch.filePath(QStringLiteral("link"))));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                               scratch.filePath(QStringLiteral("link")));
        }
        QProcess second;
        second.setWorkingDirectory(scratch.path());
        second.setProcessEnvironment(environment);
        second.setProgram(QStringLiteral(RIVO_EXECUTABLE));
        second.start();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void secondStart()
    {
        QFETCH(QStringList, firstArguments);
        QFETCH(QStringList, secondArguments);
        QFETCH(bool, withDisplay);
        QFETCH(int, expectedCode);
        QFETCH(QString, language);
        QFETCH(QString, expectedLine);
        QProcess first;
        start(first, firstArguments);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()), 10000);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!withDisplay) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        environment.insert(QStringLiteral("RIVO_LANG"), language);
        second.setProcessEnvironment(environment);
        second.setProgram(QStringLiteral(RIVO_EXECUTABLE));
        second.setArguments(secondArguments);
        second.start();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), expectedCode);
        // One line that names the copy holding the lock and its process.
        const QString error = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(error, expectedLine.isEmpty() ? QString() : expectedLine.arg(first.processId()));
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void signalEndsTheCopyInOrder_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // Ended as by 終了: a normal exit that lets go of the lock and the socket.
    void signalEndsTheCopyInOrder()
    {
        QFETCH(int, signalNumber);
        QProcess copy;
        start(copy);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()), 10000);

        QCOMPARE(::kill(pid_t(copy.processId()), signalNumber), 0);

        QVERIFY(copy.waitForFinished(5000));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(lockFile()));
        QVERIFY(!QFileInfo::exists(socketFile()));
    }

    void signalBurstEndsTheCopyInOrder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lastLine"); // of standard error; empty: not checked
        QTest::newRow("desktop") << QStringList{} << QString();
        QTest::newRow("headless") << QStringList{QStringLiteral("--headless")}
                                  << QStringLiteral("RIVO を終了します。");
    }

    // A service manager, or a user pressing Ctrl-C again and again, keeps
    // signalling while the copy ends: it still ends in order, with its exit
    // code and its last line. SIGTERM goes without a pause until the process
    // is gone, through a pidfd, so no later process is hit.
    void signalBurstEndsTheCopyInOrder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lastLine);
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RIVO_LANG"), QStringLiteral("ja"));
        copy.setProcessEnvironment(environment);
        copy.setProgram(QStringLiteral(RIVO_EXECUTABLE));
        copy.setArguments(arguments);
        copy.start();
        QVERIFY(copy.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()), 10000);

        const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(copy.processId()), 0));
        QVERIFY2(pidfd >= 0, "pidfd_open");
        std::atomic<int> sent = 0;
        std::thread burst([pidfd, &sent] {
            while (::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) == 0)
                ++sent;
        });
        const bool ended = copy.waitForFinished(10000);
        if (!ended)
            copy.kill();
        burst.join();
        ::close(pidfd);

        QVERIFY(ended);
        QVERIFY2(sent >= 100, qPrintable(QString::number(sent)));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
        if (!lastLine.isEmpty()) {
            const QStringList lines =
                QString::fromUtf8(copy.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
            QVERIFY(!lines.isEmpty());
            QVERIFY2(lines.last().endsWith(lastLine), qPrintable(lines.last()));
        }
        QVERIFY(!QFileInfo::exists(lockFile()));
    }

    void startWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expectedLine");
        // The line names the way that needs no display.
        const QString japanese =
            "RIVO: ディスプレイに接続できません。デスクトップのないマシンでは rivo --headless "
            "を使ってください（README の「Run it on a server without a display」、man rivo）。\n";
        const QString english =
            "RIVO: Cannot connect to a display. On a machine without a desktop, use rivo "
            "--headless (README: \"Run it on a server without a display\"; man rivo).\n";
        QTest::newRow("/et, no display") << QStringList{"/et"} << QString() << "ja" << japanese;
        QTest::newRow("no arguments, no display") << QStringList{} << QString() << "ja" << japanese;
        QTest::newRow("/st, a display nobody serves") << QStringList{"/st"} << ":97"
                                                      << "ja" << japanese;
        QTest::newRow("no display, in English") << QStringList{} << QString() << "en" << english;
        QTest::newRow("/st, a display nobody serves, in English") << QStringList{"/st"} << ":97"
                                                                  << "en" << english;
    }

    // With no running copy to take the request and no display to open, the
    // start says so in one line and fails, without a core dump.
    void startWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(QString, language);
        QFETCH(QString, expectedLine);
        QProcess copy;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("RIVO_LANG"), language);
        copy.setProcessEnvironment(environment);
        copy.setProgram(QStringLiteral(RIVO_EXECUTABLE));
        copy.setArguments(arguments);
        copy.start();

        QVERIFY(copy.waitForFinished(10000));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QVERIFY(copy.exitCode() != 0);
        QCOMPARE(QString::fromUtf8(copy.readAllStandardError()), expectedLine);
        QVERIFY(!QFileInfo::exists(lockFile()));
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
