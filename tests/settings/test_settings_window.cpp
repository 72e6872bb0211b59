/*
 * Qt Test suite that drives the settings window (FormMain, reached through WindowFixture) and
 * checks its layout, keyboard order, trace output, the way stored values are loaded and saved, the
 * rules that tie check boxes, sliders and the check timer together, and what OK, accept, cancel
 * and close do. Helpers in the anonymous namespace turn widgets into comparable text (shownText,
 * stateOf, windowSnapshot), build reviews whose fields vary with a number (distinctReview), and
 * record URLs the program asks the desktop to open (UrlRecorder). Qt Test runs init() before each
 * test function, so every test starts from an empty settings store. A test that needs stored
 * values writes them with storedsettings before it builds the fixture and calls LoadSettings.
 * Data-driven tests often tag their rows with control object names, so the test body finds its
 * widget through QTest::currentDataTag().
 */
#include "formchangereview.h"
#include "formnewreview.h"
#include "framedrawn.h"
#include "framerepaint.h"
#include "languagesettings.h"
#include "passwordprotector.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "rivoerror.h"
#include "spinedit.h"
#include "uilanguage.h"
#include "urllabel.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QWindow>

namespace {

// Top-level section names of the settings store; review sections are built instead as
// "Service\<review>\<page>" strings, as the store tests below show.
const QString USER = QStringLiteral("User");
const QString SERVICE = QStringLiteral("Service");
const QString MISC = QStringLiteral("Misc");
// Fixed tail of the required-field message: requiredFieldMessage_data appends it after the list of
// missing fields, so the window's wording and this constant must change together.
const QString MISSING_SUFFIX =
    QStringLiteral("が入力されていません。これらは省略できない要素なので、必ず入力してください。");

// The text a control shows: a label's words, a button's caption, a group's
// title, a field's text, a list's entries, a page's tab.
QString shownText(QWidget* control)
{
    // A label counts as rich text when its format says so or when Qt::mightBeRichText guesses it;
    // its HTML is then reduced to plain text, so table rows compare against what the reader sees
    // rather than the markup.
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())
                   ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                   : label->text();
    // Check boxes and push buttons both land here and give only their caption; stateOf and
    // windowSnapshot add a check box's ticked state separately.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    if (auto* field = qobject_cast<QLineEdit*>(control))
        return field->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    // A combo box reports all its entries joined by '|', e.g. entries http and ftp give
    // "http|ftp", which is the form the control table and the file dialog test expect.
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries.append(list->itemText(i));
        return entries.join(u'|');
    }
    if (auto* dialog = qobject_cast<QDialog*>(control))
        return dialog->windowTitle();
    // Anything else counts as a tab page when its grandparent is a QTabWidget, because a page sits
    // inside the tab widget's internal stacked widget; it then shows its tab's caption, and any
    // other widget shows an empty string.
    if (auto* notebook = qobject_cast<QTabWidget*>(control->parentWidget()->parentWidget()))
        return notebook->tabText(notebook->indexOf(control));
    return QString();
}

// The markers of a control's state that the window's layout gives it.
QStringList stateOf(QWidget* control)
{
    // The markers are appended in a fixed order (hidden, disabled, readonly, password, buttonface,
    // checked, default, bold), and controlTable_data must list them in that same order because
    // QCOMPARE compares the lists element by element.
    QStringList state;
    // A tab page is hidden whenever its tab is not current, so hidden is not reported for pages;
    // otherwise every page but the current one would read as hidden.
    const bool tabPage = qobject_cast<QTabWidget*>(control->parentWidget()->parentWidget());
    if (control->isHidden() && !tabPage)
        state << "hidden";
    if (!control->isEnabled())
        state << "disabled";
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        if (field->isReadOnly())
            state << "readonly";
        // The password marker carries the style's echo character, e.g. "password *" in the control
        // table, so a style that masks with another character changes the expected row.
        if (field->echoMode() == QLineEdit::Password)
            state << QStringLiteral("password ") +
                         QChar(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                         nullptr, field));
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control); memo && memo->isReadOnly())
        state << "readonly";
    // A line edit whose base colour equals the button colour reads as "buttonface": the read-only
    // status fields are painted like the window face rather than like an input field.
    if (qobject_cast<QLineEdit*>(control) &&
        control->palette().color(QPalette::Base) == control->palette().color(QPalette::Button))
        state << "buttonface";
    if (auto* box = qobject_cast<QCheckBox*>(control); box && box->isChecked())
        state << "checked";
    if (auto* button = qobject_cast<QPushButton*>(control); button && button->isDefault())
        state << "default";
    if (control->font().bold())
        state << "bold";
    return state;
}

// Every control's value as text, and whether it is shown, to compare two
// windows.
QStringList windowSnapshot(const FormMain& form)
{
    QStringList snapshot;
    // Only named controls take part; names starting with qt_ belong to Qt's own inner children
    // such as tab bars and viewports, and are skipped so the snapshot covers the window's own
    // controls.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
            continue;
        QString value = shownText(control);
        // A check box adds + or - after its caption, e.g. a ticked box captioned X gives "X+".
        if (auto* box = qobject_cast<QCheckBox*>(control))
            value += box->isChecked() ? "+" : "-";
        // shownText gives nothing useful for sliders and spin boxes, so their number replaces the
        // text.
        if (auto* slider = qobject_cast<QSlider*>(control))
            value = QString::number(slider->value());
        if (auto* spin = qobject_cast<QSpinBox*>(control))
            value = QString::number(spin->value());
        // A combo box adds its current index after its entries, e.g. "http|ftp@1" when the second
        // entry is chosen.
        if (auto* list = qobject_cast<QComboBox*>(control))
            value += u'@' + QString::number(list->currentIndex());
        // Each line reads "name=value", with " hidden" added for a hidden control, so two windows
        // differ in the snapshot when a value or a visibility differs.
        snapshot << control->objectName() + u'=' + value + (control->isHidden() ? " hidden" : "");
    }
    // Sorting makes the comparison independent of the order in which findChildren returns the
    // controls.
    snapshot.sort();
    return snapshot;
}

// Builds a review whose text fields carry n as a tag and whose flags and indexes alternate with n,
// so reviews built from neighbouring numbers differ; the round trip and load error tests compare
// the table against it.
ServerReview distinctReview(int n)
{
    const QString tag = QString::number(n);
    ServerReview review;
    review.editRemote = "ftp" + tag + ".example.net";
    review.editAccount = "account" + tag;
    review.editPassword = "pass-word-" + tag;
    review.editDirectory = "dir" + tag;
    review.editFile = "page" + tag + ".html";
    // Worked with n = 1: cboxTiming off, editTiming "4", cboxOriginalHTML on, dropProtocol 1,
    // cboxStartText on, cboxEndText off, dropDataConnection 1, dropEncryption 0, dropTransferMode
    // 1, dropPageLanguage 0.
    review.cboxTiming = n % 2 == 0;
    review.editTiming = QString::number(n + 3);
    review.cboxOriginalHTML = n == 1;
    review.editOrgHTML_Start = "/home/u/start" + tag + ".html";
    review.editOrgHTML_End = "/home/u/end" + tag + ".html";
    review.editDinamicServer = "path" + tag + "/";
    review.dropProtocol = n % 2;
    review.cboxStartText = n % 2 == 1;
    // The start text holds a CR LF pair, the break form a memo is stored with once it has been
    // through the window (see memoBreaksBecomeCrLfOnceShown).
    review.memoStartText = "開始" + tag + "\r\n二行目";
    review.cboxEndText = n % 2 == 0;
    review.memoEndText = "終了" + tag;
    review.cboxServer = true;
    review.editServerName = "サーバー" + tag;
    review.memoDescription = "説明" + tag;
    review.memoKeyword = "キー" + tag + ",ワード";
    // Taken modulo 3 to cycle over the three entries of the data connection list; n = 2 gives
    // index 2, n = 3 gives 0.
    review.dropDataConnection = n % 3;
    review.dropEncryption = (n + 1) % 2;
    review.dropTransferMode = n % 2;
    review.dropPageLanguage = (n + 1) % 2;
    // Both trusted values are built of one repeated letter shifted by n, 64 letters for the
    // certificate and 43 after the prefix for the host key, so each review's value is distinct.
    review.trustedCertificate = QString(64, QChar(u'a' + n));
    review.trustedHostKey = "SHA256:" + QString(43, QChar(u'A' + n));
    review.editKeyFile = "/home/user/.ssh/id_ed25519_" + QString::number(n);
    return review;
}

// Takes the addresses that the program asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Every URL handed to open, in arrival order; supportLinks compares this list with what each
    // click or key should have opened.
    QList<QUrl> opened;

public slots:
    // A slot, because QDesktopServices::setUrlHandler calls the handler object's method by the
    // name given there, "open", passing the URL.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// Test class run by QTEST_MAIN: each private slot is a test function, and each slot ending in
// _data supplies the rows for the slot of the same name without that suffix.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, so each one starts with an empty store; tests
    // that want stored values write them after this point.
    void init() { storedsettings::clear(); }

    void controlTable_data();
    void controlTable();
    void rangesOfSlidersAndSpinFields_data();
    void rangesOfSlidersAndSpinFields();
    void spinFieldTyping_data();
    void spinFieldTyping();
    void supportLinks_data();
    void supportLinks();
    void windowFrameAndButtonColumn();
    void traceKeepsItsRecentEnd_data();
    void traceKeepsItsRecentEnd();
    void burstOfLinesRepaintsOnceAndLosesNothing();
    void readerScrolledUpKeepsItsPlace();
    void keyboardOrder_data();
    void keyboardOrder();
    void popupMenus_data();
    void popupMenus();

    // Tests of the settings store: what LoadSettings, SaveSettings and the accept button read and
    // write, and how odd or missing values come back.
    void firstStartDefaults();
    void examplesInTheWindowsLanguage_data();
    void examplesInTheWindowsLanguage();
    void storedValueRules_data();
    void storedValueRules();
    void checkWordingFollowsTheSource_data();
    void checkWordingFollowsTheSource();
    void windowLanguageForTheNextStart_data();
    void windowLanguageForTheNextStart();
    void reviewListLimits_data();
    void reviewListLimits();
    void protocolIndexKeptUntilShown();
    void memoBreaksBecomeCrLfOnceShown();
    void roundTripOfThreeReviews();
    void storedTextsComeBackUnchanged_data();
    void storedTextsComeBackUnchanged();
    void handWrittenFileLoads();
    void passwordNeverReadableInFile();
    void plainPasswordReadAsItself();
    void unopenablePasswordsGiveOneMessage();
    void saveFailureKeepsWindowOpen();
    void loadErrorStopsAtTheValue();
    void loadErrorInAReviewKeepsTheFieldsReadBefore();

    // Tests of the rules that tie check boxes, group boxes, sliders, the check timer and the tray
    // menu together.
    void checkBoxRules_data();
    void checkBoxRules();
    void updateControlStatesFollowsCheckBoxes();
    void sliderSpringBack_data();
    void sliderSpringBack();
    void checkInterval_data();
    void checkInterval();
    void sameIntervalLeavesRunningTimerAlone();
    void cancelRestoresIntervalAndList();
    void clearingRasKeepsTimerUntilStored();
    void rasDisconnectNeedsStartEnd();
    void trayItemsFollowStartEndOnlyOnUpdate();
    void keyFilters();
    void fileButtons();

    // Tests of OK, accept, cancel and closing, and of the program's message box and file choosers.
    void requiredFieldMessage_data();
    void requiredFieldMessage();
    void okHidesAndAcceptKeepsOpen();
    void escapeIsCancel();
    void windowManagerCloseIsCancel();
    void enterAfterASendPressesOk();
    void liveSettingsAndSendControls();
    void trayCommandShowsWindow();
    void messageBoxOfTheProgram();
    void htmlFileDialog();
    void keyFileDialog();
    void htmlFileDialogListInLanguage_data();
    void htmlFileDialogListInLanguage();
};

// ---- the layout

