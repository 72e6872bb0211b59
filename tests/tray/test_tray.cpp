/*
 * Qt Test suite for the tray side of the program. It covers cutting tooltips to a Shift JIS byte
 * limit, the icon images and how TrayIcon::UpdateTrayIcon and showFailure switch them, and how
 * mouse activations are passed to the two callbacks. It also checks where popupMenu places a menu
 * and when it handles waiting events, how HelpEngine picks a page and words its failures, and
 * whether the shipped help pages link only to each other. Recording fakes stand in for opening
 * URLs and showing message boxes, so no browser starts and no modal box blocks. Each data-driven
 * slot takes its rows from the matching _data function.
 */
#include "helpengine.h"
#include "popupmenu.h"
#include "recordingmessageboxes.h"
#include "trayicon.h"
#include "traytip.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <tuple>

namespace {

// Records every URL it is asked to open and reports success or failure according to succeeds. Help
// tests can then check which page was chosen, and how a browser that will not open is handled,
// without launching anything.
class FakeUrlOpener : public UrlOpener {
public:
    // The URL is appended before the result is returned, so a failed open is still recorded; the
    // "browser does not open" row relies on this to expect browserAsked true.
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return succeeds;
    }
    QList<QUrl> opened;
    bool succeeds = true;
};

// One call to UpdateTrayIcon. The operation is a plain int so that rows can also pass values
// outside TrayAdd, TrayChange and TrayRemove (3 and -1) and check that they are ignored.
struct TrayStep {
    int operation;
    QString tip;
    bool active;
};

// None means the row expects no QSystemTrayIcon child at all; Idle and Active pick the reference
// icon that the shown one is compared against.
enum class ShownIcon { None, Idle, Active };

// Icons are compared as rendered 32x32 images because QIcon has no value equality; the same size
// is used everywhere, so equal images mean the same picture.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

// Writes a small non-empty HTML body. The result is true only when the file opened and bytes were
// written, so callers can QVERIFY that a page really exists for the code under test to find.
bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
}

} // namespace

// Registering these types lets QTest columns and QFETCH carry them.
Q_DECLARE_METATYPE(TrayStep)
Q_DECLARE_METATYPE(QList<TrayStep>)
Q_DECLARE_METATYPE(ShownIcon)
Q_DECLARE_METATYPE(MenuAlignment)

Q_DECLARE_METATYPE(UiLanguage)

class TestTray : public QObject {
    Q_OBJECT

private slots:
    void tipIsCutAtShiftJisBytes_data();
    void tipIsCutAtShiftJisBytes();
    void retryLineSurvivesTheCut_data();
    void retryLineSurvivesTheCut();

    void iconsComeFromTheLibrarysResources();

    void updateTrayIcon_data();
    void updateTrayIcon();
    void withoutNotificationAreaNothingIsShownOrSaid();
    void withoutNotificationAreaNotificationsGoTheOtherWay();
    void failureMark_data();
    void failureMark();

    void mouseOnIcon_data();
    void mouseOnIcon();

    void popupOpensAtTheMouse_data();
    void popupOpensAtTheMouse();
    void popupSurvivesItsMenuGoingWhileEventsAreHandled();

    void helpItems_data();
    void helpItems();
    void helpFailuresAreReported_data();
    void helpFailuresAreReported();
    void helpDirectoryPrefersAnInstalledCopy();
    void helpPagesLinkOnlyToShippedPages_data();
    void helpPagesLinkOnlyToShippedPages();
};

