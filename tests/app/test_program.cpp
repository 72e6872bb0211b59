#include "dialup.h"
#include "fakeclock.h"
#include "filechooser.h"
#include "formconnectiontest.h"
#include "formmain.h"
#include "framedrawn.h"
#include "helpengine.h"
#include "logfile.h"
#include "program.h"
#include "recordingmessageboxes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

// A machine whose dial-up link is down unless a test gives it an address:
// every check then shows the not-connected texts and sends nothing. onCheck
// runs when a check reads the link.
class OfflineDialUp : public DialUp {
public:
    std::function<void()> onCheck;
    QString address;
    std::optional<QString> FindDialUpConnection() const override
    {
        return address.isEmpty() ? std::nullopt : std::optional<QString>("ppp0");
    }
    QString GetDialUpAddress() const override
    {
        if (onCheck)
            onCheck();
        return address;
    }
    bool HangUpAll(const std::function<void(const QString&)>&) override { return true; }
};

class NoFiles : public FileChooser {
public:
    std::optional<QString> chooseHtmlFile(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseKeyFile(const QString&) override { return std::nullopt; }
};

class RecordingOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened << url.fileName();
        return true;
    }
    QStringList opened;
};

struct Rig {
    FakeClock clock;
    OfflineDialUp dialUp;
    RecordingMessageBoxes boxes;
    NoFiles files;
    RecordingOpener opener;
    Program program;

    explicit Rig(const QStringList& arguments = {}, bool firstRun = false, bool tray = true)
        : program(arguments,
                  {clock, dialUp, boxes, files, opener, firstRun, [tray] { return tray; }})
    {
        program.FormCreate();
    }

    QAction* action(const QString& name)
    {
        const WindowParts& parts = program.settingsWindow().parts();
        for (QMenu* menu : {parts.pmnuTray, parts.pmnuSend, parts.pmnuHelp}) {
            if (auto* found = menu->findChild<QAction*>(name))
                return found;
        }
        qFatal("no action %s", qPrintable(name));
    }
    FormMain& window() { return program.settingsWindow().window(); }
    template <typename T> T* get(const QString& name) { return window().findChild<T*>(name); }
    // The address field as the frame that shows the last change draws it.
    QString editIP()
    {
        frameDrawn(window());
        return get<QLineEdit>("editIP")->text();
    }
    QString field(const QString& name) { return get<QLineEdit>(name)->text(); }
};

} // namespace

Q_DECLARE_METATYPE(MessageKind)