void SettingsWindowTest::controlTable_data()
{
    // One row per control, tagged with its object name; controlTable looks the widget up by that
    // tag.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("state");

    // text and hint are UTF-8 literals turned into QString below; state lists stateOf's markers in
    // the order stateOf produces them.
    struct Row {
        const char* name;
        const char* text;
        const char* hint;
        QStringList state;
    };
    // The rows describe the window as constructed, before LoadSettings: e.g. gboxTiming is hidden
    // because cboxTiming starts unticked, and editTiming and editDurationSec show 5 and 10 where a
    // first-start load shows 0 and 30 (see firstStartDefaults).
    const Row rows[] = {
        {"tabsUser", "ユーザー", "", {}},
        {"tabsService", "サービス", "", {}},
        {"tabsMisc", "その他", "", {}},
        {"tabsAbout", "著作権情報", "", {}},
        {"gboxAdmin", "管理者", "", {}},
        {"lablName", "ユーザー名：", "このプログラムの使用者の名前です。", {}},
        {"editName", "", "", {}},
        {"lablEmail", "Emailアドレス：", "このプログラムの使用者の電子メールアドレスです。", {}},
        {"editEmail", "", "", {}},
        {"lablAdmin",
         "管理者名、および連絡用アドレスとして、転送されます。サーバーに問題があったときの報告に使"
         "われますので、正しく書いてください。",
         "",
         {"bold"}},
        {"gboxCurrentStatus", "現在の状況", "ネットワークの現在の状況を表示します。", {}},
        {"lablIP", "IP：", "現在のこのコンピューターのIPアドレスです。", {}},
        {"editIP", "未接続です。", "", {"readonly", "buttonface"}},
        {"lablReview", "レビュー：", "", {}},
        {"editReview", "まだ転送していません。", "", {"readonly", "buttonface"}},
        {"lablTransfer", "状態：", "このプログラムがファイルを転送したかどうかを表示します。", {}},
        {"editTransfer", "まだ転送していません。", "", {"readonly", "buttonface"}},
        {"lablDetection",
         "検出：",
         "アドレスの取得元が変化をすぐに知らせるか、定期確認で問い合わせるかと、最後に変化を見た時"
         "刻です。",
         {}},
        {"editDetection", "", "", {"readonly", "buttonface"}},
        {"memoCondition", "", "", {"readonly"}},
        {"lablService",
         "HTMLファイルの転送先サーバー（リモートサーバー）とダイヤルアップサーバー（ダイナミックサ"
         "ーバー）の情報を指定します。パブリッシュやメッセージの情報などもあわせ、RIVOが転送する一"
         "つのHTMLファイルの分の情報をまとめて、サーバーレビューと呼びます。",
         "",
         {"bold"}},
        {"lablServerReview", "サーバーレビュー：", "", {}},
        {"dropServerReview", "", "", {}},
        {"bttnChangeName", "名前変更", "", {}},
        {"bttnNewReview", "新規レビュー", "", {}},
        {"bttnDeleteReview", "削除", "", {}},
        {"tabsRemote", "リモート", "", {}},
        {"tabsRemote2", "リモートII", "", {}},
        {"tabsDinamic", "ダイナミック", "", {}},
        {"tabsMessage", "メッセージ", "", {}},
        {"tabsPublish", "パブリッシュ", "", {}},
        {"lablRemoteServer",
         "RIVOファイルを転送するサーバーについての情報を指定してください。*"
         "があるものは省略できません。",
         "",
         {"bold"}},
        {"lablRemote",
         "*サーバー：",
         "あなたのプロバイダーのFTPサーバーのアドレスを入力してください。",
         {}},
        {"editRemote", "", "", {}},
        {"lablAccount", "*アカウント：", "あなたのアカウント名を入力してください。", {}},
        {"editAccount", "", "", {}},
        {"lablPassword", "*パスワード：", "", {}},
        {"editPassword", "", "", {"password *"}},
        {"lablDirectory", " ディレクトリー：", "", {}},
        {"editDirectory", "", "", {}},
        {"lablFile", "*ファイル：", "", {}},
        {"editFile", "", "", {}},
        {"cboxTiming", "自分のサーバーへ転送するタイミングを指定する", "", {}},
        {"gboxTiming", "転送のタイミング", "", {"hidden"}},
        {"editTiming", "5", "", {}},
        {"lablTiming", "秒待ってから転送する。", "", {}},
        {"cboxOriginalHTML", "オリジナルの HTML ファイルを転送する", "", {}},
        {"gboxOriginalHTML", "オリジナル HTML ファイル", "", {"hidden"}},
        {"lablOrgHTML_Start", "開始：", "", {}},
        {"editOrgHTML_Start", "", "", {"readonly"}},
        {"sbtnOpenHTML_Start", "", "", {}},
        {"lablOrgHTML_End", "終了：", "", {}},
        {"editOrgHTML_End", "", "", {"readonly"}},
        {"sbtnOpenHTML_End", "", "", {}},
        {"Label3", "◆ 注意 ◆", "", {}},
        {"Label4",
         "オリジナルの HTML ファイルを使用する場合、その HTML "
         "ファイル中のマクロ文字列を、現在の設定に合わせて置き換え、それを転送します。現在対応して"
         "いるマクロ文字列は、次の通りです。これ以外の部分は、指定した HTML "
         "ファイルの通りに転送します。",
         "",
         {}},
        {"Label5", "%LOCAL_IPADDRESS%  現在の IP アドレス", "", {}},
        {"lablMacrosOfTime",
         "ほかに日時のマクロが 8 つあります（一覧はヘルプに）。",
         "%LOCAL_YEAR% 年、%LOCAL_MONTH% 月、%LOCAL_DAY% 日、%LOCAL_HOUR% 時、%LOCAL_MINUTE% 分、"
         "%LOCAL_SECOND% 秒、%LOCAL_DATETIME 日時（日本語）、%LOCAL_DATETIME_EN 日時（英語の順）",
         {}},
        {"lablDinamicServer1", "ディレクトリー、ファイルを指定してください。", "", {"bold"}},
        {"lablDinamicServer2", "", "", {}},
        {"editDinamicServer", "", "", {}},
        {"gboxProtocol", "プロトコル", "", {}},
        {"lablProtocol1", "転送するプロトコルを", "", {}},
        {"dropProtocol", "http|ftp", "", {}},
        {"lablProtocol2", "にする。", "", {}},
        {"cboxStartText", "開始メッセージと共にテキストを転送する", "", {}},
        {"gboxStartText", "開始テキスト", "", {}},
        {"memoStartText", "", "", {}},
        {"cboxEndText", "終了メッセージと共にテキストを転送する", "", {}},
        {"gboxEndText", "終了テキスト", "", {}},
        {"memoEndText", "", "", {}},
        {"lablPageLanguage",
         "ページの言語：",
         "開始、終了メッセージのページを、訪問者が読む言語で書きます。"
         "日本語は Shift_JIS、English は UTF-8 で送ります。",
         {}},
        {"dropPageLanguage", "日本語|English", "", {}},
        {"panlMessage", "開始、終了メッセージを転送しない設定です。", "", {}},
        {"lablPublish",
         "サーチエンジンに登録するときに必要になる情報です。開始、終了メッセージの両方に使用されま"
         "す。",
         "",
         {"bold"}},
        {"cboxServer", "サーバーの情報を転送する", "", {}},
        {"gboxServer", "サーバーの情報", "", {}},
        {"lablServerName", "サーバー名：", "", {}},
        {"editServerName", "", "", {}},
        {"lablDiscription", "サーバーの説明：", "", {}},
        {"memoDescription", "", "", {}},
        {"lablKeyword", "キーワード：", "", {}},
        {"memoKeyword", "", "", {}},
        {"lablConnection",
         "FTPサーバーとの接続のしかたです。サーバーの案内に合わせてください。",
         "",
         {"bold"}},
        {"lablDataConnection",
         "データ接続：",
         "ルーターやファイアウォールの内側からは、パッシブか自動を選んでください。",
         {}},
        {"dropDataConnection", "アクティブ|パッシブ|自動", "", {}},
        {"lablEncryption",
         "暗号化：",
         "明示的 FTPS では、パスワードもページも暗号化して送ります。"
         "サーバーが TLS に対応していないと転送しません。"
         "SFTP では SSH で接続します（ポートの既定は 22）。",
         {}},
        {"dropEncryption", "なし|明示的 FTPS (TLS 必須)|SFTP (SSH)", "", {}},
        {"lablTransferMode", "転送モード：", "バイナリでは、ページの改行をそのまま送ります。", {}},
        {"dropTransferMode", "指定しない|バイナリ", "", {}},
        {"lablKeyFile",
         "秘密鍵ファイル：",
         "SSH でログインする秘密鍵（ed25519、ECDSA、RSA）のファイルです。"
         "リモートのパスワードは、この鍵のパスフレーズになります。",
         {"hidden"}},
        {"editKeyFile", "", "", {"hidden"}},
        {"bttnKeyFile", "参照...", "", {"hidden"}},
        {"lablKeyFileNote",
         "鍵ファイルを指定しないときは、SSH_AUTH_SOCK があれば ssh-agent "
         "の鍵で、次にリモートのパスワードでログインします。",
         "",
         {"hidden"}},
        {"panlPublish", "開始、終了メッセージを転送しない設定です。", "", {}},
        {"cboxForward", "転送が完了したら終了する", "", {}},
        {"dropLanguage",
         "自動|日本語|English",
         "ウィンドウとメニューの言語です。自動では、デスクトップのロケールが日本語なら日本語、"
         "それ以外なら英語です。次に RIVO を起動したときから変わります。環境変数 RIVO_LANG "
         "があれば、そちらが優先です。",
         {}},
        {"cboxStartEnd", "サーバーの開始、終了メッセージを転送する", "", {"checked"}},
        {"cboxRASDisconnect", "終了メッセージの送信後、RAS 接続を切断する", "", {}},
        {"cboxRAS", "RAS接続チェックを定期的に行う", "", {}},
        {"cboxTimeSchedule", "終了メッセージの送信時刻を指定する", "", {}},
        {"gboxDuration", "RAS接続チェック間隔", "", {"hidden"}},
        {"lablDuration1", "インターネットに接続されているかどうかのチェックを", "", {"bold"}},
        {"editDurationMin", "0", "", {"readonly", "buttonface", "bold"}},
        {"lablDuration2", "分", "", {"bold"}},
        {"editDurationSec", "10", "", {"readonly", "buttonface", "bold"}},
        {"lablDuration3", "秒間隔で行う。", "", {"bold"}},
        {"labl0m", "0分", "", {}},
        {"labl1m", "1分", "", {}},
        {"labl2m", "2分", "", {}},
        {"labl3m", "3分", "", {}},
        {"labl4m", "4分", "", {}},
        {"labl5m", "5分", "", {}},
        {"labl6m", "6分", "", {}},
        {"labl7m", "7分", "", {}},
        {"labl8m", "8分", "", {}},
        {"labl9m", "9分", "", {}},
        {"labl0s", "0秒", "", {}},
        {"labl10s", "10秒", "", {}},
        {"labl20s", "20秒", "", {}},
        {"labl30s", "30秒", "", {}},
        {"labl40s", "40秒", "", {}},
        {"labl50s", "50秒", "", {}},
        {"labl60s", "1分", "", {}},
        {"gboxTimeSchedule", "終了メッセージの送信時刻", "", {"hidden"}},
        {"lablTimeSchedule_3", "終了メッセージを、", "", {}},
        {"lablTimeSchedule_4", "：", "", {}},
        {"lablTimeSchedule_5", "に送信する。", "", {}},
        {"lablTimeSchedule_6",
         "時刻は 24 "
         "時間制で入力してクダサイ。この時間でも、オンラインでなければ、ファイルの転送は行われませ"
         "ん。RAS 接続チェックを定期的に行うように設定しているときのみ有効です。",
         "",
         {"bold"}},
        {"gboxAbout", "バージョン情報", "", {}},
        {"lablProduct", "VEQ-RIVO", "", {"bold"}},
        {"lablTM", "TM", "", {}},
        {"lablVersion", "Version.1.11.203 Release 4", "", {}},
        {"gboxSupport", "サポート情報、web ページのご案内", "", {}},
        {"lablSupport_0", "RIVO の最新版は、", "", {}},
        {"urlHomePage", "https://rivo.example.org/", "", {}},
        {"Label1", "で公開されています。不具合や要望がありましたら、", "", {}},
        {"urlMail", "support@rivo.example.org", "", {}},
        {"Label2", "までお気軽にメールしてクダサイ。", "", {}},
        {"bttnOK", "OK", "現在のデータを記憶し、ウィンドウを閉じます。", {"default"}},
        {"bttnAccept", "記憶", "現在のデータを保存します。", {}},
        {"bttnCancel",
         "キャンセル",
         "このウィンドウを開いてからの変更を無効にし、ウィンドウを閉じます。",
         {}},
        {"bttnHelp", "ヘルプ", "ヘルプを起動します。", {}},
        {"bttnSend", "今すぐ転送", "現在のデータで、今すぐファイルを転送します。", {}},
        {"bttnExit", "終了", "", {}},
    };
    // QTest::newRow takes the object name as the row's tag, which is how controlTable finds the
    // widget.
    for (const Row& row : rows)
        QTest::newRow(row.name) << QString::fromUtf8(row.text) << QString::fromUtf8(row.hint)
                                << row.state;
}

void SettingsWindowTest::controlTable()
{
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(QStringList, state);

    // A fresh fixture per row and no LoadSettings call, so each row checks the window exactly as
    // built.
    WindowFixture window;
    QWidget* control = window.get<QWidget>(QTest::currentDataTag());
    QCOMPARE(shownText(control), text);
    QCOMPARE(control->toolTip(), hint);
    QCOMPARE(stateOf(control), state);
}

void SettingsWindowTest::rangesOfSlidersAndSpinFields_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("step");

    // tbarDurationSec steps 10 seconds at a time over 0 to 59 and starts at 10 before any load;
    // the hour and minute spin fields start at 7:50.
    QTest::newRow("tbarDurationMin") << 0 << 9 << 0 << 1;
    QTest::newRow("tbarDurationSec") << 0 << 59 << 10 << 10;
    QTest::newRow("sedtTimeSchedule_End_H") << 0 << 23 << 7 << 1;
    QTest::newRow("sedtTimeSchedule_End_M") << 0 << 59 << 50 << 1;
}

void SettingsWindowTest::rangesOfSlidersAndSpinFields()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, step);

    WindowFixture window;
    QObject* control = window.get<QWidget>(QTest::currentDataTag());
    // A slider's tick interval must equal its step and its ticks sit below it; anything that is
    // not a slider must be a spin box, which QVERIFY checks before it is used.
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
        QCOMPARE(slider->value(), value);
        QCOMPARE(slider->singleStep(), step);
        QCOMPARE(slider->tickInterval(), step);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
    } else {
        auto* spin = qobject_cast<QSpinBox*>(control);
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), minimum);
        QCOMPARE(spin->maximum(), maximum);
        QCOMPARE(spin->value(), value);
        QCOMPARE(spin->singleStep(), step);
    }
}

void SettingsWindowTest::spinFieldTyping_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("whileTyping"); // what the program reads meanwhile
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("value"); // once the field has lost the focus

    const QString hour = QStringLiteral("sedtTimeSchedule_End_H");
    const QString minute = QStringLiteral("sedtTimeSchedule_End_M");
    // A number out of range is kept as typed and clamped only when the field loses focus, e.g.
    // hour 30 becomes 23 and 99999999999 also 23; a character that is neither a digit nor a
    // leading sign is refused with one beep each, so "1a 2" leaves 12 after two refusals.
    QTest::newRow("hour in range") << hour << "21"
                                   << "21" << 0 << 21;
    QTest::newRow("hour above the range") << hour << "30"
                                          << "30" << 0 << 23;
    QTest::newRow("hour below the range") << hour << "-5"
                                          << "-5" << 0 << 0;
    QTest::newRow("minute above the range") << minute << "75"
                                            << "75" << 0 << 59;
    QTest::newRow("sign and leading zero") << minute << "+07"
                                           << "+07" << 0 << 7;
    QTest::newRow("more digits than any integer") << hour << "99999999999"
                                                  << "99999999999" << 0 << 23;
    QTest::newRow("letters and blanks refused") << minute << "1a 2"
                                                << "12" << 2 << 12;
    QTest::newRow("decimal point refused") << hour << "1.5"
                                           << "15" << 1 << 15;
    // keyClicks turns '\b' into a backspace key, so "25\b" leaves 2 both while typing and
    // afterwards.
    QTest::newRow("backspace edits") << hour << "25\b"
                                     << "2" << 0 << 2;
    // A lone sign is no number, so on losing the focus the field keeps the value it had before
    // typing, the hour 7 loaded as default.
    QTest::newRow("no number keeps the previous value") << hour << "-"
                                                        << "-" << 0 << 7;
}

void SettingsWindowTest::spinFieldTyping()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, whileTyping);
    QFETCH(int, beeps);
    QFETCH(int, value);

    WindowFixture window;
    // LoadSettings puts the default 7:50 in the spin fields, the values the clamping rows fall
    // back on.
    window.form.LoadSettings();
    // The spin fields sit in gboxTimeSchedule, shown only with cboxTimeSchedule ticked, and
    // cboxTimeSchedule is enabled only while cboxRAS is ticked; the page must be current and the
    // window active for the field to take the focus.
    window.get<QCheckBox>("cboxRAS")->setChecked(true);
    window.get<QCheckBox>("cboxTimeSchedule")->setChecked(true);
    window.get<QTabWidget>("pagePreferences")->setCurrentWidget(window.get<QWidget>("tabsMisc"));
    window.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));

    auto* spin = window.get<SpinEdit>(field.toLatin1().constData());
    // keyRefused is emitted once per refused key, so the spy's count is the number of beeps.
    QSignalSpy refused(spin, &SpinEdit::keyRefused);
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    // Selecting everything first makes the typed text replace the loaded value instead of being
    // added to it.
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    // The window read through its LiveSettings interface, as the rest of the program reads it: the
    // text there is the raw typing, before any clamping.
    const LiveSettings& live = window.form;
    QCOMPARE(field.endsWith("_H") ? live.scheduleHourText() : live.scheduleMinuteText(),
             whileTyping);
    QCOMPARE(refused.count(), beeps);

    // Moving the focus to another control ends the edit, which is when the spin field clamps and
    // reformats, e.g. "+07" becomes 7.
    window.get<QWidget>("cboxForward")->setFocus();
    QTRY_VERIFY(!spin->hasFocus());
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->text(), QString::number(value));
}

