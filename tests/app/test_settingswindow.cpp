/*
 * Checks that a SettingsWindow, whose form is built only on its first open(), behaves like a
 * FormMain built at start and loaded with LoadSettings. Each test writes the settings store by
 * hand or leaves it absent, then builds a reference FormMain and a SettingsWindow from it. It
 * compares the values read, the check timer and tray actions those values drive, the status and
 * trace shown, and the messages raised, both after load() and again after open(). The order is
 * always load() first, then any driven steps, then open(). init() clears the store before every
 * row, so rows never see each other's settings.
 */
#include "fakeclock.h"
#include "filechooser.h"
#include "formmain.h"
#include "framedrawn.h"
#include "logfile.h"
#include "loggedcontrols.h"
#include "passwordprotector.h"
#include "programvalues.h"
#include "recordingmessageboxes.h"
#include "rivoerror.h"
#include "settingswindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Answers both the HTML-file and key-file requests with no choice, so the code under test takes
// its path for "no file chosen".
class NoFiles : public FileChooser {
public:
    std::optional<QString> chooseHtmlFile(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseKeyFile(const QString&) override { return std::nullopt; }
};

// The name QSettings gives the native user-scope store for "VEQ"/"RIVO". The tests read and write
// this same store when they stand in for the program.
QString settingsFileName()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "VEQ", "RIVO").fileName();
}

// A settings file as a user writes it by hand.
void writeSettingsFile(const QByteArray& text)
{
    const QString name = settingsFileName();
    // Makes the parent folders first, because on a fresh profile the store's folder may not exist
    // yet and open() would fail.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    // A short write is fatal, because a partly written file would test different input from the
    // row's text and could still pass.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(name));
}

QStringList linesOf(const QString& path)
{
    // A log that cannot be opened counts as no lines, so a missing file fails the comparison
    // instead of aborting the test.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, and any blank line.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Every value the rest of the program reads, one line each.
QStringList readings(const LiveSettings& settings)
{
    // Each value carries its name, so a failing QCOMPARE shows which reading differs. Review names
    // are joined with '|', and the four parts of the address source are packed into one line with
    // the kind as its integer.
    const AddressSourceChoice source = settings.addressSourceChoice();
    return {"name=" + settings.adminName(),
            "email=" + settings.adminEmail(),
            "reviews=" + settings.reviewNames().join(u'|'),
            "forward=" + QString::number(settings.forward()),
            "startEnd=" + QString::number(settings.startEnd()),
            "rasDisconnect=" + QString::number(settings.rasDisconnect()),
            "ras=" + QString::number(settings.ras()),
            "timeSchedule=" + QString::number(settings.timeSchedule()),
            "hour=" + settings.scheduleHourText(),
            "minute=" + settings.scheduleMinuteText(),
            "durationMin=" + settings.durationMinText(),
            "homePage=" + settings.homePageUrl(),
            "source=" + QString::number(int(source.kind)) + u'|' + source.interfaceName + u'|' +
                QString::number(source.ipv6) + u'|' + source.webServiceUrl};
}

// What the window's rules drive outside the window.
QStringList outsideStates(const QTimer* timer, const QAction* start, const QAction* end,
                          const QAction* message)
{
    // The check timer's interval and running state, and whether the tray's start, end and message
    // actions are visible.
    return {"interval=" + QString::number(timer->interval()),
            "checking=" + QString::number(timer->isActive()),
            "SS=" + QString::number(start->isVisible()), "SE=" + QString::number(end->isVisible()),
            "SM=" + QString::number(message->isVisible())};
}

// The same shape taken from the parts a SettingsWindow holds before its form exists, so they can
// be compared with a built FormMain.
QStringList outsideStates(const WindowParts& parts)
{
    return outsideStates(parts.timrCheck, parts.pmnuTray_SS, parts.pmnuTray_SE, parts.pmnuTray_SM);
}

QStringList outsideStates(const FormMain& form)
{
    return outsideStates(form.timrCheck(), form.pmnuTray_SS(), form.pmnuTray_SE(),
                         form.pmnuTray_SM());
}

// The window's status fields and trace once the frame is drawn, and whether
// a send can be asked for.
QStringList shownStatus(FormMain& form)
{
    // When frameDrawn() reports false, this returns one readable marker line instead of reading
    // the fields. A comparison then fails on that line rather than on stale text.
    if (!frameDrawn(form))
        return {"the window held its status back"};
    return {form.findChild<QLineEdit*>("editIP")->text(),
            form.findChild<QLineEdit*>("editReview")->text(),
            form.findChild<QLineEdit*>("editTransfer")->text(),
            form.findChild<QPlainTextEdit*>("memoCondition")->toPlainText(),
            QString::number(form.findChild<QPushButton*>("bttnSend")->isEnabled()),
            QString::number(form.pmnuTray_S()->isEnabled())};
}

// Steps of the check and the upload: "address:TEXT", "review:TEXT",
// "state:TEXT", "trace:TEXT", "send:0|1", "lines:N" (N numbered lines).
void drive(SendControls& controls, const QStringList& steps)
{
    // Each step is split at its first colon only, so the text after it may hold colons or be
    // empty. For example, "trace:" appends an empty line.
    for (const QString& step : steps) {
        const QString kind = step.section(u':', 0, 0);
        const QString text = step.section(u':', 1);
        if (kind == u"address")
            controls.showAddress(text);
        else if (kind == u"review")
            controls.showReviewName(text);
        else if (kind == u"state")
            controls.showTransferState(text);
        else if (kind == u"trace")
            controls.appendTrace(text);
        else if (kind == u"send")
            controls.setSendEnabled(text == u"1");
        else if (kind == u"lines")
            for (int i = 0; i < text.toInt(); ++i)
                controls.appendTrace(QStringLiteral("line %1").arg(i));
        else
            qFatal("unknown step %s", qPrintable(step));
    }
}

} // namespace