// Each expected value is the longest prefix whose Shift JIS form fits in 63 bytes, with ASCII and
// half-width katakana counting one byte and other characters two. For example, 40 'あ' take 80
// bytes: 31 of them make 62 bytes and a 32nd would make 64, so 31 stay. With ascii62 + "あい", the
// 'あ' would take bytes 63 and 64, so only the 62 ASCII characters remain; with ascii61 the 'あ'
// ends exactly at byte 63 and is kept.
void TestTray::tipIsCutAtShiftJisBytes_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("expected");

    const QString ascii63(63, u'a');
    const QString ascii62(62, u'a');
    const QString ascii61(61, u'a');
    const QString han(40, u'あ');
    const QString kana(70, QChar(0xFF71)); // ｱ, half-width
    // A character outside the BMP, stored as two QChars. After 61 ASCII bytes it fits exactly into
    // 63; after 62 it is dropped whole instead of being cut between its halves.
    const QString wide = QString::fromUcs4(U"𠮷");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short ascii") << u"abc"_qs << u"abc"_qs;
    QTest::newRow("exactly 63 ascii bytes") << ascii63 << ascii63;
    QTest::newRow("64 ascii bytes") << ascii63 + u'b' << ascii63;
    QTest::newRow("all double-byte") << han << han.left(31);
    QTest::newRow("double-byte straddling byte 63") << ascii62 + u"あい"_qs << ascii62;
    QTest::newRow("double-byte ending at byte 63") << ascii61 + u"あい"_qs << ascii61 + u'あ';
    QTest::newRow("half-width katakana is one byte") << kana << kana.left(63);
    // U+FF9F is the upper edge of the one-byte half-width range and U+FF60 lies just below it, so
    // these two rows check both boundaries.
    QTest::newRow("last half-width katakana U+FF9F")
        << ascii62 + QChar(0xFF9F) << ascii62 + QChar(0xFF9F);
    QTest::newRow("U+FF60 just below them is double-byte") << ascii62 + QChar(0xFF60) << ascii62;
    QTest::newRow("surrogate pair kept whole") << ascii61 + wide << ascii61 + wide;
    QTest::newRow("surrogate pair never split") << ascii62 + wide << ascii62;
    QTest::newRow("tip of a send with a long review name")
        << u"転送中です（とても長い名前のサーバーレビューです：192.168.100.200）"_qs
        << u"転送中です（とても長い名前のサーバーレビューです：192.168.100.2"_qs;
}

void TestTray::tipIsCutAtShiftJisBytes()
{
    QFETCH(QString, tip);
    QFETCH(QString, expected);
    QCOMPARE(cutTrayTip(tip), expected);
}

void TestTray::retryLineSurvivesTheCut_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("Japanese") << UiLanguage::Japanese;
    QTest::newRow("English") << UiLanguage::English;
}

// A failed send's tip starts with when the next try comes: the line fits
// whole within the cut at its longest, whatever failures follow it.
void TestTray::retryLineSurvivesTheCut()
{
    QFETCH(UiLanguage, language);
    UiTranslations translations;
    // Installation must succeed; otherwise translate returns the Japanese source text, and the
    // English row would only repeat the Japanese check.
    QVERIFY(translations.install(language));
    const QString retry =
        QCoreApplication::translate("RetrySchedule", "再試行 %1 回目: %2 に再送します")
            .arg(999)
            .arg(u"23:59"_qs);
    const QString failure = QCoreApplication::translate("RetrySchedule", "「%1」%2 %3")
                                .arg(u"とても長い名前のサーバーレビュー"_qs, u"23:58"_qs,
                                     u"FTPサーバーに接続できません。"_qs);
    // Both the whole retry line and its line break must survive the cut.
    QVERIFY(cutTrayTip(retry + u'\n' + failure).startsWith(retry + u'\n'));
}

// The three icons must render as distinct 32x32 images, and a 22 px request must give exactly 22
// px.
void TestTray::iconsComeFromTheLibrarysResources()
{
    const QImage idle = imageOf(idleIcon());
    const QImage active = imageOf(activeIcon());
    QCOMPARE(idle.size(), QSize(32, 32));
    QCOMPARE(active.size(), QSize(32, 32));
    QVERIFY(idle != active);
    const QImage failed = imageOf(failedIcon());
    QCOMPARE(failed.size(), QSize(32, 32));
    QVERIFY(failed != idle && failed != active);
    QCOMPARE(idleIcon().pixmap(22, 22).size(), QSize(22, 22));
    // Guessing a picture's format loads every image format plugin (and
    // libjpeg) to ask it: the icons are drawn at start, so they must not.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // /proc/self/maps lists the files this process has mapped, so the check needs Linux; a path
    // containing "/imageformats/" would mean a format plugin was loaded.
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("/imageformats/"));
    // At 32 px the icon is the drawn picture, not the SVG scaled down.
    QCOMPARE(idle,
             QImage(QStringLiteral(":/icons/rivo-idle-32.png")).convertToFormat(idle.format()));
}