void SettingsWindowTest::supportLinks_data()
{
    QTest::addColumn<QUrl>("url");

    // Row tags are UrlLabel object names; the mail link opens a mailto URL built from the address
    // it shows.
    QTest::newRow("urlHomePage") << QUrl("https://rivo.example.org/");
    QTest::newRow("urlMail") << QUrl("mailto:support@rivo.example.org");
}

void SettingsWindowTest::supportLinks()
{
    QFETCH(QUrl, url);

    WindowFixture window;
    window.form.show();
    auto* link = window.get<UrlLabel>(QTest::currentDataTag());
    // Read afresh at each call, since the link's palette changes while it is pressed.
    const auto colour = [link] { return link->palette().color(QPalette::WindowText); };
    // At rest the link is blue, underlined, 12 pixels high and shows a pointing hand.
    QCOMPARE(colour(), QColor(Qt::blue));
    QVERIFY(link->font().underline());
    QCOMPARE(link->font().pixelSize(), 12);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    UrlRecorder desktop;
    // Routing the URL's scheme to desktop.open keeps QDesktopServices from starting any outside
    // program and records each request instead; the handler is removed at the end.
    QDesktopServices::setUrlHandler(url.scheme(), &desktop, "open");
    // Two pixels in from the left and halfway down lands on the link's text.
    const QPoint onText(2, link->height() / 2);
    QTest::mousePress(link, Qt::LeftButton, {}, onText);
    // Pressed, the link turns red but opens nothing yet: opening happens on release over the link.
    QCOMPARE(colour(), QColor(Qt::red));
    QVERIFY(desktop.opened.isEmpty());
    QTest::mouseRelease(link, Qt::LeftButton, {}, onText);
    QCOMPARE(colour(), QColor(Qt::blue));

    // Let go away from the link, the press opens nothing.
    QTest::mousePress(link, Qt::LeftButton, {}, onText);
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-4, -4));
    QCOMPARE(colour(), QColor(Qt::blue));
    // Only the first release, over the link, opened it, so the list holds one entry.
    QCOMPARE(desktop.opened, QList<QUrl>{url});

    // From the keyboard, Enter and the space bar open it; other keys do not.
    QTest::keyClick(link, Qt::Key_A);
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    // The handler is removed before the comparison so a failing QCOMPARE does not leave it
    // installed; the list ends with three entries: one from the mouse, one from Return, one from
    // Space.
    QDesktopServices::unsetUrlHandler(url.scheme());
    QCOMPARE(desktop.opened, (QList<QUrl>{url, url, url}));
}

void SettingsWindowTest::windowFrameAndButtonColumn()
{
    WindowFixture window;
    QCOMPARE(window.form.windowTitle(), QStringLiteral("設定 - RIVO"));
    // The window is fixed at 400 by 446: minimum and maximum size are equal, and it has no
    // minimize or maximize button.
    QCOMPARE(window.form.size(), QSize(400, 446));
    QCOMPARE(window.form.minimumSize(), window.form.maximumSize());
    const Qt::WindowFlags flags = window.form.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(window.form.font().families().contains(QStringLiteral("ＭＳ Ｐゴシック")));
    QCOMPARE(window.form.font().pixelSize(), 12);

    auto* notebook = window.get<QTabWidget>("pagePreferences");
    // The notebook fills the left 321 pixels, leaving a column from x 324 for buttons 75 wide,
    // ending at 399 inside the 400-pixel window.
    QCOMPARE(notebook->geometry(), QRect(0, 0, 321, 445));
    QCOMPARE(notebook->currentWidget()->objectName(), QStringLiteral("tabsUser"));
    QCOMPARE(window.get<QTabWidget>("pageReview")->currentWidget()->objectName(),
             QStringLiteral("tabsRemote"));

    // The upper four buttons stand 28 pixels apart (4, 32, 60, 88) and the last two sit at the
    // bottom, the lowest ending at 420 + 25 = 445.
    const std::pair<const char*, int> column[] = {{"bttnOK", 4},      {"bttnAccept", 32},
                                                  {"bttnCancel", 60}, {"bttnHelp", 88},
                                                  {"bttnSend", 392},  {"bttnExit", 420}};
    for (const auto& [name, top] : column)
        QCOMPARE(window.get<QPushButton>(name)->geometry(), QRect(324, top, 75, 25));
    // The check timer is idle until a load with cboxRAS ticked starts it.
    QVERIFY(!window.form.timrCheck()->isActive());

    // The trace wraps its lines and scrolls up and down only.
    auto* trace = window.get<QPlainTextEdit>("memoCondition");
    QCOMPARE(trace->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(trace->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(trace->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(trace->font().pixelSize(), 12); // the window's own size: readable
}

void SettingsWindowTest::traceKeepsItsRecentEnd_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perFrame"); // lines appended before each frame is drawn
    QTest::addColumn<bool>("shown");

    // FormMain::TRACE_LINES is the most lines the trace keeps; every row writes 300 or more lines
    // past it.
    const int bound = FormMain::TRACE_LINES;
    QTest::newRow("past the bound in one burst") << bound + 300 << bound + 300 << false;
    QTest::newRow("past the bound, shown") << bound + 300 << bound + 300 << true;
    // A frame is drawn after every 97 lines, so the trimming happens bit by bit over many frames
    // rather than once.
    QTest::newRow("past the bound over many frames, shown") << bound + 300 << 97 << true;
    QTest::newRow("100,000 lines in one burst, shown") << 100'000 << 100'000 << true;
}

// A program that runs for months must not grow its trace without end, nor
// hold an endless burst in memory until it is shown.
void SettingsWindowTest::traceKeepsItsRecentEnd()
{
    QFETCH(int, total);
    QFETCH(int, perFrame);
    QFETCH(bool, shown);
    WindowFixture window;
    if (shown) {
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    }
    auto* trace = window.get<QPlainTextEdit>("memoCondition");
    // Records the largest block count the document ever reaches, to show a burst never piles up
    // beyond twice the bound before it is trimmed.
    int mostBlocks = 0;
    connect(trace->document(), &QTextDocument::blockCountChanged, trace,
            [&](int blocks) { mostBlocks = std::max(mostBlocks, blocks); });

    for (int i = 0; i < total; ++i) {
        window.form.appendTrace(QStringLiteral("< 250 line %1").arg(i));
        // With perFrame equal to total, the only frame inside the loop comes after the last line,
        // so the whole burst waits for one frame.
        if ((i + 1) % perFrame == 0)
            QVERIFY(frameDrawn(window.form));
    }
    QVERIFY(frameDrawn(window.form));
    const QStringList kept = trace->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(kept.size(), FormMain::TRACE_LINES);
    QCOMPARE(kept.first(), QStringLiteral("< 250 line %1").arg(total - FormMain::TRACE_LINES));
    QCOMPARE(kept.last(), QStringLiteral("< 250 line %1").arg(total - 1));
    QVERIFY2(mostBlocks <= 2 * FormMain::TRACE_LINES, qPrintable(QString::number(mostBlocks)));
    // Shown, the trace follows its end.
    if (shown)
        QCOMPARE(trace->verticalScrollBar()->value(), trace->verticalScrollBar()->maximum());
}

// A send writes a line and a status for every reply, in turns of the event
// loop of their own: the status fields and the trace hold their repaints for
// a frame, while what they hold is whole, in order, at once.
void SettingsWindowTest::burstOfLinesRepaintsOnceAndLosesNothing()
{
    WindowFixture window;
    window.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    auto* trace = window.get<QPlainTextEdit>("memoCondition");
    auto* state = window.get<QLineEdit>("editTransfer");
    // Counts paint events on the trace's viewport, where a QPlainTextEdit draws its text;
    // returning false lets each event go on to be painted.
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    trace->viewport()->installEventFilter(&counter);

    QStringList expected;
    QElapsedTimer burst;
    burst.start();
    // processEvents after each pair gives every line and status a turn of the event loop of its
    // own, as a send does.
    for (int i = 0; i < 200; ++i) {
        window.form.appendTrace(QStringLiteral("< 250 line %1").arg(i));
        window.form.showTransferState(QStringLiteral("state %1").arg(i));
        expected << QStringLiteral("< 250 line %1").arg(i);
        QCoreApplication::processEvents();
    }
    QVERIFY(frameDrawn(window.form));
    // All 200 lines arrive, in order, with nothing dropped by the held repaints.
    QCOMPARE(trace->toPlainText().split(QLatin1Char('\n')), expected);
    QCOMPARE(state->text(), QStringLiteral("state 199"));
    // However slow the machine, no more than one repaint per frame (and the
    // one that showed the window).
    const qint64 frames = burst.elapsed() / FrameRepaint::FRAME_MS + 2;
    QVERIFY2(paints <= frames,
             qPrintable(QStringLiteral("%1 paints in %2 frames").arg(paints).arg(frames)));
    // The frame ends: the last lines are painted, and the next line is too.
    QTRY_VERIFY(trace->updatesEnabled() && state->updatesEnabled());
    const int before = paints;
    window.form.appendTrace(QStringLiteral("after"));
    QVERIFY(frameDrawn(window.form));
    // Painting happens later in the event loop, so QTRY waits for the count to rise.
    QTRY_VERIFY(paints > before);
    QCOMPARE(trace->toPlainText().split(QLatin1Char('\n')).last(), QStringLiteral("after"));
}

// Someone reading back in the trace while a send fills it: the lines in
// sight stay in sight as the oldest lines are dropped above them.
void SettingsWindowTest::readerScrolledUpKeepsItsPlace()
{
    WindowFixture window;
    window.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    auto* trace = window.get<QPlainTextEdit>("memoCondition");
    // The block under point (2, 2) of the viewport is the first line in sight.
    const auto topLine = [trace] { return trace->cursorForPosition(QPoint(2, 2)).block().text(); };
    // Exactly the bound, so nothing is trimmed yet when the reader scrolls up.
    for (int i = 0; i < FormMain::TRACE_LINES; ++i)
        window.form.appendTrace(QStringLiteral("line %1").arg(i));
    QVERIFY(frameDrawn(window.form));
    QScrollBar* bar = trace->verticalScrollBar();
    // A plain text edit's scroll bar counts lines, so this moves the view 100 lines above the end.
    bar->setValue(bar->maximum() - 100);
    const QString read = topLine();
    QVERIFY(read.startsWith(QStringLiteral("line 1")));

    // 500 more lines with a frame after every 50th (i = 0, 50, ..., 450), so the oldest lines are
    // dropped over ten frames while the reader stays scrolled up.
    for (int i = 0; i < 500; ++i) {
        window.form.appendTrace(QStringLiteral("more %1").arg(i));
        if (i % 50 == 0)
            QVERIFY(frameDrawn(window.form));
    }
    QVERIFY(frameDrawn(window.form));
    // Trimmed back to the bound, yet the same line is still at the top: the scroll position moved
    // up by as many lines as were dropped above it.
    QCOMPARE(trace->document()->blockCount(), FormMain::TRACE_LINES);
    QCOMPARE(topLine(), read);
    QVERIFY(bar->value() < bar->maximum());
}

void SettingsWindowTest::keyboardOrder_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("reviewPage");
    QTest::addColumn<QStringList>("reviewValues");
    QTest::addColumn<QStringList>("order");

    // The button column closes every chain, in its top-to-bottom order.
    const QStringList buttons{"bttnOK",   "bttnAccept", "bttnCancel",
                              "bttnHelp", "bttnSend",   "bttnExit"};
    // Each service page's chain starts with the review list, its three buttons and the review
    // notebook's tab row.
    const QStringList reviewList{"dropServerReview", "bttnChangeName", "bttnNewReview",
                                 "bttnDeleteReview", "pageReview"};
    // A chain is the main notebook's tab row, then the page's controls, then the buttons;
    // keyboardOrder adds the wrap back to pagePreferences itself.
    const auto chain = [&](const QStringList& page) {
        return QStringList{"pagePreferences"} + page + buttons;
    };

    QTest::newRow("ユーザー") << "tabsUser" << QString() << QStringList()
                              << chain({"editName", "editEmail", "editIP", "editReview",
                                        "editTransfer", "editDetection", "memoCondition"});
    QTest::newRow("サービス, リモート")
        << "tabsService"
        << "tabsRemote" << QStringList()
        << chain(reviewList + QStringList{"editRemote", "editAccount", "editPassword",
                                          "editDirectory", "editFile", "cboxTiming",
                                          "editLastSuccess", "editLastFailure",
                                          "bttnTestConnection"});
    // Ticking cboxTiming shows gboxTiming, which puts editTiming into the chain right after the
    // check box.
    QTest::newRow("サービス, リモート with the timing")
        << "tabsService"
        << "tabsRemote" << QStringList{"cboxTiming"}
        << chain(reviewList + QStringList{"editRemote", "editAccount", "editPassword",
                                          "editDirectory", "editFile", "cboxTiming", "editTiming",
                                          "editLastSuccess", "editLastFailure",
                                          "bttnTestConnection"});
    QTest::newRow("サービス, リモートII: the check box before the user pages")
        << "tabsService"
        << "tabsRemote2" << QStringList{"cboxOriginalHTML"}
        << chain(reviewList + QStringList{"cboxOriginalHTML", "editOrgHTML_Start",
                                          "sbtnOpenHTML_Start", "editOrgHTML_End",
                                          "sbtnOpenHTML_End"});
    QTest::newRow("サービス, ダイナミック")
        << "tabsService"
        << "tabsDinamic" << QStringList()
        << chain(reviewList + QStringList{"editDinamicServer", "dropProtocol"});
    QTest::newRow("サービス, メッセージ")
        << "tabsService"
        << "tabsMessage" << QStringList{"cboxStartText"}
        << chain(reviewList + QStringList{"cboxStartText", "memoStartText", "cboxEndText",
                                          "memoEndText", "dropPageLanguage"});
    QTest::newRow("サービス, パブリッシュ")
        << "tabsService"
        << "tabsPublish" << QStringList{"cboxServer"}
        << chain(reviewList +
                 QStringList{"cboxServer", "editServerName", "memoDescription", "memoKeyword"});
    QTest::newRow("サービス, 接続")
        << "tabsService"
        << "tabsConnection" << QStringList()
        << chain(reviewList + QStringList{"dropPublishMethod", "dropDataConnection",
                                          "dropEncryption", "dropTransferMode"});
    // On tabsMisc, cboxRAS and cboxTimeSchedule are ticked so the sliders and spin fields are
    // shown and take part in the chain.
    QTest::newRow("その他") << "tabsMisc" << QString() << QStringList{"cboxRAS", "cboxTimeSchedule"}
                            << chain({"cboxForward", "dropLanguage", "cboxStartEnd", "cboxRAS",
                                      "tbarDurationMin", "tbarDurationSec", "cboxTimeSchedule",
                                      "sedtTimeSchedule_End_H", "sedtTimeSchedule_End_M",
                                      "cboxRASDisconnect", "dropAddressSource"});
    QTest::newRow("著作権情報") << "tabsAbout" << QString() << QStringList()
                                << chain({"urlHomePage", "urlMail"});
}

// The name of the control that holds the keyboard focus: a notebook for its
// tab row, a spin field for its text.
static QString focusedControl()
{
    // Returns an empty string when nothing has the focus or no ancestor has a name.
    QWidget* focused = QApplication::focusWidget();
    while (focused && (focused->objectName().isEmpty() || focused->objectName().startsWith("qt_")))
        focused = focused->parentWidget();
    return focused ? focused->objectName() : QString();
}

void SettingsWindowTest::keyboardOrder()
{
    QFETCH(QString, page);
    QFETCH(QString, reviewPage);
    QFETCH(QStringList, reviewValues);
    QFETCH(QStringList, order);

    // Two reviews, so that 削除 takes part.
    storedsettings::write(SERVICE, "dropServerReview|Items|Text", "A\r\nB\r\n");
    WindowFixture window;
    window.form.LoadSettings();
    // Check boxes are ticked before the window is shown so the groups they reveal are already in
    // the chain.
    for (const QString& box : reviewValues)
        window.get<QCheckBox>(box.toLatin1().constData())->setChecked(true);
    if (!reviewPage.isEmpty())
        window.get<QTabWidget>("pageReview")
            ->setCurrentWidget(window.get<QWidget>(reviewPage.toLatin1().constData()));
    window.form.show();
    // Making the window active is what gives it the keyboard focus under the test platform.
    QApplication::setActiveWindow(&window.form);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));

    // The window opens with the notebook in front; the user picks the page with
    // the arrow keys and walks the rest with Tab.
    QCOMPARE(focusedControl(), QStringLiteral("pagePreferences"));
    auto* notebook = window.get<QTabWidget>("pagePreferences");
    // The focus sits on the notebook's tab row, where Right moves to the next page until the
    // wanted one is current.
    while (notebook->currentWidget()->objectName() != page)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);

    QStringList met{focusedControl()};
    // One Tab per chain entry: met starts at pagePreferences and, e.g., a chain of 16 entries
    // gives 17 names, the last one back at pagePreferences.
    for (int press = 0; press < order.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        met << focusedControl();
    }
    QCOMPARE(met, order + QStringList{"pagePreferences"});

    // Shift+Tab walks the same chain backwards.
    QStringList back{focusedControl()};
    for (int press = 0; press < order.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(focusedControl());
    }
    QCOMPARE(back, order + QStringList{"pagePreferences"});
}