// The program's parts wired together: each menu item and timer reaches the
// handler it belongs to.
class TestProgram : public QObject {
    Q_OBJECT

private slots:
    // The TLS libraries are loaded by the first session, not at start: most
    // of a program's life is spent waiting. First, before any test connects.
    void startLoadsNoTlsLibrary()
    {
        Rig rig;
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.contains("libssl"));
        QVERIFY(!mapped.contains("libcrypto"));
    }

    void commandLineBecomesARequest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<MessageKind>("kind");
        QTest::newRow("none") << QStringList{} << false << MessageKind::StartMessage;
        QTest::newRow("/st") << QStringList{"/st"} << true << MessageKind::StartMessage;
        QTest::newRow("/ET") << QStringList{"/ET"} << true << MessageKind::EndMessage;
    }

    void commandLineBecomesARequest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, requested);
        QFETCH(MessageKind, kind);
        Rig rig(arguments);
        QCOMPARE(rig.program.values().sendRequested, requested);
        QCOMPARE(rig.program.values().sendKind, kind);
        QVERIFY(!rig.program.settingsWindow().isMade());
    }

    void helpItemsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("opened");
        QTest::newRow("contents") << "pmnuHelp_T" << 0 << "index.html";
        QTest::newRow("search") << "pmnuHelp_S" << 0 << "search.html";
        QTest::newRow("help on help") << "pmnuHelp_H" << 0 << "howto.html";
        QTest::newRow("this page: user") << "pmnuHelp_N" << 0 << "user.html";
        QTest::newRow("this page: misc") << "pmnuHelp_N" << 2 << "misc.html";
        QTest::newRow("this page: about") << "pmnuHelp_N" << 3 << "index.html";
    }

    void helpItemsOpenTheirPages()
    {
        QFETCH(QString, item);
        QFETCH(int, page);
        QFETCH(QString, opened);
        Rig rig;
        rig.get<QTabWidget>("pagePreferences")->setCurrentIndex(page);
        rig.action(item)->trigger();
        QCOMPARE(rig.opener.opened, QStringList{opened});
    }

    void sendItemsRunTheCheck_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<MessageKind>("kind");
        QTest::newRow("send menu, start") << "pmnuSend_S" << MessageKind::StartMessage;
        QTest::newRow("send menu, end") << "pmnuSend_E" << MessageKind::EndMessage;
        QTest::newRow("tray, start") << "pmnuTray_SS" << MessageKind::StartMessage;
        QTest::newRow("tray, end") << "pmnuTray_SE" << MessageKind::EndMessage;
    }

    void sendItemsRunTheCheck()
    {
        QFETCH(QString, item);
        QFETCH(MessageKind, kind);
        Rig rig;
        std::optional<MessageKind> kindChecked;
        rig.dialUp.onCheck = [&] { kindChecked = rig.program.values().sendKind; };
        rig.action(item)->trigger();
        // The check ran at once with the item's kind: offline, so the request
        // is dropped and takes its kind with it.
        QCOMPARE(kindChecked, std::optional(kind));
        QCOMPARE(rig.editIP(), QStringLiteral("未接続です。"));
        QCOMPARE(rig.program.values().sendKind, MessageKind::StartMessage);
        QVERIFY(!rig.program.values().sendRequested);
    }

    // The window's status says how the chosen source learns of changes, as
    // `rivo --status` does, and follows the choice once it is stored.
    void windowSaysHowTheSourceLearnsOfChanges()
    {
        // The source chosen here must not stay for the tests after this one.
        const auto forget = qScopeGuard([] {
            QSettings(QSettings::NativeFormat, QSettings::UserScope, "VEQ", "RIVO").clear();
        });
        Rig rig;
        const auto statusLine = [&rig] {
            const QStringList lines = rig.program.statusText().split(u'\n');
            const auto found = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
                return line.startsWith(QStringLiteral("変化の検出: "));
            });
            return found == lines.end() ? QString() : *found;
        };
        QCOMPARE(QStringLiteral("変化の検出: ") + rig.field("editDetection"), statusLine());

        auto* source = rig.get<QComboBox>("dropAddressSource");
        source->setCurrentIndex(3);
        rig.window().dropAddressSourceChange();
        rig.get<QLineEdit>("editServiceUrl")->setText("https://ip.example.org/");
        rig.window().bttnAcceptClick();
        QCOMPARE(rig.boxes.messages, QStringList());
        QCOMPARE(rig.field("editDetection"),
                 QStringLiteral("定期確認で問い合わせ（最後の変化 なし）"));
        QCOMPARE(QStringLiteral("変化の検出: ") + rig.field("editDetection"), statusLine());
    }

    void startChecksAtOnceWhenTheCheckIsOn_data()
    {
        QTest::addColumn<bool>("checkOn");
        QTest::newRow("check on") << true;
        QTest::newRow("check off") << false;
    }

    // The desktop copy, like the copy without a display, checks when it
    // starts, whatever the source: here the request of /st meets the link
    // down and is dropped. With the check off it waits for the next check.
    void startChecksAtOnceWhenTheCheckIsOn()
    {
        QFETCH(bool, checkOn);
        const QString file =
            QSettings(QSettings::NativeFormat, QSettings::UserScope, "VEQ", "RIVO").fileName();
        const auto removeFile = qScopeGuard([&file] { QFile::remove(file); });
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile settings(file);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(checkOn ? "[Misc]\ncboxRAS%7CChecked=1\n" : "[Misc]\ncboxRAS%7CChecked=0\n");
        settings.close();

        Rig rig({"/st"});
        QCOMPARE(rig.program.values().sendRequested, !checkOn);
        QCOMPARE(rig.program.settingsWindow().parts().timrCheck->isActive(), checkOn);
        QVERIFY(!rig.program.settingsWindow().isMade());
    }

    void checkTimerRunsTheCheck()
    {
        Rig rig;
        int checks = 0;
        rig.dialUp.onCheck = [&] { ++checks; };
        emit rig.program.settingsWindow().parts().timrCheck->timeout({});
        QCOMPARE(checks, 1);
    }

    void messageItemDoesNothing()
    {
        Rig rig;
        int checks = 0;
        rig.dialUp.onCheck = [&] { ++checks; };
        rig.action("pmnuTray_SM")->trigger();
        QCOMPARE(checks, 0);
        QVERIFY(!rig.program.values().sendRequested);
    }

    // The window, its dialogs and the file chooser cost memory and start-up
    // time: a start that does not open the window makes none of them.
    void startMakesNoWindow()
    {
        Rig rig;
        for (QWidget* widget : QApplication::allWidgets())
            QVERIFY2(!qobject_cast<QDialog*>(widget), qPrintable(widget->objectName()));
    }

    void settingsItemShowsTheWindow()
    {
        Rig rig;
        QVERIFY(!rig.program.settingsWindow().isMade());
        rig.action("pmnuTray_OP")->trigger();
        QVERIFY(rig.program.settingsWindow().isMade());
        QVERIFY(rig.window().isVisible());
        // The icon is given when the window is made, no longer at start.
        QCOMPARE(rig.window().windowIcon().pixmap(32, 32).toImage(),
                 idleIcon().pixmap(32, 32).toImage());
    }

    void startOpensTheWindowWhenOtherwiseUnreachable_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("hint"); // empty: the window stays closed
        QTest::newRow("settings and tray") << false << true << QString();
        QTest::newRow("first run")
            << true << true
            << "はじめに: リモートのページでFTPサーバー、アカウント、パスワードを入れて OK "
               "を押してください。";
        QTest::newRow("first run without tray")
            << true << false
            << "はじめに: リモートのページでFTPサーバー、アカウント、パスワードを入れて OK "
               "を押してください。";
        QTest::newRow("no notification area")
            << false << false << "通知領域がないため、設定ウィンドウを開きました。";
    }

    void startOpensTheWindowWhenOtherwiseUnreachable()
    {
        QFETCH(bool, firstRun);
        QFETCH(bool, tray);
        QFETCH(QString, hint);
        Rig rig({}, firstRun, tray);
        QCOMPARE(rig.program.settingsWindow().isMade(), !hint.isEmpty());
        if (hint.isEmpty())
            return;
        QVERIFY(rig.window().isVisible());
        QVERIFY(frameDrawn(rig.window()));
        QCOMPARE(rig.get<QLineEdit>("editTransfer")->text(), hint);
        QVERIFY(rig.get<QPlainTextEdit>("memoCondition")->toPlainText().endsWith(hint));
    }

    void settingsFileIsBlankUntilSaved()
    {
        const QString file =
            QSettings(QSettings::NativeFormat, QSettings::UserScope, "VEQ", "RIVO").fileName();
        QFile::remove(file);
        QVERIFY(settingsFileIsBlank());
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(settingsFileIsBlank());
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.write("[User]\neditName%7CText=a\n");
        empty.close();
        QVERIFY(!settingsFileIsBlank());
        QFile::remove(file);
    }

    void logEntriesOpenTheLog()
    {
        Rig rig;
        const QList<QMenu*> menus = {rig.program.settingsWindow().parts().pmnuTray,
                                     rig.program.settingsWindow().parts().pmnuHelp};
        for (QMenu* menu : menus) {
            QAction* entry = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == "ログを開く(&L)")
                    entry = action;
            }
            QVERIFY(entry);
            QFile::remove(LogFile::defaultPath());
            rig.boxes.messages.clear();
            entry->trigger();
            QCOMPARE(rig.boxes.messages, QStringList{"ログはまだありません。"});
            QVERIFY(LogFile(LogFile::defaultPath(), rig.clock).append("line"));
            entry->trigger();
            QCOMPARE(rig.opener.opened.last(), "rivo.log");
        }
        // In the tray menu it stands just above 終了.
        const QList<QAction*> trayItems = rig.program.settingsWindow().parts().pmnuTray->actions();
        QCOMPARE(trayItems.value(trayItems.indexOf(rig.action("pmnuTray_X")) - 1)->text(),
                 "ログを開く(&L)");
    }

    // Sent to the example server, the review fails at once: no network is
    // needed to see the outcome reach the リモート page.
    void outcomeShownOnTheRemotePage()
    {
        Rig rig;
        QCOMPARE(rig.field("editLastSuccess"), "なし");
        QCOMPARE(rig.field("editLastFailure"), "なし");
        rig.dialUp.address = "10.0.0.1";
        rig.action("pmnuSend_S")->trigger();
        QTRY_VERIFY(!rig.field("editLastFailure").startsWith("なし"));
        QCOMPARE(rig.field("editLastFailure"),
                 "1999-07-05 09:03:07 FTPサーバーが例のままです。"
                 "リモートのページでFTPサーバーのアドレスを入力してください。");
        QCOMPARE(rig.field("editLastSuccess"), "なし");
        QCOMPARE(rig.get<QLineEdit>("editLastFailure")->toolTip(), rig.field("editLastFailure"));
    }

    // The test takes what the page shows, before OK, and stores nothing; it
    // never holds the window: the result comes while the event loop runs.
    void connectionTestTakesTheReviewAsTyped()
    {
        Rig rig;
        QTcpServer closed; // a port on which nobody listens
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString server = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();

        rig.program.settingsWindow().open();
        FormMain& form = rig.window();
        auto* remote = form.findChild<QLineEdit*>("editRemote");
        remote->selectAll();
        QTest::keyClicks(remote, server);
        form.findChild<QPushButton*>("bttnTestConnection")->click();

        auto* dialog = form.findChild<FormConnectionTest*>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->findChild<QLabel*>("lablReview")->text().contains(server));
        QTest::keyClick(dialog, Qt::Key_Return); // 開始 is the default button
        QVERIFY(dialog->test().running());
        QTRY_VERIFY(!dialog->test().running());
        QVERIFY2(dialog->stepsText().startsWith("× FTPサーバーへの接続：失敗 — "
                                                "FTPサーバーに接続を断られました"),
                 qPrintable(dialog->stepsText()));
        QCOMPARE(dialog->stepsText().split('\n').size(), 4);
        QVERIFY(dialog->resultText().startsWith("接続テストは失敗しました"));
        QCOMPARE(rig.program.values().reviewTable[0].editRemote, "FTPサーバーのアドレス");

        // Closed while running, the test ends with the window.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        remote->setText(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        form.findChild<QPushButton*>("bttnTestConnection")->click();
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(silent.hasPendingConnections());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->test().running());
    }

    void exitItemEndsTheProgram_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("window never opened") << false;
        QTest::newRow("window opened") << true;
    }

    void exitItemEndsTheProgram()
    {
        QFETCH(bool, opened);
        Rig rig;
        if (opened)
            rig.action("pmnuTray_OP")->trigger();
        QSignalSpy closing(&rig.program.settingsWindow(), &SettingsWindow::formClosing);
        rig.action("pmnuTray_X")->trigger();
        QCOMPARE(closing.count(), 1);
    }
};

QTEST_MAIN(TestProgram)
#include "test_program.moc"