// Each row is a sequence of calls plus the state after the last one. Add always shows idle
// whatever its active flag; remove hides the icon but keeps the object, so a later change updates
// the tooltip without showing it again; a change before any add creates nothing.
void TestTray::updateTrayIcon_data()
{
    QTest::addColumn<QList<TrayStep>>("steps");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<ShownIcon>("icon");
    QTest::addColumn<QString>("tip");

    const QString notSent = u"まだ転送していません。"_qs;
    const QString sending = u"転送中です（メイン：10.0.0.1）"_qs;
    const QString sent = u"転送しました（10.0.0.1）"_qs;

    QTest::newRow("add shows the idle icon")
        << QList<TrayStep>{{TrayAdd, notSent, false}} << true << ShownIcon::Idle << notSent;
    QTest::newRow("add ignores the active flag")
        << QList<TrayStep>{{TrayAdd, notSent, true}} << true << ShownIcon::Idle << notSent;
    QTest::newRow("change to active")
        << QList<TrayStep>{{TrayAdd, notSent, false}, {TrayChange, sending, true}} << true
        << ShownIcon::Active << sending;
    QTest::newRow("change back to idle") << QList<TrayStep>{{TrayAdd, notSent, false},
                                                            {TrayChange, sending, true},
                                                            {TrayChange, sent, false}}
                                         << true << ShownIcon::Idle << sent;
    QTest::newRow("remove hides it")
        << QList<TrayStep>{{TrayAdd, notSent, false}, {TrayRemove, QString(), false}} << false
        << ShownIcon::Idle << notSent;
    QTest::newRow("change after remove does not bring it back")
        << QList<TrayStep>{{TrayAdd, notSent, false},
                           {TrayRemove, QString(), false},
                           {TrayChange, sent, false}}
        << false << ShownIcon::Idle << sent;
    QTest::newRow("change before add shows nothing")
        << QList<TrayStep>{{TrayChange, sending, true}} << false << ShownIcon::None << QString();
    QTest::newRow("other operations do nothing")
        << QList<TrayStep>{{TrayAdd, notSent, false}, {3, sending, true}, {-1, sent, true}} << true
        << ShownIcon::Idle << notSent;
    // "転送中です（" is 12 bytes and 25 '名' add 50, making 62; a 26th would reach 64, over the 63-byte
    // limit, so the cut comes after 25.
    QTest::newRow("long tip is cut")
        << QList<TrayStep>{{TrayAdd, notSent, false},
                           {TrayChange,
                            u"転送中です（"_qs + QString(60, u'名') + u"：10.0.0.1）"_qs, true}}
        << true << ShownIcon::Active << u"転送中です（"_qs + QString(25, u'名');
}

void TestTray::updateTrayIcon()
{
    QFETCH(QList<TrayStep>, steps);
    QFETCH(bool, visible);
    QFETCH(ShownIcon, icon);
    QFETCH(QString, tip);

    // The third argument answers whether a notification area exists; returning true makes the icon
    // get created even though the offscreen platform has none.
    TrayIcon tray([] {}, [] {}, [] { return true; });
    for (const TrayStep& step : steps)
        tray.UpdateTrayIcon(step.operation, step.tip, step.active);

    // The platform icon is looked up as a child object of the tray; None rows require that no add
    // ever created it.
    auto* shown = tray.findChild<QSystemTrayIcon*>();
    if (icon == ShownIcon::None) {
        QVERIFY(!shown);
        return;
    }
    QVERIFY(shown);
    QCOMPARE(shown->isVisible(), visible);
    QCOMPARE(shown->toolTip(), tip);
    QCOMPARE(imageOf(shown->icon()), imageOf(icon == ShownIcon::Idle ? idleIcon() : activeIcon()));
}

void TestTray::failureMark_data()
{
    // Steps: "add", "fail", "ok", "send" (change to active), "idle" (change back).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");

    // The mark replaces the idle icon only while the tray is at rest: a send shows active over it,
    // and showFailure(false) clears it. A failure reported before the add is kept and appears once
    // the icon is created.
    QTest::newRow("a failure marks the icon at rest") << QStringList{"add", "fail"} << "failed";
    QTest::newRow("a failure before the icon exists") << QStringList{"fail", "add"} << "failed";
    QTest::newRow("a send shows the active icon over the mark")
        << QStringList{"add", "fail", "send"} << "active";
    QTest::newRow("the mark returns after the send")
        << QStringList{"add", "fail", "send", "idle"} << "failed";
    QTest::newRow("recovery takes the mark away")
        << QStringList{"add", "fail", "send", "ok"} << "active";
    QTest::newRow("recovered and at rest") << QStringList{"add", "fail", "ok", "idle"} << "idle";
}