void SettingsWindowTest::popupMenus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");

    // Each entry is "objectName caption", with "-" for a separator, so the expected lists check
    // both names and order.
    QTest::newRow("pmnuTray") << "pmnuTray"
                              << QStringList{"pmnuTray_S 転送", "pmnuTray_O オプション",
                                             "pmnuTray_X 終了"};
    QTest::newRow("pmnuTray_S") << "pmnuTray_S"
                                << QStringList{"pmnuTray_SS 開始メッセージ",
                                               "pmnuTray_SE 終了メッセージ",
                                               "pmnuTray_SM メッセージ"};
    QTest::newRow("pmnuTray_O") << "pmnuTray_O" << QStringList{"pmnuTray_OP 設定"};
    QTest::newRow("pmnuSend") << "pmnuSend"
                              << QStringList{"pmnuSend_S 開始メッセージ",
                                             "pmnuSend_E 終了メッセージ"};
    // The help menu keeps its &-marked mnemonics in the captions and has two named separators, N1
    // and N4.
    QTest::newRow("pmnuHelp") << "pmnuHelp" << QStringList{"pmnuHelp_N この状況のヘルプ(&N)",
                                                           "N1 -",
                                                           "pmnuHelp_T タイトル(&T)",
                                                           "pmnuHelp_S トピックの検索(&S)",
                                                           "N4 -",
                                                           "pmnuHelp_H ヘルプの使い方(&H)"};
}

void SettingsWindowTest::popupMenus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);

    WindowFixture window;
    // findChild searches every descendant of the form, so the menus need not be direct children.
    auto* popup = window.form.findChild<QMenu*>(menu);
    QVERIFY(popup);
    QStringList shown;
    for (QAction* action : popup->actions())
        shown << action->objectName() + u' ' +
                     (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(shown, items);
    // Only the help menu has a default action, pmnuHelp_N, which is also drawn bold.
    if (menu == "pmnuHelp") {
        QCOMPARE(popup->defaultAction(), window.form.pmnuHelp_N());
        QVERIFY(window.form.pmnuHelp_N()->font().bold());
    }
}

// ---- the store

void SettingsWindowTest::firstStartDefaults()
{
    WindowFixture window;
    window.form.LoadSettings();

    // An empty store loads one review under the default name.
    QCOMPARE(window.form.reviewNames(), QStringList{"メインレビュー"});
    // The Japanese defaults, and the connection every new review gets.
    QCOMPARE(window.values.reviewTable[0], ServerReview::examples());
    QCOMPARE(window.get<QComboBox>("dropDataConnection")->currentText(), QStringLiteral("自動"));
    QCOMPARE(window.get<QComboBox>("dropTransferMode")->currentText(), QStringLiteral("バイナリ"));
    QCOMPARE(window.form.shownReview(), 0);
    QCOMPARE(window.get<QLineEdit>("editRemote")->text(), QStringLiteral("FTPサーバーのアドレス"));
    QCOMPARE(window.get<QLineEdit>("editTiming")->text(), QStringLiteral("0"));
    QCOMPARE(
        window.get<QPlainTextEdit>("memoEndText")->toPlainText(),
        QStringLiteral("テレホタイムにだけ運転しています。<br>\nテレホタイムにお越しください。"));
    QCOMPARE(window.get<QComboBox>("dropProtocol")->currentIndex(), 0);
    // The label joins the chosen protocol's entry with the address text: index 0 gives the first
    // entry, http; protocolIndexKeptUntilShown shows index 1 and index -1.
    QCOMPARE(window.get<QLabel>("lablDinamicServer2")->text(),
             QStringLiteral("http://現在のIPアドレス/"));
    QVERIFY(window.form.startEnd());
    QVERIFY(!window.form.forward() && !window.form.rasDisconnect() && !window.form.ras() &&
            !window.form.timeSchedule());
    QCOMPARE(window.get<QSlider>("tbarDurationMin")->value(), 0);
    // The seconds load as 30, so the check interval is (0 * 60 + 30) * 1000 = 30000 ms.
    QCOMPARE(window.get<QSlider>("tbarDurationSec")->value(), 30);
    QCOMPARE(window.get<QLineEdit>("editDurationSec")->text(), QStringLiteral("30"));
    QCOMPARE(window.get<QSpinBox>("sedtTimeSchedule_End_H")->value(), 7);
    QCOMPARE(window.get<QSpinBox>("sedtTimeSchedule_End_M")->value(), 50);
    QCOMPARE(window.form.timrCheck()->interval(), 30000);
    // The timer stays idle because cboxRAS loads unticked.
    QVERIFY(!window.form.timrCheck()->isActive());
    // With one review, deleting is disabled, so the list can never become empty.
    QVERIFY(!window.get<QPushButton>("bttnDeleteReview")->isEnabled());
    QVERIFY(window.boxes.messages.isEmpty());

    // The settings file exists from the first load on, still without values.
    QVERIFY(QFile::exists(SettingsStore().fileName()));
    // No keys: loading only creates the file and writes no value back.
    QVERIFY(storedsettings::raw().allKeys().isEmpty());
}

// Declaring the metatypes lets UiLanguage and its optional form serve as QTest columns and QFETCH
// targets.
Q_DECLARE_METATYPE(UiLanguage)
Q_DECLARE_METATYPE(std::optional<UiLanguage>)

// The first start shows its example review in the window's language and
// stores it so on OK; a new review is made in that language too. A settings
// file that holds anything reads what it lacks as the Japanese defaults.
void SettingsWindowTest::examplesInTheWindowsLanguage_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<bool>("handWritten");
    QTest::addColumn<QString>("review");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("newRemote");

    const QString jaEnd = "テレホタイムにだけ運転しています。<br>\nテレホタイムにお越しください。";
    const QString enEnd = "This server runs only during the night-time flat-rate hours.<br>\n"
                          "Please visit us during those hours.";
    // In the third row the file holds an unrelated value, so the first review loads with the
    // Japanese defaults even in the English window, while a new review made afterwards uses the
    // English example.
    QTest::newRow("Japanese, first start")
        << UiLanguage::Japanese << false << "メインレビュー"
        << "FTPサーバーのアドレス" << jaEnd << "FTPサーバーのアドレス";
    QTest::newRow("English, first start") << UiLanguage::English << false << "Main review"
                                          << "FTP server address" << enEnd << "FTP server address";
    QTest::newRow("English, a file without the review")
        << UiLanguage::English << true << "メインレビュー"
        << "FTPサーバーのアドレス" << jaEnd << "FTP server address";
}

void SettingsWindowTest::examplesInTheWindowsLanguage()
{
    QFETCH(UiLanguage, language);
    QFETCH(bool, handWritten);
    QFETCH(QString, review);
    QFETCH(QString, remote);
    QFETCH(QString, endText);
    QFETCH(QString, newRemote);
    // One unrelated value is enough to make the file "hold anything".
    if (handWritten)
        storedsettings::write(MISC, "cboxRAS|Checked", "1");
    UiTranslations translations;
    // The translation is installed before the fixture is built, so the window takes its texts and
    // examples from that language.
    QVERIFY(translations.install(language));

    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.form.reviewNames(), QStringList{review});
    QCOMPARE(window.get<QLineEdit>("editRemote")->text(), remote);
    QCOMPARE(window.get<QPlainTextEdit>("memoEndText")->toPlainText(), endText);

    FormNewReview* dialog = window.form.formNewReview();
    // Set up before the click that opens the dialog: the callback fills in the name B and presses
    // bttnCreate, so bttnNewReviewClick returns with a second review made.
    whenOpened(dialog, [dialog] {
        dialog->findChild<QLineEdit*>("editName")->setText("B");
        dialog->findChild<QPushButton*>("bttnCreate")->click();
    });
    window.form.bttnNewReviewClick();
    QCOMPARE(window.get<QLineEdit>("editRemote")->text(), newRemote);
    window.form.SaveSettings();
    QVERIFY(window.boxes.messages.isEmpty());
    // The list is stored as each name followed by CR LF, e.g. the review's name, CR LF, B, CR LF.
    QCOMPARE(storedsettings::read(SERVICE, "dropServerReview|Items|Text"), review + "\r\nB\r\n");
    QCOMPARE(storedsettings::read("Service\\" + review + "\\Remote", "editRemote|Text"), remote);

    // Stored, the reviews read the same in the other language.
    const ReviewTable saved = window.values.reviewTable;
    // Switching to the other language before reloading shows the stored reviews come back from the
    // file unchanged, not from that language's defaults.
    QVERIFY(translations.install(language == UiLanguage::English ? UiLanguage::Japanese
                                                                 : UiLanguage::English));
    WindowFixture again;
    again.form.LoadSettings();
    QCOMPARE(again.form.reviewNames(), (QStringList{review, "B"}));
    QCOMPARE(again.values.reviewTable[0], saved[0]);
    QCOMPARE(again.values.reviewTable[1], saved[1]);
}

void SettingsWindowTest::storedValueRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // a null text leaves the value missing
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");

    const QString remote = QStringLiteral("Service\\メインレビュー\\Remote");
    const QString message = QStringLiteral("Service\\メインレビュー\\Message");
    // Any nonzero integer turns a flag on (2, -1), 0 turns it off, and a value that is not a
    // number, or is empty, leaves the flag's default: cboxStartEnd on, cboxForward off.
    QTest::newRow("flag 2 is on") << MISC << "cboxForward|Checked"
                                  << "2"
                                  << "cboxForward"
                                  << "1";
    QTest::newRow("flag -1 is on") << MISC << "cboxRAS|Checked"
                                   << "-1"
                                   << "cboxRAS"
                                   << "1";
    QTest::newRow("flag 0 is off") << MISC << "cboxStartEnd|Checked"
                                   << "0"
                                   << "cboxStartEnd"
                                   << "0";
    QTest::newRow("flag not a number is its default") << MISC << "cboxStartEnd|Checked"
                                                      << "abc"
                                                      << "cboxStartEnd"
                                                      << "1";
    QTest::newRow("flag empty is its default") << MISC << "cboxForward|Checked"
                                               << ""
                                               << "cboxForward"
                                               << "0";
    // Slider positions are clamped to their range: 15 minutes becomes 9, and -7 seconds clamps to
    // 0, which at 0 minutes springs to the 10-second floor; text that is no number leaves the
    // default 30.
    QTest::newRow("minutes above the range") << MISC << "tbarDurationMin|Position"
                                             << "15"
                                             << "tbarDurationMin"
                                             << "9";
    QTest::newRow("seconds below the range") << MISC << "tbarDurationSec|Position"
                                             << "-7"
                                             << "tbarDurationSec"
                                             << "10";
    QTest::newRow("seconds not a number") << MISC << "tbarDurationSec|Position"
                                          << "x1"
                                          << "tbarDurationSec"
                                          << "30";
    // A review stored without the connection values keeps what it always
    // did: active mode, in the clear, no TYPE.
    QTest::newRow("no data connection value is active")
        << remote << "dropDataConnection|ItemIndex" << QString() << "dropDataConnection"
        << "アクティブ";
    QTest::newRow("data connection 2 is automatic") << remote << "dropDataConnection|ItemIndex"
                                                    << "2"
                                                    << "dropDataConnection"
                                                    << "自動";
    // An index outside the list falls back to the list's first entry, as do -1 for the page
    // language and 3 for the window language.
    QTest::newRow("data connection outside the list is active")
        << remote << "dropDataConnection|ItemIndex"
        << "7"
        << "dropDataConnection"
        << "アクティブ";
    QTest::newRow("no encryption value is none")
        << remote << "dropEncryption|ItemIndex" << QString() << "dropEncryption"
        << "なし";
    QTest::newRow("encryption 1 is FTPS") << remote << "dropEncryption|ItemIndex"
                                          << "1"
                                          << "dropEncryption"
                                          << "明示的 FTPS (TLS 必須)";
    QTest::newRow("encryption 2 is SFTP") << remote << "dropEncryption|ItemIndex"
                                          << "2"
                                          << "dropEncryption"
                                          << "SFTP (SSH)";
    QTest::newRow("no transfer mode value sends no TYPE")
        << remote << "dropTransferMode|ItemIndex" << QString() << "dropTransferMode"
        << "指定しない";
    // A review stored without a page language keeps its Japanese pages.
    QTest::newRow("no page language is Japanese")
        << message << "dropPageLanguage|ItemIndex" << QString() << "dropPageLanguage"
        << "日本語";
    QTest::newRow("page language 1 is English") << message << "dropPageLanguage|ItemIndex"
                                                << "1"
                                                << "dropPageLanguage"
                                                << "English";
    QTest::newRow("page language outside the list is Japanese")
        << message << "dropPageLanguage|ItemIndex"
        << "-1"
        << "dropPageLanguage"
        << "日本語";
    // A file without the windows' language leaves it to the desktop.
    QTest::newRow("no window language is the desktop's")
        << MISC << "dropLanguage|ItemIndex" << QString() << "dropLanguage"
        << "自動";
    QTest::newRow("window language 2 is English") << MISC << "dropLanguage|ItemIndex"
                                                  << "2"
                                                  << "dropLanguage"
                                                  << "English";
    QTest::newRow("window language outside the list is the desktop's")
        << MISC << "dropLanguage|ItemIndex"
        << "3"
        << "dropLanguage"
        << "自動";
    // The hour is clamped to 23; a minute that is no number leaves the spin field's 50 in place.
    QTest::newRow("hour above the range") << MISC << "sedtTimeSchedule_End_H|Value"
                                          << "30"
                                          << "sedtTimeSchedule_End_H"
                                          << "23";
    QTest::newRow("minute not a number keeps the control") << MISC << "sedtTimeSchedule_End_M|Value"
                                                           << "abc"
                                                           << "sedtTimeSchedule_End_M"
                                                           << "50";
    QTest::newRow("name stored") << USER << "editName|Text"
                                 << "山田"
                                 << "editName"
                                 << "山田";
    // A missing value gives the review's default text, but a value stored as empty stays empty:
    // the store tells missing from empty.
    QTest::newRow("remote missing") << remote << "editRemote|Text" << QString() << "editRemote"
                                    << "FTPサーバーのアドレス";
    QTest::newRow("remote empty is empty") << remote << "editRemote|Text"
                                           << ""
                                           << "editRemote"
                                           << "";
    QTest::newRow("review flag 2") << remote << "cboxTiming|Checked"
                                   << "2"
                                   << "cboxTiming"
                                   << "1";
}