// The settings window made on its first opening: until then the program
// reads the settings and keeps the status as a window made at start would.
class TestSettingsWindow : public QObject {
    Q_OBJECT

private slots:
    // The store is removed both as a directory and as a file, because one test replaces the
    // settings file with a directory. Each row then starts with nothing stored.
    void init()
    {
        QDir(settingsFileName()).removeRecursively();
        QFile::remove(settingsFileName());
    }

    void settingsReadAsTheWindowReadsThem_data()
    {
        // Each row is raw INI text. Keys hold %7C where the stored name has '|', which is how
        // QSettings encodes that character in INI keys.
        QTest::addColumn<QByteArray>("file");
        // An empty array writes an empty file, which reads the same as a store with no keys.
        QTest::newRow("nothing stored") << QByteArray();
        QTest::newRow("every choice on")
            << QByteArray("[User]\neditName%7CText=山田 太郎\neditEmail%7CText=taro@example.org\n"
                          "[Misc]\ncboxForward%7CChecked=1\ncboxStartEnd%7CChecked=1\n"
                          "cboxRASDisconnect%7CChecked=1\ncboxRAS%7CChecked=1\n"
                          "cboxTimeSchedule%7CChecked=1\ntbarDurationMin%7CPosition=9\n"
                          "tbarDurationSec%7CPosition=59\nsedtTimeSchedule_End_H%7CValue=23\n"
                          "sedtTimeSchedule_End_M%7CValue=5\n");
        // The row names state the expected correction. The test itself only demands that the lazy
        // window and the built form read the same result.
        QTest::newRow("interval below ten seconds springs back")
            << QByteArray("[Misc]\ncboxRAS%7CChecked=1\ntbarDurationMin%7CPosition=0\n"
                          "tbarDurationSec%7CPosition=3\n");
        QTest::newRow("interval out of range")
            << QByteArray("[Misc]\ncboxRAS%7CChecked=1\ntbarDurationMin%7CPosition=99\n"
                          "tbarDurationSec%7CPosition=-4\n");
        QTest::newRow("hang-up without start and end pages")
            << QByteArray("[Misc]\ncboxStartEnd%7CChecked=0\ncboxRASDisconnect%7CChecked=1\n");
        QTest::newRow("schedule without the check")
            << QByteArray("[Misc]\ncboxRAS%7CChecked=0\ncboxTimeSchedule%7CChecked=1\n");
        QTest::newRow("end time out of range")
            << QByteArray("[Misc]\nsedtTimeSchedule_End_H%7CValue=99\n"
                          "sedtTimeSchedule_End_M%7CValue=-3\n");
        QTest::newRow("named interface")
            << QByteArray("[Misc]\ndropAddressSource%7CItemIndex=1\n"
                          "dropInterface%7CText=\"  wan0 \"\ncboxIPv6%7CChecked=1\n");
        QTest::newRow("web service")
            << QByteArray("[Misc]\ndropAddressSource%7CItemIndex=3\n"
                          "editServiceUrl%7CText=\" https://ip.example.org/ \"\n");
        QTest::newRow("unknown source") << QByteArray("[Misc]\ndropAddressSource%7CItemIndex=17\n");
        // In the C++ source, "\\r\\n" puts a backslash escape into the file, which QSettings reads
        // back as a line break in the value. The backslashes in "mirror\Remote\..." are how INI
        // form writes nested groups.
        QTest::newRow("reviews and a password typed by hand")
            << QByteArray("[Service]\ndropServerReview%7CItems%7CText=main\\r\\nmirror\\r\\n\n"
                          "mirror\\Remote\\editRemote%7CText=ftp.example.org:2121\n"
                          "mirror\\Remote\\editPassword%7CText=typed\n"
                          "mirror\\Remote\\cboxTiming%7CChecked=1\n");
        QTest::newRow("other home page")
            << QByteArray("[Misc]\nurlHomePage%7CURL=https://other.example.org/\n");
    }