void TestTray::failureMark()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);

    TrayIcon tray([] {}, [] {}, [] { return true; });
    for (const QString& step : steps) {
        if (step == "add")
            tray.UpdateTrayIcon(TrayAdd, u"まだ転送していません。"_qs, false);
        else if (step == "fail" || step == "ok")
            tray.showFailure(step == "fail");
        else
            tray.UpdateTrayIcon(TrayChange, step, step == "send");
    }
    const QHash<QString, QIcon> icons = {
        {"idle", idleIcon()}, {"active", activeIcon()}, {"failed", failedIcon()}};
    QCOMPARE(imageOf(tray.findChild<QSystemTrayIcon*>()->icon()), imageOf(icons[shown]));
    // The platform icon and shownIcon() must agree.
    QCOMPARE(imageOf(tray.shownIcon()), imageOf(icons[shown]));
}

void TestTray::withoutNotificationAreaNothingIsShownOrSaid()
{
    // Depends on the offscreen platform, which reports no system tray.
    QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "the offscreen platform has no tray");
    // Any warning at all fails the test, so the tray must neither create an icon nor warn that it
    // cannot show one.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

    // With only two callbacks, the availability check falls to its default, which here sees no
    // tray.
    TrayIcon tray([] {}, [] {});
    tray.UpdateTrayIcon(TrayAdd, u"まだ転送していません。"_qs, false);
    tray.UpdateTrayIcon(TrayChange, u"転送中です（メイン：10.0.0.1）"_qs, true);
    tray.UpdateTrayIcon(TrayRemove, QString(), false);

    QVERIFY(!tray.findChild<QSystemTrayIcon*>());
}

void TestTray::withoutNotificationAreaNotificationsGoTheOtherWay()
{
    QStringList told;
    // The fourth argument receives notifications when no notification area exists; title and text
    // are joined with '|' so that one string checks both of them and their order.
    TrayIcon tray([] {}, [] {}, [] { return false; },
                  [&](const QString& title, const QString& text) { told << title + "|" + text; });
    tray.UpdateTrayIcon(TrayAdd, u"まだ転送していません。"_qs, false);
    tray.notify(u"RIVO: 転送できませんでした"_qs, u"「メイン」: 認証されません。"_qs);
    QCOMPARE(told, QStringList{u"RIVO: 転送できませんでした|「メイン」: 認証されません。"_qs});
}

void TestTray::mouseOnIcon_data()
{
    QTest::addColumn<QList<QSystemTrayIcon::ActivationReason>>("events");
    QTest::addColumn<int>("settingsShown");
    QTest::addColumn<int>("menusOpened");

    using R = QSystemTrayIcon::ActivationReason;
    // A double click arrives as Trigger followed by DoubleClick, and only the Trigger may show the
    // settings window.
    QTest::newRow("left press shows the settings window")
        << QList<R>{QSystemTrayIcon::Trigger} << 1 << 0;
    QTest::newRow("right press opens the tray menu")
        << QList<R>{QSystemTrayIcon::Context} << 0 << 1;
    QTest::newRow("double click acts once")
        << QList<R>{QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick} << 1 << 0;
    QTest::newRow("middle button does nothing") << QList<R>{QSystemTrayIcon::MiddleClick} << 0 << 0;
    QTest::newRow("unknown event does nothing") << QList<R>{QSystemTrayIcon::Unknown} << 0 << 0;
}

void TestTray::mouseOnIcon()
{
    QFETCH(QList<QSystemTrayIcon::ActivationReason>, events);
    QFETCH(int, settingsShown);
    QFETCH(int, menusOpened);

    int settings = 0;
    int menus = 0;
    TrayIcon tray([&] { ++settings; }, [&] { ++menus; }, [] { return true; });
    tray.UpdateTrayIcon(TrayAdd, QString(), false);
    auto* shown = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(shown);
    // With no context menu attached, a right press must reach the menu callback instead.
    QVERIFY2(!shown->contextMenu(), "the tray menu is opened by the popup procedure");

    for (QSystemTrayIcon::ActivationReason reason : events)
        emit shown->activated(reason);

    QCOMPARE(settings, settingsShown);
    QCOMPARE(menus, menusOpened);
}

void TestTray::popupOpensAtTheMouse_data()
{
    QTest::addColumn<MenuAlignment>("alignment");
    QTest::addColumn<bool>("centred");

    // Centre puts the menu's horizontal middle on the mouse x with its top at the mouse y. For
    // example, a width of 120 with the mouse at x 640 gives x 580. TopLeft puts the corner at the
    // mouse.
    QTest::newRow("tray menu centred on the mouse") << MenuAlignment::Centre << true;
    QTest::newRow("other menus from the mouse") << MenuAlignment::TopLeft << false;
}