void SettingsWindowTest::checkWordingFollowsTheSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<QString>("interval");
    // Source 0 keeps the dial-up wording; sources 1 to 3 share the IP-address wording.
    QTest::newRow("dial-up") << 0 << "RAS接続チェックを定期的に行う"
                             << "RAS接続チェック間隔";
    for (const auto& [source, name] :
         {std::pair{1, "interface"}, std::pair{2, "router"}, std::pair{3, "web service"}})
        QTest::newRow(name) << source << "IPアドレスのチェックを定期的に行う"
                            << "IPアドレスのチェック間隔";
}

// その他 speaks of the dial-up connection only while the address comes from
// the dial-up link, and again when the user goes back to it.
void SettingsWindowTest::checkWordingFollowsTheSource()
{
    QFETCH(int, source);
    QFETCH(QString, checkBox);
    QFETCH(QString, interval);
    WindowFixture window;
    window.form.LoadSettings();
    auto* sources = window.get<QComboBox>("dropAddressSource");
    // The handler is called directly after the index is set, so the test does not depend on how
    // the combo box's signal is connected.
    const auto choose = [&](int index) {
        sources->setCurrentIndex(index);
        window.form.dropAddressSourceChange();
    };
    choose(source);
    QCOMPARE(window.get<QCheckBox>("cboxRAS")->text(), checkBox);
    QCOMPARE(window.get<QGroupBox>("gboxDuration")->title(), interval);
    const QString schedule =
        QTextDocumentFragment::fromHtml(window.get<QLabel>("lablTimeSchedule_6")->text())
            .toPlainText();
    // The schedule note speaks of RAS only while the source is 0.
    QCOMPARE(schedule.contains(u"RAS"), source == 0);
    choose(0);
    QCOMPARE(window.get<QCheckBox>("cboxRAS")->text(), "RAS接続チェックを定期的に行う");
}

void SettingsWindowTest::windowLanguageForTheNextStart_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("rivoLang");
    QTest::addColumn<std::optional<UiLanguage>>("stored");
    QTest::addColumn<bool>("told");

    // told is true only when the next start would speak another language: on a desktop not in
    // Japanese, choosing Japanese changes it, English matches it, automatic stores no language,
    // and RIVO_LANG=en overrides the stored choice.
    QTest::newRow("日本語 on a desktop of another language")
        << 1 << QString() << std::optional(UiLanguage::Japanese) << true;
    QTest::newRow("English, as the desktop speaks")
        << 2 << QString() << std::optional(UiLanguage::English) << false;
    QTest::newRow("the desktop's") << 0 << QString() << std::optional<UiLanguage>() << false;
    QTest::newRow("日本語 while RIVO_LANG=en wins")
        << 1 << "en" << std::optional(UiLanguage::Japanese) << false;
}

// The choice is stored beside the other values and read at the next start;
// the window says so when that start will speak another language.
void SettingsWindowTest::windowLanguageForTheNextStart()
{
    QFETCH(int, choice);
    QFETCH(QString, rivoLang);
    QFETCH(std::optional<UiLanguage>, stored);
    QFETCH(bool, told);
    // Every row assumes a desktop that does not speak Japanese, so the test skips itself on a
    // Japanese one.
    if (QLocale::system().language() == QLocale::Japanese)
        QSKIP("The desktop speaks Japanese here; the rows expect another language.");
    const QByteArray before = qgetenv("RIVO_LANG");
    // The scope guard puts RIVO_LANG back even when a QCOMPARE ends the test early.
    const auto restore = qScopeGuard([&before] { qputenv("RIVO_LANG", before); });
    qputenv("RIVO_LANG", rivoLang.toUtf8());

    WindowFixture window;
    window.form.LoadSettings();
    window.get<QComboBox>("dropLanguage")->setCurrentIndex(choice);
    window.get<QPushButton>("bttnAccept")->click();
    QCOMPARE(storedsettings::read(MISC, "dropLanguage|ItemIndex"), QString::number(choice));
    // Automatic stores no language, which storedWindowLanguage reads as an empty optional.
    QCOMPARE(storedWindowLanguage(), stored);
    QCOMPARE(
        window.boxes.messages,
        told ? QStringList{"ウィンドウとメニューの言語は、次に RIVO を起動したときから変わります。"}
             : QStringList{});
    // Saved again unchanged, it says nothing more.
    window.get<QPushButton>("bttnAccept")->click();
    // The count is the same as after the first save: an unchanged choice brings no second message.
    QCOMPARE(window.boxes.messages.size(), told ? 1 : 0);
}

void SettingsWindowTest::storedValueRules()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, shown);

    // A file that holds anything reads what it lacks as the stored defaults.
    storedsettings::write(QStringLiteral("User"), QStringLiteral("editName|Text"),
                          QStringLiteral("Taro"));
    // A null text in the row leaves the value missing, unlike an empty text, which is written as
    // empty.
    if (!stored.isNull())
        storedsettings::write(section, name, stored);
    WindowFixture window;
    window.form.LoadSettings();

    QWidget* widget = window.get<QWidget>(control.toLatin1().constData());
    QString value;
    // Each control is read the way its row spells it: a check box as "1" or "0", a slider or spin
    // box as its number, a combo box as its current entry, anything else as its shown text.
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        value = box->isChecked() ? "1" : "0";
    else if (auto* slider = qobject_cast<QSlider*>(widget))
        value = QString::number(slider->value());
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        value = QString::number(spin->value());
    else if (auto* drop = qobject_cast<QComboBox*>(widget))
        value = drop->currentText();
    else
        value = shownText(widget);
    QCOMPARE(value, shown);
}

void SettingsWindowTest::reviewListLimits_data()
{
    QTest::addColumn<QString>("listText");
    QTest::addColumn<QStringList>("names");

    // 70 names R0 to R69, of which only the first 64 load.
    QStringList many;
    for (int i = 0; i < 70; ++i)
        many << QStringLiteral("R%1").arg(i);
    QTest::newRow("CR LF after each") << "A\r\nB\r\n" << QStringList{"A", "B"};
    // A lone LF also separates names, and a last name without a break still counts.
    QTest::newRow("lone LF, no break at the end") << "A\nB" << QStringList{"A", "B"};
    // Empty text loads the single default review.
    QTest::newRow("empty text") << "" << QStringList{"メインレビュー"};
    QTest::newRow("more than 64") << many.join("\r\n") << many.mid(0, 64);
}

void SettingsWindowTest::reviewListLimits()
{
    QFETCH(QString, listText);
    QFETCH(QStringList, names);

    storedsettings::write(SERVICE, "dropServerReview|Items|Text", listText);
    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.form.reviewNames(), names);
    QCOMPARE(window.get<QComboBox>("dropServerReview")->currentIndex(), 0);
    // bttnNewReview is enabled only below 64 names, so a full list cannot grow.
    QCOMPARE(window.get<QPushButton>("bttnNewReview")->isEnabled(), names.size() < 64);

    // Saving writes the names back each followed by CR LF.
    QVERIFY(!window.boxes.messages.size());
    window.form.SaveSettings();
    // Names come back joined by CR LF with one after the last, e.g. A and B give "A\r\nB\r\n".
    QCOMPARE(storedsettings::read(SERVICE, "dropServerReview|Items|Text"),
             names.join("\r\n") + "\r\n");
}

void SettingsWindowTest::protocolIndexKeptUntilShown()
{
    storedsettings::write(SERVICE, "dropServerReview|Items|Text", "A\r\nB\r\n");
    // Review B's index 5 has no entry in the protocol list; the table keeps it as read as long as
    // B is not shown.
    storedsettings::write("Service\\B\\Dinamic", "dropProtocol|ItemIndex", "5");
    storedsettings::write("Service\\A\\Dinamic", "dropProtocol|ItemIndex", "1");
    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.values.reviewTable[1].dropProtocol, 5);
    // Review A is shown, and its index 1 gives the ftp prefix.
    QCOMPARE(window.get<QLabel>("lablDinamicServer2")->text(),
             QStringLiteral("ftp://現在のIPアドレス/"));

    window.form.SaveSettings();
    QCOMPARE(storedsettings::read("Service\\B\\Dinamic", "dropProtocol|ItemIndex"),
             QStringLiteral("5"));
    // Saving keeps B's 5 in B's section and also writes the shown review's protocol index under
    // Misc.
    QCOMPARE(storedsettings::read(MISC, "dropProtocol|ItemIndex"), QStringLiteral("1"));

    // Shown, the index has no entry: the list has no selection, and stored
    // back the field is -1.
    auto* list = window.get<QComboBox>("dropServerReview");
    // Showing B puts index 5 into the combo box, which has no such entry, so it selects nothing
    // and the label loses its protocol.
    list->setCurrentIndex(1);
    window.form.dropServerReviewChange();
    QCOMPARE(window.get<QComboBox>("dropProtocol")->currentIndex(), -1);
    QCOMPARE(window.get<QLabel>("lablDinamicServer2")->text(),
             QStringLiteral("://現在のIPアドレス/"));
    // StoreReview copies the window into slot 1, so the unmatched selection is stored as -1.
    window.form.StoreReview(1);
    QCOMPARE(window.values.reviewTable[1].dropProtocol, -1);
}

void SettingsWindowTest::memoBreaksBecomeCrLfOnceShown()
{
    const QString section = QStringLiteral("Service\\メインレビュー\\Message");
    // LF, a lone CR and CR LF mixed in one memo.
    storedsettings::write(section, "memoStartText|Lines|Text", "one\ntwo\rthree\r\n");
    WindowFixture window;
    window.form.LoadSettings();
    // Shown, each kind of break becomes LF.
    QCOMPARE(window.get<QPlainTextEdit>("memoStartText")->toPlainText(),
             QStringLiteral("one\ntwo\nthree\n"));
    // Stored back from the window, every break becomes CR LF, and that is what SaveSettings
    // writes.
    window.form.StoreReview(0);
    QCOMPARE(window.values.reviewTable[0].memoStartText, QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    window.form.SaveSettings();
    QCOMPARE(storedsettings::read(section, "memoStartText|Lines|Text"),
             QStringLiteral("one\r\ntwo\r\nthree\r\n"));
}

void SettingsWindowTest::roundTripOfThreeReviews()
{
    // The second name holds a backslash, which the store must keep apart from its section
    // separators.
    storedsettings::write(SERVICE, "dropServerReview|Items|Text", "A\r\nB\\C\r\nD\r\n");
    WindowFixture first;
    first.form.LoadSettings();
    // The table is overwritten after the load and review 0 is shown again, so the window holds
    // distinctReview(0) when SaveSettings stores the shown review from it.
    for (int i = 0; i < 3; ++i)
        first.values.reviewTable[i] = distinctReview(i);
    first.form.ShowReview(0);
    first.get<QLineEdit>("editName")->setText("管理 者");
    first.get<QCheckBox>("cboxRAS")->setChecked(true);
    // 2 minutes and 5 seconds give 2 * 60 + 5 = 125 s, the 125000 ms checked after the reload;
    // with minutes above 0, the 5 seconds stay.
    first.get<QSlider>("tbarDurationMin")->setValue(2);
    first.get<QSlider>("tbarDurationSec")->setValue(5);
    first.get<QSpinBox>("sedtTimeSchedule_End_H")->setValue(23);
    first.form.SaveSettings();

    const QStringList keys = storedsettings::raw().allKeys();
    // QSettings lists keys with '/' between sections: a review value's key is
    // "Service/<review>/<page>/<name>", with three slashes, while the review list's key has one.
    const auto inReviews = std::count_if(keys.begin(), keys.end(), [](const QString& key) {
        return key.startsWith("Service/") && key.count(u'/') >= 3;
    });
    // The thirteen program-wide values of the first release, the four of the address
    // source and the windows' language.
    QCOMPARE(keys.size() - inReviews, 13 + 4 + 1);
    // Twenty values per review, its four connection values, its page language,
    // its publishing method, the seven values of a DNS update, the four of a
    // dynamic DNS service, the end message's choice for a name and the two of
    // SFTP (trusted host key, key file).
    QCOMPARE(inReviews, 3 * 40);
    // A backslash in a name is stored as %5C: "B\\C" has keys of its own.
    QCOMPARE(storedsettings::read("Service\\B%5CC\\Publish", "editServerName|Text"),
             QStringLiteral("サーバー1"));

    WindowFixture second;
    second.form.LoadSettings();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(second.values.reviewTable[i], distinctReview(i));
    // The reloaded window shows exactly what the saved one showed, control by control.
    QCOMPARE(windowSnapshot(second.form), windowSnapshot(first.form));
    // cboxRAS was saved ticked, so loading starts the timer with the stored interval.
    QVERIFY(second.form.timrCheck()->isActive());
    QCOMPARE(second.form.timrCheck()->interval(), 125000);
}

void SettingsWindowTest::storedTextsComeBackUnchanged_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    const QString remote = QStringLiteral("Service\\メインレビュー\\Remote");
    const QString message = QStringLiteral("Service\\メインレビュー\\Message");
    const QString publish = QStringLiteral("Service\\メインレビュー\\Publish");
    // 40,000 characters with a two-character tail show that no length limit cuts a text short.
    const QString longText = QString(40000, u'x') + QStringLiteral("末尾");
    QTest::newRow("long setting") << USER << "editName|Text" << longText;
    QTest::newRow("long review field") << remote << "editDirectory|Text" << longText;
    QTest::newRow("long server name") << publish << "editServerName|Text" << longText;
    QTest::newRow("long memo") << message << "memoEndText|Lines|Text" << longText;
    // No-break spaces must not turn into ordinary spaces or vanish, in memos or in single-line
    // fields.
    QTest::newRow("no-break space in a memo")
        << message << "memoEndText|Lines|Text"
        << QStringLiteral("テレホタイム\u00a0だけ<br>\r\n\u00a0\u00a0二行目");
    QTest::newRow("no-break space in the keywords")
        << publish << "memoKeyword|Lines|Text" << QStringLiteral("ダイヤル,\u00a0アップ");
    QTest::newRow("no-break space in a field")
        << remote << "editFile|Text" << QStringLiteral("index\u00a0page.html");
}

