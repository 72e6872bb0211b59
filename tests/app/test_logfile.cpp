#include "fakeclock.h"
#include "logfile.h"
#include "loggedcontrols.h"
#include "tracewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

// What a user may find where the log goes.
enum class Planted {
    LinkToOthersFile, // rivo.log a link to another user's file
    LinkToFolder,     // rivo.log a link to a folder
    FolderIsLink,     // the log's folder a link to another folder
    OlderIsLink,      // rivo.log full, rivo.log.1 a link to another user's file
    OlderIsFolder,    // rivo.log full, rivo.log.1 a folder
    OthersFile,       // rivo.log another user's file
};

// A file of another user where the machine lets the test make one (as
// root), else one of this user's that stands for it.
bool writeBytes(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool makeOthersFile(const QString& path, const QByteArray& content)
{
    return writeBytes(path, content) &&
           (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
}

QStringList streamLines(std::FILE* stream)
{
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, stream))
        bytes.append(buffer, qsizetype(n));
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    lines.removeLast();
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Planted)

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void linesCarryTheLocalTime();
    void ownerAloneMayReadIt();
    void fullFileIsRotatedOnce_data();
    void fullFileIsRotatedOnce();
    void unwritableFolderLosesOnlyTheFile();
    void plantedPathIsRefusedOnce_data();
    void plantedPathIsRefusedOnce();
    void defaultPathFollowsTheStateHome();
    void burstIsWholeWhenTheProgramStops();
    void pathIsCheckedAgainAfterABurst_data();
    void pathIsCheckedAgainAfterABurst();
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

    {
        LogFile log(path, clock);
        QVERIFY(log.append("first"));
        QCOMPARE(QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077), ownerOnly);
    }

    // A file left readable by others (by hand, an older copy) is narrowed.
    QFile(path).setPermissions(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    LogFile later(path, clock);
    QVERIFY(later.append("second"));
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

void TestLogFile::plantedPathIsRefusedOnce_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<QString>("reason"); // after the log's folder

    QTest::newRow("log a link to another user's file")
        << Planted::LinkToOthersFile << "/rivo.log はシンボリックリンクです";
    QTest::newRow("log a link to a folder")
        << Planted::LinkToFolder << "/rivo.log はシンボリックリンクです";
    QTest::newRow("log folder a link") << Planted::FolderIsLink << " はシンボリックリンクです";
    QTest::newRow("older log a link to another user's file")
        << Planted::OlderIsLink << "/rivo.log.1 はシンボリックリンクです";
    QTest::newRow("older log a folder")
        << Planted::OlderIsFolder << "/rivo.log.1 は普通のファイルではありません";
    QTest::newRow("log another user's file")
        << Planted::OthersFile << "/rivo.log はほかのユーザー（uid 65534）のものです";
}