    void settingsReadAsTheWindowReadsThem()
    {
        QFETCH(QByteArray, file);
        writeSettingsFile(file);
        // Both the reference and the window report through the same boxes, so the final empty
        // check covers both paths.
        RecordingMessageBoxes boxes;
        NoFiles files;

        ProgramValues referenceValues;
        FormMain reference(referenceValues, boxes, files);
        reference.LoadSettings();

        ProgramValues values;
        SettingsWindow window(values, boxes, files);
        window.load();
        // load() alone must leave the form unbuilt, yet every reading below must already match the
        // built reference.
        QVERIFY(!window.isMade());
        QCOMPARE(readings(window), readings(reference));
        QVERIFY(values.reviewTable == referenceValues.reviewTable);
        QCOMPARE(outsideStates(window.parts()), outsideStates(reference));

        window.open();
        // After open() the form exists, and the values it shows must still match those the
        // reference read.
        QVERIFY(window.isMade());
        QCOMPARE(readings(window), readings(reference));
        QVERIFY(values.reviewTable == referenceValues.reviewTable);
        QCOMPARE(outsideStates(window.parts()), outsideStates(reference));
        QVERIFY(boxes.messages.isEmpty());
    }

    void keptStatusShowsWhenOpened_data()
    {
        // The rows at TRACE_LINES test trimming at the trace's kept count, with empty and
        // several-line entries placed right at that edge.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing shown") << QStringList{};
        QTest::newRow("the last text of each field")
            << QStringList{"address:未接続です。", "address:192.0.2.7", "review:main",
                           "state:送信中",         "state:完了",        "trace:one"};
        QTest::newRow("send switched off") << QStringList{"send:0"};
        QTest::newRow("send off and on again") << QStringList{"send:0", "send:1"};
        QTest::newRow("empty lines first") << QStringList{"trace:", "trace:", "trace:x"};
        QTest::newRow("empty lines later") << QStringList{"trace:x", "trace:", "trace:"};
        QTest::newRow("lines of several lines") << QStringList{"trace:a\nb", "trace:\nc\n"};
        QTest::newRow("more lines than the trace keeps") << QStringList{
            "trace:first", QStringLiteral("lines:%1").arg(FormMain::TRACE_LINES + 7)};
        QTest::newRow("empty lines at the bound")
            << QStringList{"trace:first", QStringLiteral("lines:%1").arg(FormMain::TRACE_LINES),
                           "trace:", "trace:"};
        QTest::newRow("several-line lines at the bound")
            << QStringList{QStringLiteral("lines:%1").arg(FormMain::TRACE_LINES - 1),
                           "trace:x\ny\nz", "trace:last"};
    }