// A text in the file goes through the window and the next 記憶 unchanged.
void SettingsWindowTest::storedTextsComeBackUnchanged()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, text);

    storedsettings::write(section, name, text);
    WindowFixture window;
    window.form.LoadSettings();
    // The accept button writes every value back through the window.
    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages, QStringList());
    QCOMPARE(storedsettings::read(section, name), text);
}

// A file written by hand with a section per review, texts with commas and
// semicolons left unquoted, and keys spelt as they are named.
void SettingsWindowTest::handWrittenFileLoads()
{
    // The file is written with QFile, as a user would write it, not through the store.
    QFile file(storedsettings::raw().fileName());
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[User]\n"
               "editName|Text=山田 太郎\n"
               "\n"
               "[Service]\n"
               "dropServerReview|Items|Text=Main\\r\\nミラー\\r\\n\n"
               "\n"
               "[Service\\Main\\Remote]\n"
               "editRemote|Text=ftp.example.net\n"
               "editFile|Text=index.html;v2\n"
               "\n"
               "[Service\\ミラー\\Remote]\n"
               "editRemote|Text=mirror.example.net\n"
               "\n"
               "[Service\\ミラー\\Publish]\n"
               "memoKeyword|Lines|Text=ダイヤル,ダイアル,アップ,サーバー\n"
               "memoDescription|Lines|Text=速い, 安い\n");
    // The file's modification time is set seven seconds after the current time before the load.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(7),
                             QFileDevice::FileModificationTime));
    file.close();

    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.boxes.messages, QStringList());
    QCOMPARE(window.form.adminName(), QStringLiteral("山田 太郎"));
    QCOMPARE(window.form.reviewNames(), (QStringList{"Main", "ミラー"}));
    QCOMPARE(window.values.reviewTable[0].editRemote, QStringLiteral("ftp.example.net"));
    QCOMPARE(window.values.reviewTable[0].editFile, QStringLiteral("index.html;v2"));
    QCOMPARE(window.values.reviewTable[1].editRemote, QStringLiteral("mirror.example.net"));
    QCOMPARE(window.values.reviewTable[1].memoKeyword,
             QStringLiteral("ダイヤル,ダイアル,アップ,サーバー"));
    QCOMPARE(window.values.reviewTable[1].memoDescription, QStringLiteral("速い, 安い"));

    // The next 記憶 keeps the user's reviews.
    window.form.bttnAcceptClick();
    WindowFixture reloaded;
    reloaded.form.LoadSettings();
    QCOMPARE(reloaded.form.reviewNames(), (QStringList{"Main", "ミラー"}));
    QCOMPARE(reloaded.values.reviewTable[1], window.values.reviewTable[1]);
}

void SettingsWindowTest::passwordNeverReadableInFile()
{
    WindowFixture window;
    window.form.LoadSettings();
    window.get<QLineEdit>("editPassword")->setText("Tr0ub4dor&3");
    window.form.bttnAcceptClick();
    QVERIFY(window.boxes.messages.isEmpty());

    QFile file(SettingsStore().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The raw bytes must not contain the typed password, and the stored value starts with the
    // protector's prefix.
    QVERIFY(!bytes.contains("Tr0ub4dor"));
    QVERIFY(storedsettings::read("Service\\メインレビュー\\Remote", "editPassword|Text")
                .startsWith(PasswordProtector::PROTECTED_PREFIX));

    WindowFixture again;
    again.form.LoadSettings();
    // A new window reading the same file gets the password back as typed.
    QCOMPARE(again.get<QLineEdit>("editPassword")->text(), QStringLiteral("Tr0ub4dor&3"));
}

void SettingsWindowTest::plainPasswordReadAsItself()
{
    const QString remote = QStringLiteral("Service\\メインレビュー\\Remote");
    // A password written without the prefix is read as itself; the next save stores it protected.
    storedsettings::write(remote, "editPassword|Text", "typed-by-hand");
    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.values.reviewTable[0].editPassword, QStringLiteral("typed-by-hand"));
    window.form.SaveSettings();
    QVERIFY(storedsettings::read(remote, "editPassword|Text")
                .startsWith(PasswordProtector::PROTECTED_PREFIX));
}

void SettingsWindowTest::unopenablePasswordsGiveOneMessage()
{
    storedsettings::write(SERVICE, "dropServerReview|Items|Text", "A\r\nB\r\n");
    {
        WindowFixture window;
        window.form.LoadSettings();
        window.form.SaveSettings();
    }
    // Without the key file, neither stored password can be opened.
    QVERIFY(QFile::remove(PasswordProtector::defaultKeyFilePath()));

    WindowFixture window;
    window.form.LoadSettings();
    // Both passwords load empty, while the review's other fields still load.
    QCOMPARE(window.values.reviewTable[0].editPassword, QString());
    QCOMPARE(window.values.reviewTable[1].editPassword, QString());
    QCOMPARE(window.values.reviewTable[1].editRemote, QStringLiteral("FTPサーバーのアドレス"));
    // One message box names both reviews, not one box per review.
    QCOMPARE(window.boxes.messages.size(), 1);
    QVERIFY(window.boxes.messages[0].contains("「A」") &&
            window.boxes.messages[0].contains("「B」"));
}

void SettingsWindowTest::saveFailureKeepsWindowOpen()
{
    WindowFixture window;
    window.form.LoadSettings();
    window.form.show();
    window.get<QLineEdit>("editName")->setText("unsaved");

    // A directory where the settings file belongs can be neither read nor
    // replaced, even by root: the store refuses it before writing.
    const QString fileName = SettingsStore().fileName();
    // The store is cleared and its file removed, so a directory can be made at the file's path.
    storedsettings::clear();
    QVERIFY(QFile::remove(fileName));
    QVERIFY(QDir().mkdir(fileName));
    window.form.bttnOKClick();
    // The directory is removed before any check, so a failing comparison does not leave it behind
    // for later tests.
    QVERIFY(QDir(fileName).removeRecursively());

    QCOMPARE(window.boxes.messages.size(), 1);
    QVERIFY2(window.boxes.messages[0].startsWith("設定ファイルを使いません: " + fileName),
             qPrintable(window.boxes.messages[0]));
    QVERIFY(window.form.isVisible());
    // The unsaved edit is still in the window, which stays open.
    QCOMPARE(window.form.adminName(), QStringLiteral("unsaved"));
}

void SettingsWindowTest::loadErrorStopsAtTheValue()
{
    storedsettings::write(USER, "editName|Text", "読めた");
    storedsettings::write(MISC, "cboxRAS|Checked", "1");
    {
        // A rectangle is no text: the store refuses to read it.
        QSettings settings = storedsettings::raw();
        // Written through the raw QSettings object, because storedsettings::write writes text and
        // a QRect is the kind of value the store refuses.
        settings.setValue("Misc/tbarDurationMin|Position", QRect(1, 2, 3, 4));
    }
    WindowFixture window;
    window.form.show();
    // LoadSettings throws RivoError at the bad value; QFAIL marks a load that returns normally.
    try {
        window.form.LoadSettings();
        QFAIL("the load went through");
    } catch (const RivoError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("'tbarDurationMin|Position' のデータ型が不正です"));
    }
    // The values before it stand; the window's own rules did not run.
    QCOMPARE(window.form.adminName(), QStringLiteral("読めた"));
    QVERIFY(window.form.ras());
    // The timer is off, though cboxRAS was read as ticked: the load stopped before the rules that
    // start it ran.
    QVERIFY(!window.form.timrCheck()->isActive());

    // キャンセル reports it and leaves the window open.
    window.form.bttnCancelClick();
    QCOMPARE(window.boxes.messages, QStringList{"'tbarDurationMin|Position' のデータ型が不正です"});
    QVERIFY(window.form.isVisible());
}

void SettingsWindowTest::loadErrorInAReviewKeepsTheFieldsReadBefore()
{
    storedsettings::write(SERVICE, "dropServerReview|Items|Text", "A\r\nB\r\n");
    storedsettings::write("Service\\A\\Remote", "editRemote|Text", "a.example");
    {
        QSettings settings = storedsettings::raw();
        // A byte array is another value the store refuses to read as text.
        settings.setValue("Service/A/Remote/editFile|Text", QByteArray("x"));
    }
    WindowFixture window;
    // The table is seeded with distinctReview(7) and (8) so fields the load never reached can be
    // told from fields it read.
    window.values.reviewTable[0] = distinctReview(7);
    window.values.reviewTable[1] = distinctReview(8);
    try {
        window.form.LoadSettings();
        QFAIL("the load went through");
    } catch (const RivoError& error) {
        QCOMPARE(error.message(), QStringLiteral("'editFile|Text' のデータ型が不正です"));
    }
    // The fields before it hold what was read, the others what they held.
    ServerReview expected = distinctReview(7);
    expected.editRemote = "a.example";
    expected.editAccount = "アカウント名";
    expected.editPassword = "(secret)";
    expected.editDirectory = "HTMLファイルを転送するDIR";
    QCOMPARE(window.values.reviewTable[0], expected);
    // The load stopped inside A, so B is untouched.
    QCOMPARE(window.values.reviewTable[1], distinctReview(8));
    // The load stopped before any review was shown, so the window's remote field is still empty.
    QCOMPARE(window.get<QLineEdit>("editRemote")->text(), QString());
}

// ---- the rules

void SettingsWindowTest::checkBoxRules_data()
{
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // Each starts from the first-start window; "tab:" names a tab of the
    // review notebook, "enabled:"/"disabled:" a control's enabled state.
    QTest::newRow("cboxTiming on")
        << "cboxTiming" << true << QStringList{"gboxTiming"} << QStringList{};
    // Ticking cboxOriginalHTML also hides three tabs of the review notebook.
    QTest::newRow("cboxOriginalHTML on")
        << "cboxOriginalHTML" << true << QStringList{"gboxOriginalHTML"}
        << QStringList{"tab:tabsDinamic", "tab:tabsMessage", "tab:tabsPublish"};
    QTest::newRow("cboxStartText on")
        << "cboxStartText" << true << QStringList{"gboxStartText"} << QStringList{};
    QTest::newRow("cboxEndText off")
        << "cboxEndText" << false << QStringList{} << QStringList{"gboxEndText"};
    QTest::newRow("cboxServer on")
        << "cboxServer" << true << QStringList{"gboxServer"} << QStringList{};
    // Unticking cboxStartEnd shows the two panels that cover the message and publish pages.
    QTest::newRow("cboxStartEnd off")
        << "cboxStartEnd" << false << QStringList{"panlMessage", "panlPublish"} << QStringList{};
    // cboxRAS shows the interval group and enables cboxTimeSchedule, but gboxTimeSchedule stays
    // hidden until cboxTimeSchedule itself is ticked.
    QTest::newRow("cboxRAS on") << "cboxRAS" << true
                                << QStringList{"gboxDuration", "enabled:cboxTimeSchedule"}
                                << QStringList{"gboxTimeSchedule"};
}

void SettingsWindowTest::checkBoxRules()
{
    QFETCH(QString, checkBox);
    QFETCH(bool, ticked);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    WindowFixture window;
    window.form.LoadSettings();
    auto* box = window.get<QCheckBox>(checkBox.toLatin1().constData());
    // An "on" row starts from an unticked box and an "off" row from a ticked one.
    QCOMPARE(box->isChecked(), !ticked);
    // A click from the user and a change from code are the same here.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(box->isChecked(), ticked);

    auto* reviewPages = window.get<QTabWidget>("pageReview");
    const auto isShown = [&](const QString& what) {
        if (what.startsWith("tab:"))
            return reviewPages->isTabVisible(
                reviewPages->indexOf(window.get<QWidget>(what.mid(4).toLatin1().constData())));
        if (what.startsWith("enabled:"))
            return window.get<QWidget>(what.mid(8).toLatin1().constData())->isEnabled();
        // isHidden rather than isVisible, because the window is never shown and isVisible would be
        // false for every control.
        return !window.get<QWidget>(what.toLatin1().constData())->isHidden();
    };
    for (const QString& what : shown)
        QVERIFY2(isShown(what), qPrintable(what));
    for (const QString& what : hidden)
        QVERIFY2(!isShown(what), qPrintable(what));

    // Clicking back undoes it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    for (const QString& what : shown)
        QVERIFY2(!isShown(what), qPrintable(what));
}

void SettingsWindowTest::updateControlStatesFollowsCheckBoxes()
{
    // With the handlers kept out, UpdateControlStates alone brings every
    // dependent control into line.
    WindowFixture window;
    window.form.LoadSettings();
    for (const char* name : {"cboxTiming", "cboxStartText", "cboxServer", "cboxRAS"}) {
        auto* box = window.get<QCheckBox>(name);
        // QSignalBlocker keeps toggled from reaching the handlers, so only UpdateControlStates can
        // change the dependent controls.
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    }
    {
        auto* box = window.get<QCheckBox>("cboxStartEnd");
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    window.form.UpdateControlStates();
    for (const char* name : {"gboxTiming", "gboxStartText", "gboxServer", "gboxDuration",
                             "panlMessage", "panlPublish"})
        QVERIFY2(!window.get<QWidget>(name)->isHidden(), name);
    QVERIFY(window.get<QCheckBox>("cboxTimeSchedule")->isEnabled());
    QVERIFY(window.form.timrCheck()->isActive());
    // With cboxStartEnd off, the tray menu hides the start-message item and shows the message
    // item.
    QVERIFY(!window.form.pmnuTray_SS()->isVisible());
    QVERIFY(window.form.pmnuTray_SM()->isVisible());
}

void SettingsWindowTest::sliderSpringBack_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("shownMinutes");
    QTest::addColumn<int>("shownSeconds");

    // At 0 minutes the seconds cannot go below 10: 5 and 0 both spring back to 10. At 1 minute, 5
    // seconds stay. Minutes cannot drop to 0 while the seconds are below 10, so 1:05 keeps its
    // minute, while 1:10 may become 0:10. 60 seconds clamps to 59.
    QTest::newRow("seconds to 5 at 0 minutes") << 0 << 30 << "tbarDurationSec" << 5 << 0 << 10;
    QTest::newRow("seconds to 0 at 0 minutes") << 0 << 30 << "tbarDurationSec" << 0 << 0 << 10;
    QTest::newRow("seconds to 5 at 1 minute") << 1 << 30 << "tbarDurationSec" << 5 << 1 << 5;
    QTest::newRow("minutes to 0 at 5 seconds") << 1 << 5 << "tbarDurationMin" << 0 << 1 << 5;
    QTest::newRow("minutes to 0 at 10 seconds") << 1 << 10 << "tbarDurationMin" << 0 << 0 << 10;
    QTest::newRow("seconds past the end") << 0 << 30 << "tbarDurationSec" << 60 << 0 << 59;
}