// Nothing reaches a file or folder that is not the user's own; the trace
// (standard error for the copy without a display, the window's trace and
// standard error for the desktop copy) says so once, and goes on.
void TestLogFile::plantedPathIsRefusedOnce()
{
    QFETCH(Planted, planted);
    QFETCH(QString, reason);
    if (planted == Planted::OthersFile && ::geteuid() != 0)
        QSKIP("only root can make a file of another user");

    QTemporaryDir home;
    QTemporaryDir others;
    const QString folder = home.filePath("state/VEQ/RIVO");
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    const QString path = folder + "/rivo.log";
    const QString othersFile = others.filePath("theirs.log");
    const QByteArray theirs = "their own lines\n";
    QVERIFY(makeOthersFile(othersFile, theirs));
    const QByteArray full(200, 'x');
    if (planted != Planted::FolderIsLink)
        QVERIFY(QDir().mkpath(folder));
    switch (planted) {
    case Planted::LinkToOthersFile:
        QVERIFY(QFile::link(othersFile, path));
        break;
    case Planted::LinkToFolder:
        QVERIFY(QFile::link(others.path(), path));
        break;
    case Planted::FolderIsLink:
        QVERIFY(QFile::link(others.path(), folder));
        break;
    case Planted::OlderIsLink:
        QVERIFY(writeBytes(path, full));
        QVERIFY(QFile::link(othersFile, path + ".1"));
        break;
    case Planted::OlderIsFolder:
        QVERIFY(writeBytes(path, full));
        QVERIFY(QDir().mkpath(path + ".1"));
        break;
    case Planted::OthersFile:
        QVERIFY(makeOthersFile(path, theirs));
        break;
    }

    FakeClock clock;
    LogFile log(path, clock, 100);
    std::FILE* stream = std::tmpfile();
    QVERIFY(stream);
    auto closeStream = qScopeGuard([stream] { std::fclose(stream); });
    TraceWriter trace(stream, &log);
    trace.write("> USER rivo");
    trace.write("> PASS ******");
    const QString told = "! ログファイルに書き込みません: " + folder + reason;
    QCOMPARE(streamLines(stream), QStringList({"> USER rivo", told, "> PASS ******"}));

    QCOMPARE(readFileBytes(othersFile), theirs);
    QCOMPARE(QDir(others.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"theirs.log"});

    // The desktop copy tells it in its window, once.
    LogFile windowLog(path, clock, 100);
    WindowTrace window;
    LoggedControls controls(window, windowLog, clock);
    controls.appendTrace("first");
    controls.appendTrace("second");
    QCOMPARE(window.trace, QStringList({"09:03:07 first", "09:03:07 " + told, "09:03:07 second"}));
}

// A send writes a line for every command and reply, and the program may end
// right after it: every line is in the file, in order, without the event
// loop turning once more.
void TestLogFile::burstIsWholeWhenTheProgramStops()
{
    QTemporaryDir dir;
    FakeClock clock;
    const QString path = dir.filePath("rivo.log");
    QStringList expected;
    WindowTrace window;
    {
        LogFile log(path, clock);
        LoggedControls controls(window, log, clock);
        for (int i = 0; i < 3000; ++i) {
            controls.appendTrace(QStringLiteral("< 250 line %1").arg(i));
            expected << QStringLiteral("1999-07-05 09:03:07 < 250 line %1").arg(i);
        }
    }
    QCOMPARE(linesOf(path), expected);
    QCOMPARE(window.trace.size(), 3000);
    QCOMPARE(window.trace.last(), "09:03:07 < 250 line 2999");
}

void TestLogFile::pathIsCheckedAgainAfterABurst_data()
{
    QTest::addColumn<bool>("planted"); // a link put in the file's place, or the file moved away
    QTest::newRow("file moved away") << false;
    QTest::newRow("link planted") << true;
}

// The file is held open only while lines come in: what happens to its place
// afterwards is met at the next line, as for a file never opened.
void TestLogFile::pathIsCheckedAgainAfterABurst()
{
    QFETCH(bool, planted);
    QTemporaryDir dir;
    QTemporaryDir others;
    const QString othersFile = others.filePath("theirs.log");
    QVERIFY(makeOthersFile(othersFile, "their own lines\n"));
    FakeClock clock;
    const QString path = dir.filePath("rivo.log");
    LogFile log(path, clock);
    QVERIFY(log.append("first"));
    QVERIFY(QFile::rename(path, path + ".moved"));
    if (planted)
        QVERIFY(QFile::link(othersFile, path));
    QTest::qWait(LogFile::HOLD_MS + 200);

    QCOMPARE(log.append("second"), !planted);

    QCOMPARE(linesOf(path + ".moved"), QStringList{"1999-07-05 09:03:07 first"});
    QCOMPARE(readFileBytes(othersFile), "their own lines\n");
    if (!planted)
        QCOMPARE(linesOf(path), QStringList{"1999-07-05 09:03:07 second"});
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_logfile.moc"