void TestTray::popupOpensAtTheMouse()
{
    QFETCH(MenuAlignment, alignment);
    QFETCH(bool, centred);

    QMenu menu;
    menu.addAction(u"開始メッセージ"_qs);
    menu.addAction(u"終了メッセージ"_qs);
    const QSize size = menu.sizeHint();
    QVERIFY(size.width() > 1);

    const QPoint mouse = QGuiApplication::primaryScreen()->geometry().center();
    QCursor::setPos(mouse);

    // The flag starts true, so the check below also fails if the timer never ran at all.
    bool openBeforeWaitingEvent = true;
    // A zero-delay timer fires at the next event processing. If popupMenu handles waiting events
    // before showing the menu, the timer sees it hidden and records false.
    QTimer::singleShot(0, &menu, [&] { openBeforeWaitingEvent = menu.isVisible(); });

    popupMenu(&menu, alignment);

    QVERIFY2(!openBeforeWaitingEvent, "waiting events are handled before the menu opens");
    QTRY_VERIFY(menu.isVisible());
    // Integer division, so an odd width rounds the offset down.
    const QPoint expected = centred ? QPoint(mouse.x() - size.width() / 2, mouse.y()) : mouse;
    QCOMPARE(menu.pos(), expected);
    // menuPosition is the pure calculation; checking it against the real placement ties the two
    // together.
    QCOMPARE(menuPosition(mouse, size, alignment), expected);
    menu.hide();
}

void TestTray::popupSurvivesItsMenuGoingWhileEventsAreHandled()
{
    QPointer<QMenu> menu = new QMenu;
    menu->addAction(u"終了"_qs);
    // The menu is deleted from a zero-delay timer, so this runs while popupMenu handles waiting
    // events; popupMenu must then return without touching the menu. Using the menu as the timer's
    // context drops the lambda if the menu goes first.
    QTimer::singleShot(0, menu, [&] { delete menu; });

    popupMenu(menu, MenuAlignment::Centre);

    // QPointer turns null on deletion, which confirms the menu really went during the call.
    QVERIFY(!menu);
}

void TestTray::helpItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("pageInFront");
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("page");

    // The English pages stand in "en" under the same names.
    for (const auto& [language, suffix, folder] :
         {std::tuple{UiLanguage::Japanese, QString(), QString()},
          std::tuple{UiLanguage::English, u", English"_qs, u"en/"_qs}}) {
        const auto row = [&](const char* name, const QString& item, int pageInFront,
                             const QString& page) {
            QTest::newRow(qPrintable(QString::fromUtf8(name) + suffix))
                << item << pageInFront << language << folder + page;
        };
        row("この状況のヘルプ on ユーザー", u"N"_qs, 0, u"user.html"_qs);
        row("この状況のヘルプ on サービス", u"N"_qs, 1, u"service.html"_qs);
        row("この状況のヘルプ on その他", u"N"_qs, 2, u"misc.html"_qs);
        row("この状況のヘルプ on 著作権情報", u"N"_qs, 3, u"index.html"_qs);
        row("この状況のヘルプ with no page", u"N"_qs, -1, u"index.html"_qs);
        row("タイトル", u"T"_qs, 0, u"index.html"_qs);
        row("トピックの検索", u"S"_qs, 0, u"search.html"_qs);
        row("ヘルプの使い方", u"H"_qs, 0, u"howto.html"_qs);
    }
}

void TestTray::helpItems()
{
    QFETCH(QString, item);
    QFETCH(int, pageInFront);
    QFETCH(UiLanguage, language);
    QFETCH(QString, page);

    FakeUrlOpener opener;
    RecordingMessageBoxes boxes;
    // Points at the help folder in the source tree; each row expects no message and exactly one
    // local file URL under that folder.
    HelpEngine help(opener, boxes, QStringLiteral(RIVO_HELP_DIR), language);

    if (item == u"N")
        help.openForPage(pageInFront);
    else if (item == u"T")
        help.openContents();
    else if (item == u"S")
        help.openSearch();
    else
        help.openHelpOnHelp();

    QCOMPARE(boxes.messages, QStringList());
    QCOMPARE(opener.opened,
             QList<QUrl>{QUrl::fromLocalFile(QDir(QStringLiteral(RIVO_HELP_DIR)).filePath(page))});
}