void SettingsWindowTest::sliderSpringBack()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(QString, moved);
    QFETCH(int, to);
    QFETCH(int, shownMinutes);
    QFETCH(int, shownSeconds);

    WindowFixture window;
    auto* minuteSlider = window.get<QSlider>("tbarDurationMin");
    auto* secondSlider = window.get<QSlider>("tbarDurationSec");
    // Minutes are set before seconds, which gives each row its stated starting pair.
    minuteSlider->setValue(minutes);
    secondSlider->setValue(seconds);
    window.get<QSlider>(moved.toLatin1().constData())->setValue(to);

    QCOMPARE(minuteSlider->value(), shownMinutes);
    QCOMPARE(secondSlider->value(), shownSeconds);
    // The read-only fields beside the sliders follow the values the sliders end on.
    QCOMPARE(window.get<QLineEdit>("editDurationMin")->text(), QString::number(shownMinutes));
    QCOMPARE(window.get<QLineEdit>("editDurationSec")->text(), QString::number(shownSeconds));
}

void SettingsWindowTest::checkInterval_data()
{
    QTest::addColumn<QString>("storedMinutes");
    QTest::addColumn<QString>("storedSeconds");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");

    // milliseconds = (minutes * 60 + seconds) * 1000, e.g. 9:59 gives 599 * 1000 = 599000.
    QTest::newRow("0:10") << "0"
                          << "10" << 0 << 10 << 10000;
    QTest::newRow("1:00") << "1"
                          << "0" << 1 << 0 << 60000;
    QTest::newRow("9:59") << "9"
                          << "59" << 9 << 59 << 599000;
    QTest::newRow("0:05 loads as 0:10") << "0"
                                        << "5" << 0 << 10 << 10000;
    QTest::newRow("1:05 stays as stored") << "1"
                                          << "5" << 1 << 5 << 65000;
    QTest::newRow("out of range") << "15"
                                  << "99" << 9 << 59 << 599000;
}

void SettingsWindowTest::checkInterval()
{
    QFETCH(QString, storedMinutes);
    QFETCH(QString, storedSeconds);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);

    storedsettings::write(MISC, "tbarDurationMin|Position", storedMinutes);
    storedsettings::write(MISC, "tbarDurationSec|Position", storedSeconds);
    // Whatever the sliders held before, the stored pair loads as a whole.
    for (const auto& [before, beforeSeconds] :
         {std::pair{0, 30}, std::pair{1, 5}, std::pair{9, 0}}) {
        WindowFixture window;
        window.get<QSlider>("tbarDurationSec")->setValue(beforeSeconds);
        window.get<QSlider>("tbarDurationMin")->setValue(before);
        window.form.LoadSettings();
        QCOMPARE(window.get<QSlider>("tbarDurationMin")->value(), minutes);
        QCOMPARE(window.get<QSlider>("tbarDurationSec")->value(), seconds);
        QCOMPARE(window.get<QLineEdit>("editDurationSec")->text(), QString::number(seconds));
        QCOMPARE(window.form.timrCheck()->interval(), milliseconds);
    }
}

void SettingsWindowTest::sameIntervalLeavesRunningTimerAlone()
{
    storedsettings::write(MISC, "cboxRAS|Checked", "1");
    WindowFixture window;
    window.form.LoadSettings();
    QTimer* timer = window.form.timrCheck();
    QVERIFY(timer->isActive());
    // After a 60 ms wait the timer has less than its full period left, so a restart would show as
    // a larger remaining time.
    QTest::qWait(60);
    const int remaining = timer->remainingTime();
    QVERIFY(remaining < 30000);

    // The interval is unchanged, so the running timer is not restarted and its remaining time is
    // not reset.
    window.form.UpdateControlStates();
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() <= remaining);

    // Moving a slider reaches the timer only with the next update, which
    // starts a full period of the new interval.
    window.get<QSlider>("tbarDurationMin")->setValue(3);
    QCOMPARE(timer->interval(), 30000);
    QVERIFY(timer->remainingTime() <= remaining);
    window.form.UpdateControlStates();
    QCOMPARE(timer->interval(), 210000);
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() > 209000);
}

void SettingsWindowTest::cancelRestoresIntervalAndList()
{
    WindowFixture window;
    window.form.LoadSettings();
    window.form.show();
    window.get<QSlider>("tbarDurationMin")->setValue(2);
    window.get<QSlider>("tbarDurationSec")->setValue(5);
    // An entry added straight to the list box must vanish once cancel reloads the names from the
    // store.
    window.get<QComboBox>("dropServerReview")->addItem("余分");
    window.get<QLineEdit>("editEmail")->setText("a@b.example");

    window.form.bttnCancelClick();
    QCOMPARE(window.get<QSlider>("tbarDurationMin")->value(), 0);
    QCOMPARE(window.get<QSlider>("tbarDurationSec")->value(), 30);
    QCOMPARE(window.form.timrCheck()->interval(), 30000);
    QCOMPARE(window.form.reviewNames(), QStringList{"メインレビュー"});
    QCOMPARE(window.form.adminEmail(), QString());
    QVERIFY(!window.form.isVisible());
    // Cancel writes nothing: the store is still empty.
    QVERIFY(storedsettings::raw().allKeys().isEmpty());
}

void SettingsWindowTest::clearingRasKeepsTimerUntilStored()
{
    storedsettings::write(MISC, "cboxRAS|Checked", "1");
    storedsettings::write(MISC, "cboxTimeSchedule|Checked", "1");
    WindowFixture window;
    window.form.LoadSettings();
    auto* schedule = window.get<QCheckBox>("cboxTimeSchedule");
    QVERIFY(schedule->isChecked() && schedule->isEnabled());
    QVERIFY(!window.get<QWidget>("gboxTimeSchedule")->isHidden());

    // Unticking cboxRAS unticks and disables cboxTimeSchedule and hides both groups, yet the timer
    // runs on.
    window.get<QCheckBox>("cboxRAS")->click();
    QVERIFY(!schedule->isChecked());
    QVERIFY(!schedule->isEnabled());
    QVERIFY(window.get<QWidget>("gboxTimeSchedule")->isHidden());
    QVERIFY(window.get<QWidget>("gboxDuration")->isHidden());
    QVERIFY(window.form.timrCheck()->isActive());

    // Only storing the values stops the timer, and the unticked schedule is stored as "0".
    window.form.bttnAcceptClick();
    QVERIFY(!window.form.timrCheck()->isActive());
    QCOMPARE(storedsettings::read(MISC, "cboxTimeSchedule|Checked"), QStringLiteral("0"));
}

void SettingsWindowTest::rasDisconnectNeedsStartEnd()
{
    WindowFixture window;
    window.form.LoadSettings();
    auto* startEnd = window.get<QCheckBox>("cboxStartEnd");
    auto* disconnect = window.get<QCheckBox>("cboxRASDisconnect");

    // cboxStartEnd starts ticked, so the first click unticks it, after which ticking
    // cboxRASDisconnect is refused.
    startEnd->click();
    disconnect->click();
    QVERIFY(!disconnect->isChecked());

    // Ticked first, it stays ticked until the next store, which saves it as
    // ticked and then clears it; the next load clears it again.
    startEnd->click();
    disconnect->click();
    startEnd->click();
    QVERIFY(disconnect->isChecked());
    // The store writes the still-ticked "1" and then clears the box.
    window.form.bttnAcceptClick();
    QCOMPARE(storedsettings::read(MISC, "cboxRASDisconnect|Checked"), QStringLiteral("1"));
    QVERIFY(!disconnect->isChecked());
    window.form.LoadSettings();
    QVERIFY(!disconnect->isChecked());
}

void SettingsWindowTest::trayItemsFollowStartEndOnlyOnUpdate()
{
    WindowFixture window;
    window.form.LoadSettings();
    QVERIFY(window.form.pmnuTray_SS()->isVisible());
    QVERIFY(window.form.pmnuTray_SE()->isVisible());
    QVERIFY(!window.form.pmnuTray_SM()->isVisible());

    // The click alone does not change the tray menu; the accept that follows does.
    window.get<QCheckBox>("cboxStartEnd")->click();
    QVERIFY(window.form.pmnuTray_SS()->isVisible());
    window.form.bttnAcceptClick();
    QVERIFY(!window.form.pmnuTray_SS()->isVisible());
    QVERIFY(!window.form.pmnuTray_SE()->isVisible());
    QVERIFY(window.form.pmnuTray_SM()->isVisible());
}

void SettingsWindowTest::keyFilters()
{
    WindowFixture window;
    window.form.LoadSettings();
    window.form.show();
    auto* description = window.get<QPlainTextEdit>("memoDescription");
    auto* keywords = window.get<QPlainTextEdit>("memoKeyword");
    auto* startText = window.get<QPlainTextEdit>("memoStartText");
    for (QPlainTextEdit* memo : {description, keywords, startText})
        memo->clear();

    // The description drops both Return and Enter.
    QTest::keyClicks(description, "ab");
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClick(description, Qt::Key_Enter);
    QTest::keyClicks(description, "c");
    QCOMPARE(description->toPlainText(), QStringLiteral("abc"));

    // In the keywords Return becomes a comma, e.g. "web", Return, "ftp" gives "web,ftp".
    QTest::keyClicks(keywords, "web");
    QTest::keyClick(keywords, Qt::Key_Return);
    QTest::keyClicks(keywords, "ftp");
    QCOMPARE(keywords->toPlainText(), QStringLiteral("web,ftp"));

    // The start text keeps the break as typed.
    QTest::keyClicks(startText, "x");
    QTest::keyClick(startText, Qt::Key_Return);
    QTest::keyClicks(startText, "y");
    QCOMPARE(startText->toPlainText(), QStringLiteral("x\ny"));
    // Enter went to the texts, not to OK.
    QVERIFY(window.form.isVisible());
    QVERIFY(window.boxes.messages.isEmpty());

    // Pasted breaks stay.
    QApplication::clipboard()->setText("one\ntwo");
    if (QApplication::clipboard()->text() != "one\ntwo")
        QSKIP("this platform has no clipboard");
    for (QPlainTextEdit* memo : {description, keywords}) {
        memo->clear();
        memo->paste();
        QCOMPARE(memo->toPlainText(), QStringLiteral("one\ntwo"));
    }
}

void SettingsWindowTest::fileButtons()
{
    WindowFixture window;
    window.form.LoadSettings();
    // Answers are used in order, one per dialog; the empty one stands for a cancelled dialog, so
    // the second click on the start button keeps the first path.
    window.files.answers = {QStringLiteral("/srv/start.html"), QString(),
                            QStringLiteral("/srv/end.htm"), QStringLiteral("/home/u/.ssh/id_rsa")};
    window.get<QAbstractButton>("sbtnOpenHTML_Start")->click();
    window.get<QAbstractButton>("sbtnOpenHTML_Start")->click();
    window.get<QAbstractButton>("sbtnOpenHTML_End")->click();
    // The trailing blank and the leading ~ let the key dialog's starting file be checked: it opens
    // on the trimmed path under the home folder.
    window.get<QLineEdit>("editKeyFile")->setText(QStringLiteral("~/.ssh/id_ed25519 "));
    window.get<QAbstractButton>("bttnKeyFile")->click();
    // Each opened dialog records its kind, html for the page buttons and key for the key button.
    QCOMPARE(window.files.dialogs, (QStringList{"html", "html", "html", "key"}));
    QCOMPARE(window.files.openedOn.last(), QDir::home().filePath(".ssh/id_ed25519"));
    QCOMPARE(window.get<QLineEdit>("editOrgHTML_Start")->text(), QStringLiteral("/srv/start.html"));
    QCOMPARE(window.get<QLineEdit>("editOrgHTML_End")->text(), QStringLiteral("/srv/end.htm"));
    QCOMPARE(window.get<QLineEdit>("editKeyFile")->text(), QStringLiteral("/home/u/.ssh/id_rsa"));
}

// ---- OK, 記憶 and キャンセル

void SettingsWindowTest::requiredFieldMessage_data()
{
    QTest::addColumn<QString>("listText");
    QTest::addColumn<QStringList>("emptied"); // "<review>:<field>"
    QTest::addColumn<QString>("message");

    QTest::newRow("one review") << "メインレビュー\r\n"
                                << QStringList{"0:password", "0:file"}
                                << "メインレビュー の パスワード、メインレビュー の ファイル名、" +
                                       MISSING_SUFFIX;
    // The message lists reviews in list order and, within a review, its fields in a fixed order,
    // so A's remote comes before A's account though emptied the other way round; B lost only its
    // directory and is not named.
    QTest::newRow("several reviews in list order, directory alone is no gap")
        << "A\r\nB\r\nC\r\n"
        << QStringList{"2:remote", "0:account", "1:directory", "2:file", "0:remote"}
        << "A の サーバー名、A の アカウント、C の サーバー名、C の ファイル名、" + MISSING_SUFFIX;
    // A single blank counts as text, so nothing is missing: no message, and the window closes.
    QTest::newRow("blanks count as text") << "A\r\n" << QStringList{"0:blank remote"} << QString();
}

void SettingsWindowTest::requiredFieldMessage()
{
    QFETCH(QString, listText);
    QFETCH(QStringList, emptied);
    QFETCH(QString, message);

    storedsettings::write(SERVICE, "dropServerReview|Items|Text", listText);
    WindowFixture window;
    window.form.LoadSettings();
    window.form.show();
    // Every review also loses its directory; the shown one through the window.
    for (int i = 0; i < window.form.reviewNames().size(); ++i)
        window.values.reviewTable[i].editDirectory.clear();
    window.get<QLineEdit>("editDirectory")->clear();
    for (const QString& gap : emptied) {
        const int index = gap.section(u':', 0, 0).toInt();
        const QString field = gap.section(u':', 1);
        ServerReview& review = window.values.reviewTable[index];
        // Review 0 is the one shown, and OK stores the window into its slot, so its fields must be
        // emptied through the window; other reviews are changed in the table.
        const auto setShownOrSlot = [&](const char* control, QString& slot, const QString& text) {
            if (index == 0)
                window.get<QLineEdit>(control)->setText(text);
            else
                slot = text;
        };
        if (field == "remote")
            setShownOrSlot("editRemote", review.editRemote, QString());
        if (field == "blank remote")
            setShownOrSlot("editRemote", review.editRemote, QStringLiteral(" "));
        if (field == "account")
            setShownOrSlot("editAccount", review.editAccount, QString());
        if (field == "password")
            setShownOrSlot("editPassword", review.editPassword, QString());
        if (field == "file")
            setShownOrSlot("editFile", review.editFile, QString());
    }

    window.form.bttnOKClick();
    for (int i = 0; i < window.form.reviewNames().size(); ++i)
        QCOMPARE(window.values.reviewTable[i].editDirectory, QStringLiteral("./"));
    QCOMPARE(window.get<QLineEdit>("editDirectory")->text(), QString());
    // A null message means nothing was missing, so the values were saved and the window hid;
    // otherwise the window stays open and the store holds only the review list key this test wrote
    // itself.
    if (message.isNull()) {
        QVERIFY(window.boxes.messages.isEmpty());
        QVERIFY(!window.form.isVisible());
        QCOMPARE(storedsettings::read("Service\\A\\Remote", "editDirectory|Text"),
                 QStringLiteral("./"));
    } else {
        QCOMPARE(window.boxes.messages, QStringList{message});
        QVERIFY(window.form.isVisible());
        QCOMPARE(storedsettings::raw().allKeys().size(), 1);
    }
}