    void keptStatusShowsWhenOpened()
    {
        QFETCH(QStringList, steps);
        RecordingMessageBoxes boxes;
        NoFiles files;

        ProgramValues referenceValues;
        FormMain reference(referenceValues, boxes, files);
        reference.LoadSettings();
        // The reference and the window get the same steps. The window gets them while unmade, so
        // it must keep them until open().
        drive(reference, steps);

        ProgramValues values;
        SettingsWindow window(values, boxes, files);
        window.load();
        drive(window, steps);
        // Before open() only the tray send action can be seen. Its enabled state must already
        // follow any "send" steps.
        QCOMPARE(window.parts().pmnuTray_S->menuAction()->isEnabled(),
                 reference.pmnuTray_S()->isEnabled());
        window.open();
        // Once open, the form must show what the built form shows after the same steps: the last
        // text of each field, the trimmed trace and the send state.
        QCOMPARE(shownStatus(window.window()), shownStatus(reference));

        // Once open, the window itself shows what comes.
        drive(window, {"address:later", "trace:later"});
        drive(reference, {"address:later", "trace:later"});
        QCOMPARE(shownStatus(window.window()), shownStatus(reference));
    }

    // How the source learns of changes is told before the window is made,
    // and stands in its status when it opens; later news goes straight in.
    void changeDetectionShowsWhenOpened()
    {
        RecordingMessageBoxes boxes;
        NoFiles files;
        ProgramValues values;
        SettingsWindow window(values, boxes, files);
        window.load();
        window.showChangeDetection(QStringLiteral("すぐに通知（最後の変化 なし）"));
        window.open();
        // The field is looked up only after open(), and first holds the text given before the form
        // was built.
        auto* field = window.window().findChild<QLineEdit*>("editDetection");
        QCOMPARE(field->text(), QStringLiteral("すぐに通知（最後の変化 なし）"));
        window.showChangeDetection(QStringLiteral("すぐに通知（最後の変化 2026-12-16 07:29:41）"));
        QCOMPARE(field->text(), QStringLiteral("すぐに通知（最後の変化 2026-12-16 07:29:41）"));
    }

