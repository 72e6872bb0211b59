#include "fakeclock.h"
#include "logfile.h"
#include "loggedcontrols.h"
#include "tracewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class WindowTrace : public SendControls {
public:
    QStringList trace;
    void showAddress(const QString&) override {}
    void showReviewName(const QString&) override {}
    void showTransferState(const QString&) override {}
    void appendTrace(const QString& line) override { trace << line; }
    void setSendEnabled(bool) override {}
    void stopCheckTimer() override {}
    void startCheckTimer() override {}
    void closeMainWindow() override {}
};

} // namespace

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void linesCarryTheLocalTime();
    void ownerAloneMayReadIt();
    void fullFileIsRotatedOnce_data();
    void fullFileIsRotatedOnce();
    void unwritableFolderLosesOnlyTheFile();
    void defaultPathFollowsTheStateHome();
};

// The window shows the time of day, the file the date as well; a server's
// line break or escape never splits or colours a line.
void TestLogFile::linesCarryTheLocalTime()
{
    QTemporaryDir dir;
    FakeClock clock;
    LogFile log(dir.filePath("state/rivo.log"), clock);
    WindowTrace window;
    LoggedControls controls(window, log, clock);

    controls.appendTrace("> USER rivo");
    controls.appendTrace("< 530 no\r\nway \x1b[31m");
    QCOMPARE(window.trace,
             QStringList({"09:03:07 > USER rivo", "09:03:07 < 530 no\r\nway \x1b[31m"}));
    QCOMPARE(linesOf(log.path()), QStringList({"1999-07-05 09:03:07 > USER rivo",
                                               "1999-07-05 09:03:07 < 530 no way \uFFFD[31m"}));

    // The copy without a window writes the same lines through its trace.
    TraceWriter trace(stdout, &log);
    trace.write("アドレス: 10.1.2.3");
    QCOMPARE(linesOf(log.path()).last(), "1999-07-05 09:03:07 アドレス: 10.1.2.3");
}

void TestLogFile::ownerAloneMayReadIt()
{
    QTemporaryDir dir;
    FakeClock clock;
    const QString path = dir.filePath("rivo.log");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    LogFile log(path, clock);
    QVERIFY(log.append("first"));
    QCOMPARE(QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077), ownerOnly);

    // A file left readable by others (by hand, an older copy) is narrowed.
    QFile(path).setPermissions(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(log.append("second"));
    QCOMPARE(QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077), ownerOnly);
    QCOMPARE(linesOf(path).size(), 2);
}

void TestLogFile::fullFileIsRotatedOnce_data()
{
    QTest::addColumn<int>("entryLength");
    QTest::addColumn<int>("entries");
    QTest::newRow("short lines") << 10 << 200;
    QTest::newRow("a line longer than the cap") << 5000 << 3;
}

// The live file never grows far past the cap, one older file is kept, and
// the newest line is always in the live file.
void TestLogFile::fullFileIsRotatedOnce()
{
    QFETCH(int, entryLength);
    QFETCH(int, entries);
    QTemporaryDir dir;
    FakeClock clock;
    const qint64 cap = 1000;
    LogFile log(dir.filePath("rivo.log"), clock, cap);
    const qint64 lineBytes = 20 + entryLength + 1;

    for (int i = 0; i < entries; ++i) {
        QVERIFY(log.append(QString::number(i % 10).repeated(entryLength)));
        QVERIFY(QFileInfo(log.path()).size() <= std::max(cap, lineBytes));
    }
    QVERIFY(QFile::exists(log.path() + ".1"));
    QVERIFY(!QFile::exists(log.path() + ".2"));
    QVERIFY(QFileInfo(log.path() + ".1").size() <= std::max(cap, lineBytes));
    QVERIFY(linesOf(log.path())
                .last()
                .endsWith(QString::number((entries - 1) % 10).repeated(entryLength)));
}

void TestLogFile::unwritableFolderLosesOnlyTheFile()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("state"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    FakeClock clock;
    LogFile log(dir.filePath("state/VEQ/rivo.log"), clock);
    QVERIFY(!log.append("lost"));
}

void TestLogFile::defaultPathFollowsTheStateHome()
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/var/tmp/state");
    QCOMPARE(LogFile::defaultPath(), "/var/tmp/state/VEQ/RIVO/rivo.log");
    qputenv("XDG_STATE_HOME", "relative/ignored");
    QCOMPARE(LogFile::defaultPath(), QDir::homePath() + "/.local/state/VEQ/RIVO/rivo.log");
    qputenv("XDG_STATE_HOME", saved);
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_logfile.moc"