void SettingsWindowTest::okHidesAndAcceptKeepsOpen()
{
    WindowFixture accepting;
    accepting.form.LoadSettings();
    accepting.form.show();
    accepting.get<QLineEdit>("editName")->setText("記憶した");
    accepting.form.bttnAcceptClick();
    QVERIFY(accepting.form.isVisible());
    // The keys written by the accept button, compared below with those written by OK on a cleared
    // store.
    const QStringList afterAccept = storedsettings::raw().allKeys();
    const QString name = storedsettings::read(USER, "editName|Text");
    QCOMPARE(name, QStringLiteral("記憶した"));

    storedsettings::clear();
    WindowFixture closing;
    closing.form.LoadSettings();
    closing.form.show();
    closing.get<QLineEdit>("editName")->setText("記憶した");
    closing.get<QPushButton>("bttnOK")->click();
    QVERIFY(!closing.form.isVisible());
    QCOMPARE(storedsettings::raw().allKeys(), afterAccept);
    QCOMPARE(storedsettings::read(USER, "editName|Text"), name);
}

void SettingsWindowTest::escapeIsCancel()
{
    WindowFixture window;
    window.form.LoadSettings();
    window.form.show();
    window.get<QLineEdit>("editName")->setText("捨てる");
    // Escape cancels: the window hides and the unsaved name is dropped in favour of the stored,
    // empty one.
    QTest::keyClick(window.get<QLineEdit>("editName"), Qt::Key_Escape);
    QVERIFY(!window.form.isVisible());
    QCOMPARE(window.form.adminName(), QString());

    // Closing the window is no cancel: it only tells the program to end.
    window.form.show();
    window.get<QLineEdit>("editName")->setText("kept");
    QSignalSpy closing(&window.form, &FormMain::formClosing);
    // bttnExit emits formClosing once and hides the window, but keeps the edit in it.
    window.get<QPushButton>("bttnExit")->click();
    QCOMPARE(closing.count(), 1);
    QVERIFY(!window.form.isVisible());
    QCOMPARE(window.form.adminName(), QStringLiteral("kept"));
}

void SettingsWindowTest::windowManagerCloseIsCancel()
{
    WindowFixture window;
    window.form.LoadSettings();
    window.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    window.get<QLineEdit>("editName")->setText("捨てる");
    QSignalSpy closing(&window.form, &FormMain::formClosing);

    // The way the window manager's close button reaches the window.
    window.form.windowHandle()->close();
    QVERIFY(!window.form.isVisible());
    QCOMPARE(closing.count(), 0);
    QCOMPARE(window.form.adminName(), QString());

    window.form.show();
    window.get<QPushButton>("bttnExit")->click();
    QCOMPARE(closing.count(), 1);
}

void SettingsWindowTest::enterAfterASendPressesOk()
{
    WindowFixture window;
    window.form.LoadSettings();
    // A send disables 今すぐ転送 for its whole length.
    QObject::connect(&window.form, &FormMain::bttnSendClicked, &window.form, [&] {
        window.form.setSendEnabled(false);
        QTimer::singleShot(0, &window.form, [&] { window.form.setSendEnabled(true); });
    });
    window.form.show();
    QApplication::setActiveWindow(&window.form);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));

    // Two steps back from the notebook's tab row go through bttnExit to bttnSend, the last two
    // buttons of every chain.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusedControl(), QStringLiteral("bttnSend"));
    QSignalSpy sends(&window.form, &FormMain::bttnSendClicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(sends.count(), 1);
    // Waits for the re-enabled button; the focus must not have moved on to bttnExit while bttnSend
    // was disabled.
    QTRY_VERIFY(window.get<QPushButton>("bttnSend")->isEnabled());
    QVERIFY(focusedControl() != QStringLiteral("bttnExit"));

    QSignalSpy closing(&window.form, &FormMain::formClosing);
    QSignalSpy ok(window.get<QPushButton>("bttnOK"), &QPushButton::clicked);
    // Return now presses the default button, OK, which hides the window without emitting
    // formClosing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(closing.count(), 0);
    QCOMPARE(ok.count(), 1);
    QVERIFY(!window.form.isVisible());
}

void SettingsWindowTest::liveSettingsAndSendControls()
{
    WindowFixture window;
    window.form.LoadSettings();
    // Unsaved edits are what the rest of the program reads.
    window.get<QCheckBox>("cboxForward")->click();
    window.get<QSpinBox>("sedtTimeSchedule_End_H")->setValue(21);
    window.get<QSlider>("tbarDurationMin")->setValue(4);
    const LiveSettings& live = window.form;
    QVERIFY(live.forward());
    QCOMPARE(live.scheduleHourText(), QStringLiteral("21"));
    QCOMPARE(live.scheduleMinuteText(), QStringLiteral("50"));
    QCOMPARE(live.durationMinText(), QStringLiteral("4"));
    QCOMPARE(live.homePageUrl(), QStringLiteral("https://rivo.example.org/"));

    // The window used through its SendControls interface, the way a send reports its progress.
    SendControls& controls = window.form;
    controls.showAddress("192.0.2.7");
    controls.showReviewName("メインレビュー");
    controls.showTransferState("転送中");
    controls.appendTrace("220 ready");
    controls.appendTrace("PASS ****");
    // Trace lines are held until a frame is drawn, so the frame comes before the trace is read.
    QVERIFY(frameDrawn(window.form));
    QCOMPARE(window.get<QLineEdit>("editIP")->text(), QStringLiteral("192.0.2.7"));
    QCOMPARE(window.get<QLineEdit>("editReview")->text(), QStringLiteral("メインレビュー"));
    QCOMPARE(window.get<QLineEdit>("editTransfer")->text(), QStringLiteral("転送中"));
    QCOMPARE(window.get<QPlainTextEdit>("memoCondition")->toPlainText(),
             QStringLiteral("220 ready\nPASS ****"));
    controls.setSendEnabled(false);
    QVERIFY(!window.get<QPushButton>("bttnSend")->isEnabled());
    QVERIFY(!window.form.pmnuTray_S()->isEnabled());
    controls.setSendEnabled(true);
    QVERIFY(window.form.pmnuTray_S()->isEnabled());
    controls.startCheckTimer();
    QVERIFY(window.form.timrCheck()->isActive());
    controls.stopCheckTimer();
    QVERIFY(!window.form.timrCheck()->isActive());
}

void SettingsWindowTest::trayCommandShowsWindow()
{
    WindowFixture window;
    window.form.LoadSettings();
    // A second call on an open window leaves it open.
    window.form.pmnuTray_OPClick();
    QVERIFY(window.form.isVisible());
    window.form.pmnuTray_OPClick();
    QVERIFY(window.form.isVisible());
}

void SettingsWindowTest::messageBoxOfTheProgram()
{
    QtMessageBoxes boxes;
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::Warning;
    bool modal = false;
    // The single shot runs inside the message box's own event loop: it records the box's title,
    // text, icon, modality and buttons, then accepts it so showMessage returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        modal = box->isModal();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->accept();
    });
    // The markup text goes in unchanged and the box's text must equal it.
    boxes.showMessage("<b>not markup</b>");
    QCOMPARE(title, QStringLiteral("RIVO"));
    QCOMPARE(text, QStringLiteral("<b>not markup</b>"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QVERIFY(modal);
    QCOMPARE(buttons.size(), 1);
}

void SettingsWindowTest::htmlFileDialog()
{
    // Counts every QFileDialog widget in the application.
    const auto fileDialogs = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<QFileDialog*>(widget) != nullptr;
        return count;
    };
    // A hidden file dialog watches its folder: none is made before it is used.
    QtFileChooser chooser;
    QCOMPARE(fileDialogs(), 0);
    QFileDialog* dialog = chooser.dialog();
    QCOMPARE(fileDialogs(), 1);
    QCOMPARE(dialog->objectName(), QStringLiteral("openHTML"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("オリジナル HTML ファイル"));
    QCOMPARE(dialog->nameFilters(),
             (QStringList{"ハイパーテキストファイル (*.html *.htm)", "全てのファイル (*)"}));
    // The choices show their names alone.
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("ハイパーテキストファイル"));
    auto* choices = dialog->findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(choices);
    QCOMPARE(shownText(choices), QStringLiteral("ハイパーテキストファイル|全てのファイル"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);

    // An empty file in a temporary folder gives the dialog something to choose.
    QTemporaryDir folder;
    const QString page = folder.filePath("start.html");
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // With an empty field, the first use opens in the user's home folder,
    // not in the working folder.
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    QString openedIn;
    // With the dialog as context, the single shot runs once the dialog's modal loop is running.
    QTimer::singleShot(0, dialog, [&] {
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(page);
        // Accepted through the meta-object system, calling the dialog's accept slot by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseHtmlFile(QString()), std::optional<QString>(page));
    QCOMPARE(openedIn, QDir::homePath());

    // The next use with an empty field opens on that file; cancelling gives
    // nothing.
    QStringList openedOn;
    QTimer::singleShot(0, dialog, [&] {
        openedOn = dialog->selectedFiles();
        dialog->reject();
    });
    QCOMPARE(chooser.chooseHtmlFile(QString()), std::nullopt);
    QCOMPARE(openedOn, QStringList{page});

    // A field that holds a file opens on it, in its folder.
    QTemporaryDir other;
    const QString end = other.filePath("end.html");
    QTimer::singleShot(0, dialog, [&] {
        openedIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    // The file need not exist: the dialog opens in the folder the field names.
    QCOMPARE(chooser.chooseHtmlFile(end), std::nullopt);
    // absoluteFilePath gives the folder in the same form as the dialog's directory.
    QCOMPARE(openedIn, QFileInfo(other.path()).absoluteFilePath());
}

// The key's dialog lists every file and opens where keys are kept: in
// ~/.ssh once there is one, else in the home folder; then on the key chosen.
void SettingsWindowTest::keyFileDialog()
{
    QtFileChooser chooser;
    QFileDialog* dialog = chooser.keyDialog();
    // The key dialog is a separate object, so each dialog remembers its own last file.
    QVERIFY(dialog != chooser.dialog());
    QCOMPARE(dialog->objectName(), QStringLiteral("openKey"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("秘密鍵ファイル"));
    QCOMPARE(dialog->nameFilters(), QStringList{"全てのファイル (*)"});
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);

    const QString ssh = QDir::home().filePath(".ssh");
    QString openedIn;
    // The home-folder fallback can be checked only while ~/.ssh does not exist yet, and then with
    // a fresh chooser.
    if (!QFileInfo::exists(ssh)) {
        QtFileChooser withoutKeys;
        QFileDialog* other = withoutKeys.keyDialog();
        QTimer::singleShot(0, other, [&] {
            openedIn = other->directory().absolutePath();
            other->reject();
        });
        QCOMPARE(withoutKeys.chooseKeyFile(QString()), std::nullopt);
        QCOMPARE(openedIn, QDir::homePath());
    }

    // Creates ~/.ssh and an empty key file in it, so the key dialog has a folder to open in and a
    // file to choose.
    QVERIFY(QDir::home().mkpath(".ssh"));
    const QString key = QDir(ssh).filePath("id_ecdsa");
    QFile file(key);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTimer::singleShot(0, dialog, [&] {
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(key);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QCOMPARE(chooser.chooseKeyFile(QString()), std::optional<QString>(key));
    QCOMPARE(openedIn, ssh);

    QStringList openedOn;
    QTimer::singleShot(0, dialog, [&] {
        openedOn = dialog->selectedFiles();
        dialog->reject();
    });
    QCOMPARE(chooser.chooseKeyFile(QString()), std::nullopt);
    QCOMPARE(openedOn, QStringList{key});
    // The pages' dialog keeps its own last file.
    QTimer::singleShot(0, chooser.dialog(), [&] {
        openedIn = chooser.dialog()->directory().absolutePath();
        chooser.dialog()->reject();
    });
    QCOMPARE(chooser.chooseHtmlFile(QString()), std::nullopt);
    QCOMPARE(openedIn, QDir::homePath());
}

// The list names types and dates in the window's language: Qt's own
// Japanese leaves the folder type in English, and the date follows the
// system locale, English without LANG.
void SettingsWindowTest::htmlFileDialogListInLanguage_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QLocale>("dates");
    // A desktop of another language keeps its dates in the English window.
    QTest::newRow("Japanese") << UiLanguage::Japanese << "フォルダー"
                              << "html ファイル" << QLocale(QLocale::Japanese, QLocale::Japan);
    QTest::newRow("English") << UiLanguage::English << "Folder"
                             << "html File" << QLocale::system();
}

void SettingsWindowTest::htmlFileDialogListInLanguage()
{
    QFETCH(UiLanguage, language);
    QFETCH(QString, folder);
    QFETCH(QString, page);
    QFETCH(QLocale, dates);
    if (QLocale::system().language() == QLocale::Japanese)
        QSKIP("The system locale is Japanese here; the rows expect another language.");
    UiTranslations translations;
    QVERIFY(translations.install(language));
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir("pages"));
    QFile file(home.filePath("start.html"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QtFileChooser chooser;
    QFileDialog* dialog = chooser.dialog();
    QStringList shown;
    QTimer::singleShot(0, dialog, [&] {
        // A filter of "*" lists both the folder and the page.
        dialog->setNameFilter("*");
        QAbstractItemModel* list = dialog->proxyModel();
        // The home folder's index is taken from the file system model and mapped through the
        // dialog's proxy model, whose rows are what the list shows.
        const QModelIndex root = dialog->proxyModel()->mapFromSource(
            qobject_cast<QFileSystemModel*>(dialog->proxyModel()->sourceModel())
                ->index(home.path()));
        // Checked below: the list holds the two entries or the test fails.
        static_cast<void>(QTest::qWaitFor([&] { return list->rowCount(root) == 2; }));
        // Columns 0, 2 and 3 of a QFileSystemModel are the name, the type and the date modified.
        for (int row = 0; row < list->rowCount(root); ++row)
            shown << list->index(row, 0, root).data().toString() + u'|' +
                         list->index(row, 2, root).data().toString() + u'|' +
                         list->index(row, 3, root).data().toString();
        dialog->reject();
    });
    QCOMPARE(chooser.chooseHtmlFile(home.filePath("start.html")), std::nullopt);
    // Sorted so the order in which the model lists the two entries does not matter.
    shown.sort();
    const auto modified = [&](const QString& name) {
        // Dates formatted in the row's locale, in its short format.
        return dates.toString(QFileInfo(home.filePath(name)).lastModified(), QLocale::ShortFormat);
    };
    QCOMPARE(shown, (QStringList{"pages|" + folder + u'|' + modified("pages"),
                                 "start.html|" + page + u'|' + modified("start.html")}));
}

// QTEST_MAIN creates the QApplication and runs every test slot; the moc include supplies the
// meta-object code for the Q_OBJECT classes defined in this file.
QTEST_MAIN(SettingsWindowTest)
#include "test_settings_window.moc"