void TestTray::helpFailuresAreReported_data()
{
    QTest::addColumn<bool>("folderGiven");
    QTest::addColumn<bool>("pageThere");
    QTest::addColumn<bool>("browserOpens");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("browserAsked");

    // A missing page or missing folder is reported without asking the browser. A browser that
    // fails is asked once, and its failure is reported with the other message.
    QTest::newRow("page missing") << true << false << true << u"%1 が見つかりません。"_qs << false;
    QTest::newRow("no help folder")
        << false << false << true << u"%1 が見つかりません。"_qs << false;
    QTest::newRow("browser does not open")
        << true << true << false << u"%1 を開けません。"_qs << true;
}

void TestTray::helpFailuresAreReported()
{
    QFETCH(bool, folderGiven);
    QFETCH(bool, pageThere);
    QFETCH(bool, browserOpens);
    QFETCH(QString, message);
    QFETCH(bool, browserAsked);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString page = folder.filePath(QStringLiteral("user.html"));
    if (pageThere)
        QVERIFY(writeFile(page));

    FakeUrlOpener opener;
    opener.succeeds = browserOpens;
    RecordingMessageBoxes boxes;
    // An empty folder string stands for no help folder. With no language argument the messages are
    // the Japanese ones these rows expect.
    HelpEngine help(opener, boxes, folderGiven ? folder.path() : QString());
    help.openContext(HELP_CONTEXT_USER);

    // Without a folder the message can only name the bare file.
    const QString shownPath = folderGiven ? page : QStringLiteral("user.html");
    QCOMPARE(boxes.messages, QStringList{u"ヘルプファイル "_qs + message.arg(shownPath)});
    QCOMPARE(!opener.opened.isEmpty(), browserAsked);
}

void TestTray::helpDirectoryPrefersAnInstalledCopy()
{
    // With no installed copy present, the default is the build-time folder, path-cleaned.
    QCOMPARE(HelpEngine::defaultHelpDirectory(), QDir::cleanPath(QStringLiteral(RIVO_HELP_DIR)));

    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The test writes under XDG_DATA_HOME, so it refuses to run unless that points inside the
    // runner's scratch folder.
    QVERIFY2(dataHome.startsWith(qEnvironmentVariable("RIVO_TEST_SCRATCH")) && !dataHome.isEmpty(),
             "runs with a scratch data folder only");
    const QString installed = dataHome + u"/rivo/help"_qs;
    QVERIFY(QDir().mkpath(installed));
    QVERIFY(writeFile(installed + u"/index.html"_qs));

    // Once XDG_DATA_HOME/rivo/help holds an index.html, that folder is preferred.
    QCOMPARE(HelpEngine::defaultHelpDirectory(), installed);
}

void TestTray::helpPagesLinkOnlyToShippedPages_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("Japanese") << QString();
    QTest::newRow("English") << u"en"_qs;
}

void TestTray::helpPagesLinkOnlyToShippedPages()
{
    QFETCH(QString, folder);
    const QDir japanese(QStringLiteral(RIVO_HELP_DIR));
    const QDir help(japanese.filePath(folder));
    const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
    // Every topic in both languages, so that each context opens in either.
    QCOMPARE(pages, japanese.entryList({QStringLiteral("*.html")}, QDir::Files));

    QHash<QString, QString> texts;
    for (const QString& name : pages) {
        QFile file(help.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        texts.insert(name, QString::fromUtf8(file.readAll()));
        // Every page must declare UTF-8, since it is read here with fromUtf8.
        QVERIFY2(texts[name].contains(u"<meta charset=\"utf-8\">"_qs), qPrintable(name));
    }

    // Relative links only: each must name a shipped file, and its fragment an
    // element of that page.
    static const QRegularExpression link(QStringLiteral(R"((?:href)="([^"#:]*)(?:#([^"]*))?")"));
    for (const QString& name : pages) {
        for (const QRegularExpressionMatch& m : link.globalMatch(texts[name])) {
            // An empty path is a link within the same page, so href="#top" checks the current
            // page.
            const QString target = m.captured(1).isEmpty() ? name : m.captured(1);
            const QString where = name + u" -> "_qs + m.captured(0);
            QVERIFY2(QFileInfo::exists(help.filePath(target)), qPrintable(where));
            if (!m.captured(2).isEmpty())
                QVERIFY2(texts.value(target).contains(u"id=\""_qs + m.captured(2) + u'"'),
                         qPrintable(where));
        }
    }
}

QTEST_MAIN(TestTray)
#include "test_tray.moc"