    void startMessagesAreNotRepeatedOnOpening_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message"); // a part of the one message
        // For the "key" row the message must name both reviews, in the program's own quoting.
        QTest::newRow("passwords that cannot be opened") << "key"
                                                         << "「A」、「B」";
        // An empty part always matches contains(), so this row checks only that exactly one
        // message appears.
        QTest::newRow("store that cannot be read") << "store"
                                                   << "";
    }

    void startMessagesAreNotRepeatedOnOpening()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        writeSettingsFile("[Service]\ndropServerReview%7CItems%7CText=A\\r\\nB\\r\\n\n");
        {
            RecordingMessageBoxes boxes;
            NoFiles files;
            ProgramValues values;
            FormMain form(values, boxes, files);
            form.LoadSettings();
            form.SaveSettings();
        }
        if (damage == u"key") {
            QVERIFY(QFile::remove(PasswordProtector::defaultKeyFilePath()));
        } else {
            QVERIFY(QFile::remove(settingsFileName()));
            // A directory in place of the settings file makes the store unreadable while still
            // present at its path.
            QVERIFY(QDir().mkdir(settingsFileName()));
        }

        RecordingMessageBoxes boxes;
        NoFiles files;
        ProgramValues values;
        SettingsWindow window(values, boxes, files);
        // The program shows a load's error itself.
        try {
            window.load();
        } catch (const RivoError& error) {
            boxes.showMessage(error.message());
        }
        QCOMPARE(boxes.messages.size(), 1);
        QVERIFY(boxes.messages[0].contains(message));
        window.open();
        // Opening must not repeat the start message or add a new one.
        QCOMPARE(boxes.messages.size(), 1);
    }

    void openingKeepsTheCheckPeriod()
    {
        // One minute and zero seconds makes the check period 60000 ms if it is read as minutes
        // plus seconds. This row only needs the timer to be running after load().
        writeSettingsFile("[Misc]\ncboxRAS%7CChecked=1\ntbarDurationMin%7CPosition=1\n"
                          "tbarDurationSec%7CPosition=0\n");
        RecordingMessageBoxes boxes;
        NoFiles files;
        ProgramValues values;
        SettingsWindow window(values, boxes, files);
        window.load();
        QTimer* timer = window.parts().timrCheck;
        QVERIFY(timer->isActive());
        // After waiting, remaining time is about 59700 ms. A restart inside open() would push it
        // back near the full period, above this value.
        QTest::qWait(300);
        const int remaining = timer->remainingTime();
        window.open();
        QVERIFY(timer->isActive());
        QVERIFY2(timer->remainingTime() <= remaining, "opening restarted the period");
    }

    void burstAcrossFramesKeepsEachLinesTime_data()
    {
        QTest::addColumn<bool>("hiddenAtOnce");
        QTest::newRow("window shown") << false;
        QTest::newRow("window hidden right after the last line") << true;
    }

    // Lines come faster than the window draws frames: each stands in the
    // window with the time it came at, in order, and is in the log at once
    // (a crash before the frame loses none of them there). A window hidden
    // before its frame shows the lines when it is shown again.
    void burstAcrossFramesKeepsEachLinesTime()
    {
        QFETCH(bool, hiddenAtOnce);
        QTemporaryDir dir;
        FakeClock clock;
        const QDateTime start = clock.time;
        LogFile log(dir.filePath("rivo.log"), clock);
        RecordingMessageBoxes boxes;
        NoFiles files;
        ProgramValues values;
        FormMain form(values, boxes, files);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        LoggedControls controls(form, log, clock);

        QStringList shown;
        QStringList logged;
        for (int frame = 0; frame < 3; ++frame) {
            for (int i = 0; i < 4; ++i) {
                clock.time = start.addSecs(10 * frame + i);
                const QString line = QStringLiteral("< 250 frame %1 line %2").arg(frame).arg(i);
                controls.appendTrace(line);
                // The window stamps with time of day only, while the log stamps with the full date
                // and time.
                shown << clock.time.toString("HH:mm:ss ") + line;
                logged << clock.time.toString("yyyy-MM-dd HH:mm:ss ") + line;
            }
            // The log is checked right after each batch, before any frame is awaited, so each line
            // must be written to the log at once.
            QCOMPARE(linesOf(log.path()), logged);
            // Frames are awaited after the first two batches only, so the last four lines are
            // still unshown when the hidden case hides the window.
            if (frame < 2)
                QVERIFY(frameDrawn(form));
        }
        if (hiddenAtOnce) {
            form.hide();
            // Hiding must not lose the pending lines, and the window must still report a drawn
            // frame.
            QVERIFY(frameDrawn(form));
            form.show();
        }
        QVERIFY(frameDrawn(form));
        // All twelve lines must stand in order, each with its own arrival time rather than the
        // time of the frame.
        QCOMPARE(form.findChild<QPlainTextEdit*>("memoCondition")->toPlainText(),
                 shown.join(u'\n'));
    }

    void trustedCertificateKeptBeforeOpening()
    {
        writeSettingsFile("[Service]\ndropServerReview%7CItems%7CText=A\\r\\nB\\r\\n\n");
        RecordingMessageBoxes boxes;
        NoFiles files;
        ProgramValues values;
        SettingsWindow window(values, boxes, files);
        window.load();
        // With two reviews stored, only index 1 takes a fingerprint. Indexes 2 and -1 must be
        // ignored without an error.
        window.keepTrustedCertificate(1, "AB:CD");
        window.keepTrustedCertificate(2, "no such review");
        window.keepTrustedCertificate(-1, "no such review");

        ProgramValues referenceValues;
        FormMain reference(referenceValues, boxes, files);
        // A separate form loaded from the store sees the kept fingerprint, so
        // keepTrustedCertificate stores it even though the window's form was never built.
        reference.LoadSettings();
        QCOMPARE(referenceValues.reviewTable[0].trustedCertificate, QString());
        QCOMPARE(referenceValues.reviewTable[1].trustedCertificate, QStringLiteral("AB:CD"));
        QCOMPARE(referenceValues.reviewTable[2].trustedCertificate, QString());
    }
};

// QTEST_MAIN runs every private slot, calling init() before each data row. The moc include is
// needed because this .cpp file declares a Q_OBJECT class.
QTEST_MAIN(TestSettingsWindow)
#include "test_settingswindow.moc"
