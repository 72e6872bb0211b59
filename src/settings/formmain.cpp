#include "formmain.h"

#include "addresssourcesettings.h"
#include "filechooser.h"
#include "formchangereview.h"
#include "formdeletereview.h"
#include "formnewreview.h"
#include "framerepaint.h"
#include "ftpclient.h"
#include "listtext.h"
#include "messageboxes.h"
#include "namerules.h"
#include "passwordprotector.h"
#include "programvalues.h"
#include "reviewsettings.h"
#include "rivoerror.h"
#include "servicesettings.h"
#include "settingsrules.h"
#include "settingsstore.h"
#include "traceview.h"
#include "ui_formmain.h"
#include "windowstyle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QNetworkInterface>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {

const QString USER_SECTION = QStringLiteral("User");
const QString SERVICE_SECTION = QStringLiteral("Service");
const QString MISC_SECTION = QStringLiteral("Misc");
const QString DEFAULT_HOME_PAGE = QStringLiteral("https://rivo.example.org/");
const QString DEFAULT_SUPPORT_MAIL = QStringLiteral("support@rivo.example.org");
QString HANG_UP_NEEDS_DIAL_UP()
{
    return QCoreApplication::translate("FormMain",
                                       "切断できるのはダイヤルアップ接続だけです。"
                                       "IPアドレスの取得元がダイヤルアップのときに使えます。");
}

// A memo holds its lines with LF breaks; the program speaks of them with CR LF.
void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    memo->setPlainText(withCrLfBreaks(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The raw text: toPlainText() would turn a no-break space into a plain one.
QString memoText(const QPlainTextEdit* memo)
{
    return withCrLfBreaks(memo->document()
                              ->toRawText()
                              .replace(QChar::ParagraphSeparator, u'\n')
                              .replace(QChar::LineSeparator, u'\n'));
}

// The server field for the protocol chosen: a port that is the standard one
// of the other protocol (21 for FTP, 22 for SFTP) becomes the chosen one's;
// no port, or a port of the user's own, stays as it is.
QString serverFieldFor(const QString& field, bool sftp)
{
    const quint16 left = sftp ? 21 : SFTP_PORT;
    const quint16 chosen = sftp ? SFTP_PORT : 21;
    const QString text = field.trimmed();
    const auto server = parseFtpHostField(text, 0);
    if (!server || server->port != left)
        return field;
    return text.left(text.lastIndexOf(u':') + 1) + QString::number(chosen);
}

QFont fontOfPixels(const QStringList& families, int pixels, bool bold)
{
    QFont font;
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

// The window has no minimise or maximise button. Without any button of its
// own the window manager is told nothing and draws them all; where it draws a
// close button, closing is キャンセル (closeEvent).
FormMain::FormMain(ProgramValues& values, MessageBoxes& boxes, FileChooser& files, QWidget* parent)
    : FormMain(values, boxes, files, nullptr, parent)
{
}

FormMain::FormMain(ProgramValues& values, MessageBoxes& boxes, FileChooser& files,
                   WindowParts& parts, QWidget* parent)
    : FormMain(values, boxes, files, &parts, parent)
{
}

FormMain::FormMain(ProgramValues& values, MessageBoxes& boxes, FileChooser& files,
                   WindowParts* shared, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TformMain>()), m_values(values), m_boxes(boxes), m_files(files),
      m_ownParts(shared ? nullptr : std::make_unique<WindowParts>(this)),
      m_parts(shared ? *shared : *m_ownParts)
{
    ui->setupUi(this);
    applyWindowFont(this);
    m_lastFailureHint = ui->editLastFailure->toolTip();
    m_dialUpWording = {ui->cboxRAS->text(), ui->gboxDuration->title(), ui->lablDuration1->text(),
                       ui->lablTimeSchedule_6->text()};
    setFixedSize(400, 446);

    const QStringList arial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    // The trace is read, not glanced at: the window's own size.
    ui->memoCondition->setFont(fontOfPixels({}, 12, false));
    // The trace runs for as long as the program does: keep its recent end.
    m_trace = std::make_unique<TraceView>(ui->memoCondition, TRACE_LINES);
    m_statusRepaint = new FrameRepaint(
        {ui->editIP, ui->editReview, ui->editTransfer, ui->memoCondition}, [this] { showFrame(); },
        this);
    ui->lablProduct->setFont(fontOfPixels(arial, 19, true));
    ui->lablTM->setFont(fontOfPixels({}, 7, false));
    ui->lablVersion->setFont(fontOfPixels(arial, 12, false));
    for (QLabel* wrapped :
         {ui->lablAdmin, ui->lablService, ui->lablRemoteServer, ui->Label4, ui->lablMacrosOfTime,
          ui->lablPublish, ui->lablDuration1, ui->lablTimeSchedule_6})
        setCompactLines(wrapped);
    ui->pageReview->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 3px; }"));
    // All review pages are reachable at once: no scroll arrows, which would
    // hide tabs and stand in the keyboard order.
    ui->pageReview->setUsesScrollButtons(false);
    fitTabsInOneRow(ui->pageReview);
    placeTrademark();
    // The notices cover their whole page, whatever height the tab row takes.
    for (auto [page, notice] : {std::pair{ui->tabsMessage, ui->panlMessage},
                                std::pair{ui->tabsPublish, ui->panlPublish}}) {
        auto* cover = new QGridLayout(page);
        cover->setContentsMargins(0, 0, 0, 0);
        cover->addWidget(notice);
    }
    for (QLineEdit* secret : {ui->editPassword, ui->editDnsSecret, ui->editServicePassword})
        secret->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    ui->editDnsTtl->setMaximum(MAX_DNS_TTL);
    m_ftpConnectionHeading = ui->lablConnection->text();
    m_passwordLabel = ui->lablPassword->text();
    m_dnsAlgorithmCount = ui->dropDnsAlgorithm->count();
    // A one-line field holds a stored text whole, however long: the next save
    // must not write back a cut one.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        if (!field->objectName().startsWith(QStringLiteral("qt_")))
            field->setMaxLength(std::numeric_limits<int>::max());
    }
    for (QWidget* display :
         {static_cast<QWidget*>(ui->editIP), static_cast<QWidget*>(ui->editReview),
          static_cast<QWidget*>(ui->editTransfer), static_cast<QWidget*>(ui->editDurationMin),
          static_cast<QWidget*>(ui->editDurationSec), static_cast<QWidget*>(ui->editLastSuccess),
          static_cast<QWidget*>(ui->editLastFailure), static_cast<QWidget*>(ui->editDetection)})
        paintButtonFace(display);
    for (QLineEdit* display : {ui->editIP, ui->editReview, ui->editTransfer, ui->editDetection,
                               ui->editOrgHTML_Start, ui->editOrgHTML_End})
        showWholeTextAsHint(display);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    for (QToolButton* button : {ui->sbtnOpenHTML_Start, ui->sbtnOpenHTML_End}) {
        button->setIcon(openIcon);
        button->setIconSize(QSize(16, 16));
    }
    ui->dropProtocol->setCurrentIndex(-1);
    ui->pagePreferences->setCurrentIndex(0);
    ui->pageReview->setCurrentIndex(0);
    setSupportAddresses(DEFAULT_HOME_PAGE, DEFAULT_SUPPORT_MAIL);
    updateAddressSourceControls();
    updatePublishMethodControls();

    m_formNewReview = std::make_unique<FormNewReview>(boxes);
    m_formChangeReview = std::make_unique<FormChangeReview>(boxes);
    m_formDeleteReview = std::make_unique<FormDeleteReview>();

    ui->memoDescription->installEventFilter(this);
    ui->memoKeyword->installEventFilter(this);
    rereadReviewNamesOnChange();
    connectHandlers();
    setKeyboardOrder();
    showOwnHintsOnly(this);
}

// The mark stands at the upper right of the product name, wherever the face
// that stands in for Arial ends it.
void FormMain::placeTrademark()
{
    const QLabel* name = ui->lablProduct;
    const QRect nameText = QStyle::alignedRect(
        Qt::LeftToRight, name->alignment(),
        QSize(name->fontMetrics().horizontalAdvance(name->text()), name->fontMetrics().height()),
        name->contentsRect());
    const QRect markText =
        QStyle::alignedRect(Qt::LeftToRight, ui->lablTM->alignment(),
                            QSize(ui->lablTM->fontMetrics().horizontalAdvance(ui->lablTM->text()),
                                  ui->lablTM->fontMetrics().height()),
                            ui->lablTM->contentsRect());
    const QPoint nameEnd = name->geometry().topLeft() + nameText.topRight();
    ui->lablTM->move(nameEnd.x() + 1 - markText.x(),
                     name->y() + nameText.y() + name->fontMetrics().ascent() -
                         name->fontMetrics().capHeight() - markText.y());
}

// One chain through the whole window: the notebook, the shown page's controls,
// then the button column. Tab passes over the controls of pages not in front.
// A notebook stands in the chain by its tab row.
void FormMain::setKeyboardOrder()
{
    m_keyboardOrder = {
        ui->pagePreferences->tabBar(),
        // ユーザー
        ui->editName, ui->editEmail, ui->editIP, ui->editReview, ui->editTransfer,
        ui->editDetection, ui->memoCondition,
        // サービス
        ui->dropServerReview, ui->bttnChangeName, ui->bttnNewReview, ui->bttnDeleteReview,
        ui->pageReview->tabBar(),
        // リモート
        ui->editRemote, ui->editAccount, ui->editPassword, ui->editDirectory, ui->editFile,
        ui->cboxTiming, ui->editTiming, ui->editLastSuccess, ui->editLastFailure,
        ui->bttnTestConnection,
        // リモートII: the check box, then the user pages below it
        ui->cboxOriginalHTML, ui->editOrgHTML_Start, ui->sbtnOpenHTML_Start, ui->editOrgHTML_End,
        ui->sbtnOpenHTML_End,
        // ダイナミック
        ui->editDinamicServer, ui->dropProtocol,
        // メッセージ
        ui->cboxStartText, ui->memoStartText, ui->cboxEndText, ui->memoEndText,
        ui->dropPageLanguage,
        // パブリッシュ
        ui->cboxServer, ui->editServerName, ui->memoDescription, ui->memoKeyword,
        // 接続: the method, then the fields of the one chosen
        ui->dropPublishMethod, ui->dropDataConnection, ui->dropEncryption, ui->dropTransferMode,
        // 接続, SFTP's own
        ui->editKeyFile, ui->bttnKeyFile,
        // 接続, a name's
        ui->editDnsServer, ui->editDnsName, ui->editDnsZone, ui->editDnsTtl, ui->editDnsKeyName,
        ui->dropDnsAlgorithm, ui->editDnsSecret, ui->editServiceUpdateUrl, ui->editServiceAccount,
        ui->editServicePassword, ui->editServiceHosts, ui->dropEndRecord,
        // その他
        ui->cboxForward, ui->dropLanguage, ui->cboxStartEnd, ui->cboxRAS, ui->tbarDurationMin,
        ui->tbarDurationSec, ui->cboxTimeSchedule, ui->sedtTimeSchedule_End_H,
        ui->sedtTimeSchedule_End_M, ui->cboxRASDisconnect,
        // その他, the address source
        ui->dropAddressSource, ui->dropInterface, ui->editServiceUrl, ui->cboxIPv6,
        // 著作権情報
        ui->urlHomePage, ui->urlMail,
        // the button column
        ui->bttnOK, ui->bttnAccept, ui->bttnCancel, ui->bttnHelp, ui->bttnSend, ui->bttnExit};
    for (qsizetype i = 1; i < m_keyboardOrder.size(); ++i)
        setTabOrder(m_keyboardOrder[i - 1], m_keyboardOrder[i]);
}

// Qt's own chain keeps each notebook as a stop of its own wherever the form
// created it, and moves a notebook's pages with it when it is reordered; Tab
// and Shift+Tab therefore walk the window's list themselves.
bool FormMain::focusNextPrevChild(bool next)
{
    qsizetype at = -1;
    for (QWidget* w = focusWidget(); w && w != this && at < 0; w = w->parentWidget())
        at = m_keyboardOrder.indexOf(w);
    if (at < 0)
        return QDialog::focusNextPrevChild(next);

    const qsizetype count = m_keyboardOrder.size();
    for (qsizetype step = 1; step < count; ++step) {
        QWidget* candidate = m_keyboardOrder[(at + (next ? step : count - step)) % count];
        if (candidate->isVisibleTo(this) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

FormMain::~FormMain() = default;

// Check boxes and sliders run their handlers through their change signals, so
// a change from code runs the handler exactly when the state really changes.
// Lists run theirs on the user's choice only.
void FormMain::connectHandlers()
{
    const std::pair<QCheckBox*, void (FormMain::*)()> checkBoxes[] = {
        {ui->cboxTiming, &FormMain::cboxTimingClick},
        {ui->cboxOriginalHTML, &FormMain::cboxOriginalHTMLClick},
        {ui->cboxStartText, &FormMain::cboxStartTextClick},
        {ui->cboxEndText, &FormMain::cboxEndTextClick},
        {ui->cboxServer, &FormMain::cboxServerClick},
        {ui->cboxStartEnd, &FormMain::cboxStartEndClick},
        {ui->cboxRASDisconnect, &FormMain::cboxRASDisconnectClick},
        {ui->cboxRAS, &FormMain::cboxRASClick},
        {ui->cboxTimeSchedule, &FormMain::cboxTimeScheduleClick},
    };
    for (const auto& [checkBox, handler] : checkBoxes)
        connect(checkBox, &QCheckBox::toggled, this, handler);

    connect(ui->tbarDurationMin, &QSlider::valueChanged, this, &FormMain::tbarDurationMinChange);
    connect(ui->tbarDurationSec, &QSlider::valueChanged, this, &FormMain::tbarDurationSecChange);
    connect(ui->dropProtocol, &QComboBox::activated, this, &FormMain::dropProtocolChange);
    connect(ui->dropPublishMethod, &QComboBox::activated, this, &FormMain::dropPublishMethodChange);
    connect(ui->dropEncryption, &QComboBox::activated, this, &FormMain::dropEncryptionChange);
    connect(ui->editKeyFile, &QLineEdit::textChanged, this, &FormMain::showPasswordMeaning);
    connect(ui->dropServerReview, &QComboBox::activated, this, &FormMain::dropServerReviewChange);
    connect(ui->dropAddressSource, &QComboBox::activated, this, &FormMain::dropAddressSourceChange);

    const std::pair<QAbstractButton*, void (FormMain::*)()> buttons[] = {
        {ui->sbtnOpenHTML_Start, &FormMain::sbtnOpenHTML_StartClick},
        {ui->sbtnOpenHTML_End, &FormMain::sbtnOpenHTML_EndClick},
        {ui->bttnKeyFile, &FormMain::bttnKeyFileClick},
        {ui->bttnOK, &FormMain::bttnOKClick},
        {ui->bttnAccept, &FormMain::bttnAcceptClick},
        {ui->bttnCancel, &FormMain::bttnCancelClick},
        {ui->bttnExit, &FormMain::bttnExitClick},
        {ui->bttnNewReview, &FormMain::bttnNewReviewClick},
        {ui->bttnChangeName, &FormMain::bttnChangeNameClick},
        {ui->bttnDeleteReview, &FormMain::bttnDeleteReviewClick},
        {ui->bttnSend, &FormMain::bttnSendClicked},
        {ui->bttnHelp, &FormMain::bttnHelpClicked},
        {ui->bttnTestConnection, &FormMain::bttnTestConnectionClicked},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, handler);
}

// ---- the store

void FormMain::LoadSettings()
{
    SettingsStore store;
    PasswordProtector passwords;

    ui->editName->setText(store.readText(USER_SECTION, QStringLiteral("editName|Text"), QString()));
    ui->editEmail->setText(
        store.readText(USER_SECTION, QStringLiteral("editEmail|Text"), QString()));

    const QStringList names = ReviewSettings::readNames(store);
    ui->dropServerReview->clear();
    ui->dropServerReview->addItems(names);

    ui->cboxForward->setChecked(
        store.readFlag(MISC_SECTION, QStringLiteral("cboxForward|Checked"), false));
    ui->cboxStartEnd->setChecked(
        store.readFlag(MISC_SECTION, QStringLiteral("cboxStartEnd|Checked"), true));
    ui->cboxRASDisconnect->setChecked(
        store.readFlag(MISC_SECTION, QStringLiteral("cboxRASDisconnect|Checked"), false));
    ui->cboxRAS->setChecked(store.readFlag(MISC_SECTION, QStringLiteral("cboxRAS|Checked"), false));
    ui->cboxTimeSchedule->setChecked(
        store.readFlag(MISC_SECTION, QStringLiteral("cboxTimeSchedule|Checked"), false));
    const int storedMinutes =
        store.readInteger(MISC_SECTION, QStringLiteral("tbarDurationMin|Position"), 0);
    const int storedSeconds =
        store.readInteger(MISC_SECTION, QStringLiteral("tbarDurationSec|Position"), 30);
    setCheckIntervalSliders(loadedCheckInterval(storedMinutes, storedSeconds));
    ui->sedtTimeSchedule_End_H->setValue(
        store.readInteger(MISC_SECTION, QStringLiteral("sedtTimeSchedule_End_H|Value"),
                          ui->sedtTimeSchedule_End_H->value()));
    ui->sedtTimeSchedule_End_M->setValue(
        store.readInteger(MISC_SECTION, QStringLiteral("sedtTimeSchedule_End_M|Value"),
                          ui->sedtTimeSchedule_End_M->value()));
    showAddressSourceChoice(readAddressSourceChoice(store));
    ui->dropLanguage->setCurrentIndex(int(readWindowLanguageChoice(store)));
    m_storedLanguage = windowLanguageChoice();
    // The support addresses of the about page are read only: they keep their
    // defaults unless someone puts other ones into the store.
    setSupportAddresses(
        store.readText(MISC_SECTION, QStringLiteral("urlHomePage|URL"), DEFAULT_HOME_PAGE),
        store.readText(MISC_SECTION, QStringLiteral("urlMail|Caption"), DEFAULT_SUPPORT_MAIL));

    ReviewSettings reviews(store, passwords);
    QStringList lostPasswords;
    for (qsizetype i = 0; i < names.size(); ++i) {
        bool passwordLost = false;
        reviews.read(names[i], m_values.reviewTable[static_cast<size_t>(i)], passwordLost);
        if (passwordLost)
            lostPasswords.append(names[i]);
    }
    store.close();

    ui->dropServerReview->setCurrentIndex(0);
    m_shownReview = 0;
    ShowReview(0);
    UpdateControlStates();

    if (!lostPasswords.isEmpty())
        m_boxes.showMessage(lostPasswordsMessage(lostPasswords));
}

QString FormMain::lostPasswordsMessage(const QStringList& reviewNames)
{
    QStringList quoted;
    for (const QString& name : reviewNames)
        quoted.append(QCoreApplication::translate("FormMain", "「%1」").arg(name));
    return QCoreApplication::translate("FormMain",
                                       "サーバーレビュー %1 のパスワードを読み出せませんでした。"
                                       "パスワードの鍵が変わったか、失われています。"
                                       "パスワードを入力し直して、記憶してください。")
        .arg(quoted.join(QCoreApplication::translate("FormMain", "、")));
}

void FormMain::SaveSettings()
{
    SettingsStore store;
    PasswordProtector passwords;

    store.writeText(USER_SECTION, QStringLiteral("editName|Text"), ui->editName->text());
    store.writeText(USER_SECTION, QStringLiteral("editEmail|Text"), ui->editEmail->text());

    const QStringList names = reviewNames();
    store.writeText(SERVICE_SECTION, QStringLiteral("dropServerReview|Items|Text"),
                    joinListText(names));

    store.writeFlag(MISC_SECTION, QStringLiteral("cboxForward|Checked"),
                    ui->cboxForward->isChecked());
    store.writeFlag(MISC_SECTION, QStringLiteral("cboxStartEnd|Checked"),
                    ui->cboxStartEnd->isChecked());
    store.writeFlag(MISC_SECTION, QStringLiteral("cboxRASDisconnect|Checked"),
                    ui->cboxRASDisconnect->isChecked());
    store.writeFlag(MISC_SECTION, QStringLiteral("cboxRAS|Checked"), ui->cboxRAS->isChecked());
    store.writeFlag(MISC_SECTION, QStringLiteral("cboxTimeSchedule|Checked"),
                    ui->cboxTimeSchedule->isChecked());
    store.writeInteger(MISC_SECTION, QStringLiteral("tbarDurationMin|Position"),
                       ui->tbarDurationMin->value());
    store.writeInteger(MISC_SECTION, QStringLiteral("tbarDurationSec|Position"),
                       ui->tbarDurationSec->value());
    store.writeInteger(MISC_SECTION, QStringLiteral("sedtTimeSchedule_End_H|Value"),
                       ui->sedtTimeSchedule_End_H->value());
    store.writeInteger(MISC_SECTION, QStringLiteral("sedtTimeSchedule_End_M|Value"),
                       ui->sedtTimeSchedule_End_M->value());
    store.writeInteger(MISC_SECTION, QStringLiteral("dropProtocol|ItemIndex"),
                       ui->dropProtocol->currentIndex());
    writeAddressSourceChoice(store, addressSourceChoice());
    writeWindowLanguageChoice(store, windowLanguageChoice());

    ReviewSettings reviews(store, passwords);
    for (qsizetype i = 0; i < names.size(); ++i)
        reviews.write(names[i], m_values.reviewTable[static_cast<size_t>(i)]);
    store.close();

    UpdateControlStates();
}

void FormMain::StoreReview(int index)
{
    readReviewControls(m_values.reviewTable.at(static_cast<size_t>(index)));
}

ServerReview FormMain::shownReviewValues() const
{
    ServerReview review = m_values.reviewTable.at(static_cast<size_t>(m_shownReview));
    readReviewControls(review);
    return review;
}

QString FormMain::shownReviewName() const
{
    return ui->dropServerReview->itemText(m_shownReview);
}

void FormMain::readReviewControls(ServerReview& review) const
{
    // A certificate or host key was trusted for the server the field named:
    // another server, or another port, starts with none.
    const int encryption = ui->dropEncryption->currentIndex();
    if (!sameServer(review.editRemote, ui->editRemote->text(), standardPortOf(encryption))) {
        review.trustedCertificate.clear();
        review.trustedHostKey.clear();
    }
    review.editRemote = ui->editRemote->text();
    review.editAccount = ui->editAccount->text();
    review.editPassword = ui->editPassword->text();
    review.editDirectory = ui->editDirectory->text();
    review.editFile = ui->editFile->text();
    review.cboxTiming = ui->cboxTiming->isChecked();
    review.editTiming = ui->editTiming->text();
    review.cboxOriginalHTML = ui->cboxOriginalHTML->isChecked();
    review.editOrgHTML_Start = ui->editOrgHTML_Start->text();
    review.editOrgHTML_End = ui->editOrgHTML_End->text();
    review.editDinamicServer = ui->editDinamicServer->text();
    review.dropProtocol = ui->dropProtocol->currentIndex();
    review.cboxStartText = ui->cboxStartText->isChecked();
    review.memoStartText = memoText(ui->memoStartText);
    review.cboxEndText = ui->cboxEndText->isChecked();
    review.memoEndText = memoText(ui->memoEndText);
    review.cboxServer = ui->cboxServer->isChecked();
    review.editServerName = ui->editServerName->text();
    review.memoDescription = memoText(ui->memoDescription);
    review.memoKeyword = memoText(ui->memoKeyword);
    review.dropDataConnection = ui->dropDataConnection->currentIndex();
    review.dropEncryption = encryption;
    review.dropTransferMode = ui->dropTransferMode->currentIndex();
    review.dropPageLanguage = ui->dropPageLanguage->currentIndex();
    review.dropPublishMethod = ui->dropPublishMethod->currentIndex();
    // A name pasted with a line break or a space at its end means the name.
    review.editDnsServer = ui->editDnsServer->text().trimmed();
    review.editDnsName = ui->editDnsName->text().trimmed();
    review.editDnsZone = ui->editDnsZone->text().trimmed();
    review.editDnsTtl = ui->editDnsTtl->value();
    review.editDnsKeyName = ui->editDnsKeyName->text().trimmed();
    review.editDnsAlgorithm = ui->dropDnsAlgorithm->currentText();
    review.editDnsSecret = ui->editDnsSecret->text().trimmed();
    review.editServiceUrl = ui->editServiceUpdateUrl->text().trimmed();
    review.editServiceAccount = ui->editServiceAccount->text().trimmed();
    review.editServicePassword = ui->editServicePassword->text();
    // Stored as the list the service is sent, as rivo --set stores it.
    review.editServiceHosts = serviceHostList(ui->editServiceHosts->text()).join(u',');
    review.dropEndRecord = ui->dropEndRecord->currentIndex();
    // A path pasted with a line break or a space at its end means the path.
    review.editKeyFile = keyFilePath(ui->editKeyFile->text().trimmed());
}

void FormMain::ShowReview(int index)
{
    showReviewValues(m_values.reviewTable.at(static_cast<size_t>(index)));
    showShownReviewOutcome();
}

void FormMain::showReviewOutcomes(const ReviewOutcomes& outcomes)
{
    m_outcomes = outcomes;
    showShownReviewOutcome();
}

// Shown from their beginning, the time first; the tip holds a reason too
// long for the field.
void FormMain::showShownReviewOutcome()
{
    const ReviewOutcome outcome = m_outcomes.value(shownReviewName());
    const auto timeText = [](const QDateTime& time) {
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    const QString none = QCoreApplication::translate("FormMain", "なし");
    const QString success = outcome.lastSuccess.isValid() ? timeText(outcome.lastSuccess) : none;
    const QString failure = outcome.lastFailure.isValid()
                                ? timeText(outcome.lastFailure) + u' ' + outcome.failure
                                : none;
    for (auto [field, text] :
         {std::pair{ui->editLastSuccess, success}, std::pair{ui->editLastFailure, failure}}) {
        field->setText(text);
        field->setCursorPosition(0);
    }
    ui->editLastFailure->setToolTip(outcome.lastFailure.isValid() ? failure : m_lastFailureHint);
}

void FormMain::showReviewValues(const ServerReview& review)
{
    ui->editRemote->setText(review.editRemote);
    ui->editAccount->setText(review.editAccount);
    ui->editPassword->setText(review.editPassword);
    ui->editDirectory->setText(review.editDirectory);
    ui->editFile->setText(review.editFile);
    ui->cboxTiming->setChecked(review.cboxTiming);
    ui->editTiming->setText(review.editTiming);
    ui->cboxOriginalHTML->setChecked(review.cboxOriginalHTML);
    ui->editOrgHTML_Start->setText(review.editOrgHTML_Start);
    ui->editOrgHTML_End->setText(review.editOrgHTML_End);
    ui->editDinamicServer->setText(review.editDinamicServer);
    // An index outside the list leaves it without a selection.
    const bool inList = review.dropProtocol >= 0 && review.dropProtocol < ui->dropProtocol->count();
    ui->dropProtocol->setCurrentIndex(inList ? review.dropProtocol : -1);
    ui->cboxStartText->setChecked(review.cboxStartText);
    setMemoText(ui->memoStartText, review.memoStartText);
    ui->cboxEndText->setChecked(review.cboxEndText);
    setMemoText(ui->memoEndText, review.memoEndText);
    ui->cboxServer->setChecked(review.cboxServer);
    ui->editServerName->setText(review.editServerName);
    setMemoText(ui->memoDescription, review.memoDescription);
    setMemoText(ui->memoKeyword, review.memoKeyword);
    // A value the lists do not hold means what a review without it means.
    for (auto [drop, value] : {std::pair{ui->dropDataConnection, review.dropDataConnection},
                               std::pair{ui->dropEncryption, review.dropEncryption},
                               std::pair{ui->dropTransferMode, review.dropTransferMode},
                               std::pair{ui->dropPageLanguage, review.dropPageLanguage},
                               std::pair{ui->dropPublishMethod, review.dropPublishMethod},
                               std::pair{ui->dropEndRecord, review.dropEndRecord}})
        drop->setCurrentIndex(value >= 0 && value < drop->count() ? value : 0);
    ui->editDnsServer->setText(review.editDnsServer);
    ui->editDnsName->setText(review.editDnsName);
    ui->editDnsZone->setText(review.editDnsZone);
    ui->editDnsTtl->setValue(review.editDnsTtl);
    ui->editDnsKeyName->setText(review.editDnsKeyName);
    showDnsAlgorithm(review.editDnsAlgorithm);
    ui->editDnsSecret->setText(review.editDnsSecret);
    ui->editServiceUpdateUrl->setText(review.editServiceUrl);
    ui->editServiceAccount->setText(review.editServiceAccount);
    ui->editServicePassword->setText(review.editServicePassword);
    ui->editServiceHosts->setText(review.editServiceHosts);
    ui->editKeyFile->setText(review.editKeyFile);
    setReviewTabsShown(!ui->cboxOriginalHTML->isChecked());
    updatePublishMethodControls();
}

// The list offers the algorithms a key may have. One the list does not hold,
// written into the settings by hand, stays shown as it is: the check of 記憶
// says why it cannot sign, rather than another algorithm taking its place.
void FormMain::showDnsAlgorithm(const QString& algorithm)
{
    while (ui->dropDnsAlgorithm->count() > m_dnsAlgorithmCount)
        ui->dropDnsAlgorithm->removeItem(ui->dropDnsAlgorithm->count() - 1);
    int shown = ui->dropDnsAlgorithm->findText(algorithm.trimmed().toLower());
    if (shown < 0) {
        ui->dropDnsAlgorithm->addItem(algorithm);
        shown = ui->dropDnsAlgorithm->count() - 1;
    }
    ui->dropDnsAlgorithm->setCurrentIndex(shown);
}

void FormMain::setCheckIntervalSliders(const CheckInterval& interval)
{
    // Both positions change together, so that the spring-back of either
    // slider never sees one stored value beside the other slider's old one.
    {
        const QSignalBlocker minutes(ui->tbarDurationMin);
        const QSignalBlocker seconds(ui->tbarDurationSec);
        ui->tbarDurationMin->setValue(interval.minutes);
        ui->tbarDurationSec->setValue(interval.seconds);
    }
    tbarDurationMinChange();
    tbarDurationSecChange();
}

void FormMain::setSupportAddresses(const QString& homePage, const QString& mail)
{
    m_homePageUrl = homePage;
    ui->urlHomePage->setLink(QUrl(homePage), homePage);
    ui->urlMail->setLink(QUrl(QStringLiteral("mailto:") + mail), mail);
}

// ---- the rules

void FormMain::UpdateControlStates()
{
    ui->editDurationMin->setText(QString::number(ui->tbarDurationMin->value()));
    ui->editDurationSec->setText(QString::number(ui->tbarDurationSec->value()));
    setCheckInterval(
        CheckInterval{ui->tbarDurationMin->value(), ui->tbarDurationSec->value()}.milliseconds());
    ui->gboxTiming->setVisible(ui->cboxTiming->isChecked());
    setProtocolLabel();
    ui->gboxStartText->setVisible(ui->cboxStartText->isChecked());
    ui->gboxEndText->setVisible(ui->cboxEndText->isChecked());
    ui->gboxServer->setVisible(ui->cboxServer->isChecked());

    const bool startEnd = ui->cboxStartEnd->isChecked();
    if (!startEnd)
        ui->cboxRASDisconnect->setChecked(false);
    ui->panlMessage->setVisible(!startEnd);
    ui->panlPublish->setVisible(!startEnd);
    setReviewTabsShown(!ui->cboxOriginalHTML->isChecked());
    m_parts.pmnuTray_SS->setVisible(startEnd);
    m_parts.pmnuTray_SE->setVisible(startEnd);
    m_parts.pmnuTray_SM->setVisible(!startEnd);

    const bool ras = ui->cboxRAS->isChecked();
    ui->gboxDuration->setVisible(ras);
    setCheckTimerRunning(ras);
    ui->cboxTimeSchedule->setEnabled(ras);
    if (!ras) {
        ui->cboxTimeSchedule->setChecked(false);
        ui->gboxTimeSchedule->setVisible(false);
    }

    const int reviewCount = ui->dropServerReview->count();
    ui->bttnDeleteReview->setEnabled(reviewCount > 1);
    ui->bttnNewReview->setEnabled(reviewCount < REVIEW_SLOTS);

    updateAddressSourceControls();
    emit controlStatesUpdated();
}

// QTimer restarts its period on every setInterval() and start(); only a real
// change may do that.
void FormMain::setCheckInterval(int milliseconds)
{
    if (m_parts.timrCheck->interval() != milliseconds)
        m_parts.timrCheck->setInterval(milliseconds);
}

void FormMain::setCheckTimerRunning(bool running)
{
    if (running && !m_parts.timrCheck->isActive())
        m_parts.timrCheck->start();
    else if (!running && m_parts.timrCheck->isActive())
        m_parts.timrCheck->stop();
}

void FormMain::setReviewTabsShown(bool shown)
{
    for (QWidget* page : {ui->tabsDinamic, ui->tabsMessage, ui->tabsPublish})
        ui->pageReview->setTabVisible(ui->pageReview->indexOf(page), shown);
    fitTabsInOneRow(ui->pageReview);
}

void FormMain::dropPublishMethodChange()
{
    updatePublishMethodControls();
}

void FormMain::dropEncryptionChange()
{
    ui->editRemote->setText(serverFieldFor(ui->editRemote->text(),
                                           ui->dropEncryption->currentIndex() == SFTP_ENCRYPTION));
    updatePublishMethodControls();
}

// The 接続 page shows the fields of the chosen method.
void FormMain::updatePublishMethodControls()
{
    const int method = ui->dropPublishMethod->currentIndex();
    const bool dns = method == int(PublishMethodKind::DnsUpdate);
    const bool service = method == int(PublishMethodKind::Service);
    const bool page = !dns && !service;
    const auto show = [](std::initializer_list<QWidget*> controls, bool shown) {
        for (QWidget* control : controls)
            control->setVisible(shown);
    };
    show({ui->lablDataConnection, ui->dropDataConnection, ui->lablEncryption, ui->dropEncryption,
          ui->lablTransferMode, ui->dropTransferMode},
         page);
    show({ui->lablDnsServer, ui->editDnsServer, ui->lablDnsName, ui->editDnsName, ui->lablDnsZone,
          ui->editDnsZone, ui->lablDnsTtl, ui->editDnsTtl, ui->lablDnsKeyName, ui->editDnsKeyName,
          ui->lablDnsAlgorithm, ui->dropDnsAlgorithm, ui->lablDnsSecret, ui->editDnsSecret},
         dns);
    show({ui->lablServiceUpdateUrl, ui->editServiceUpdateUrl, ui->lablServiceAccount,
          ui->editServiceAccount, ui->lablServicePassword, ui->editServicePassword,
          ui->lablServiceHosts, ui->editServiceHosts},
         service);
    show({ui->lablEndRecord, ui->dropEndRecord}, !page);
    // The choice stands one row below the method's last field. A service
    // cannot delete a name: only a DNS update offers it.
    const QWidget* last = dns ? static_cast<QWidget*>(ui->editDnsSecret) : ui->editServiceHosts;
    const int endRow = last->y() + ui->editDnsName->y() - ui->editDnsServer->y();
    ui->dropEndRecord->move(ui->dropEndRecord->x(), endRow);
    ui->lablEndRecord->move(ui->lablEndRecord->x(), endRow + 3);
    if (auto* ends = qobject_cast<QStandardItemModel*>(ui->dropEndRecord->model()))
        ends->item(1)->setEnabled(!service);

    // SFTP sends the page over the one SSH connection, byte for byte: the
    // data connection and transfer mode are FTP's alone, and say so.
    const bool sftp = page && ui->dropEncryption->currentIndex() == SFTP_ENCRYPTION;
    show({ui->lablKeyFile, ui->editKeyFile, ui->bttnKeyFile, ui->lablKeyFileNote}, sftp);
    const QString ftpOnly =
        sftp ? QCoreApplication::translate(
                   "FormMain", "SFTP では使いません。ページは SSH の接続でそのまま送ります。")
             : QString();
    for (QWidget* ftp :
         std::initializer_list<QWidget*>{ui->lablDataConnection, ui->dropDataConnection,
                                         ui->lablTransferMode, ui->dropTransferMode})
        ftp->setEnabled(!sftp);
    ui->dropDataConnection->setToolTip(ftpOnly);
    ui->dropTransferMode->setToolTip(ftpOnly);
    showPasswordMeaning();

    if (sftp)
        ui->lablConnection->setText(QCoreApplication::translate(
            "FormMain", "SFTPサーバーとの接続のしかたです。サーバーの案内に合わせてください。"));
    else if (page)
        ui->lablConnection->setText(m_ftpConnectionHeading);
    else if (dns)
        ui->lablConnection->setText(QCoreApplication::translate(
            "FormMain", "DNS 更新（RFC 2136）で名前を公開します。更新には TSIG 鍵で署名します。"));
    else
        ui->lablConnection->setText(QCoreApplication::translate(
            "FormMain", "ダイナミック DNS サービスの更新のしくみで名前を公開します。"));

    // A review that publishes a name has no page: the pages that shape one,
    // and the FTP fields of リモート, take no input, and their tabs say why.
    for (QWidget* ftp : std::initializer_list<QWidget*>{
             ui->lablRemote, ui->editRemote, ui->lablAccount, ui->editAccount, ui->lablPassword,
             ui->editPassword, ui->lablDirectory, ui->editDirectory, ui->lablFile, ui->editFile})
        ftp->setEnabled(page);
    const QString pageOnly =
        page ? QString()
             : QCoreApplication::translate("FormMain", "名前を公開するレビューでは使いません。");
    for (QWidget* tab : {ui->tabsRemote2, ui->tabsDinamic, ui->tabsMessage, ui->tabsPublish}) {
        const int at = ui->pageReview->indexOf(tab);
        ui->pageReview->setTabEnabled(at, page);
        ui->pageReview->setTabToolTip(at, pageOnly);
    }
}

// With a key file, an SFTP review's password is the key's passphrase, which
// never goes to the server; without one the agent may log in. Either way
// SFTP can do without it.
void FormMain::showPasswordMeaning()
{
    const bool sftp = ui->dropPublishMethod->currentIndex() == int(PublishMethodKind::Page) &&
                      ui->dropEncryption->currentIndex() == SFTP_ENCRYPTION;
    if (!sftp) {
        ui->lablPassword->setText(m_passwordLabel);
        ui->lablPassword->setToolTip(QString());
    } else if (!ui->editKeyFile->text().trimmed().isEmpty()) {
        ui->lablPassword->setText(QCoreApplication::translate("FormMain", " パスフレーズ："));
        ui->lablPassword->setToolTip(QCoreApplication::translate(
            "FormMain", "秘密鍵ファイルのパスフレーズです。サーバーには送りません。"
                        "パスフレーズのない鍵では空にします。"));
    } else {
        ui->lablPassword->setText(QCoreApplication::translate("FormMain", " パスワード："));
        ui->lablPassword->setToolTip(QCoreApplication::translate(
            "FormMain", "SFTP では省略できます。SSH_AUTH_SOCK があれば、まず ssh-agent "
                        "の鍵でログインし、通らなければこのパスワードを使います。"));
    }
    ui->editPassword->setToolTip(ui->lablPassword->toolTip());
}

void FormMain::setProtocolLabel()
{
    const int selected = ui->dropProtocol->currentIndex();
    ui->lablDinamicServer2->setText(
        protocolLabel(selected >= 0 ? ui->dropProtocol->itemText(selected) : QString()));
}

void FormMain::cboxTimingClick()
{
    ui->gboxTiming->setVisible(ui->cboxTiming->isChecked());
}

void FormMain::cboxOriginalHTMLClick()
{
    const bool ticked = ui->cboxOriginalHTML->isChecked();
    ui->gboxOriginalHTML->setVisible(ticked);
    setReviewTabsShown(!ticked);
}

void FormMain::cboxStartTextClick()
{
    ui->gboxStartText->setVisible(ui->cboxStartText->isChecked());
}

void FormMain::cboxEndTextClick()
{
    ui->gboxEndText->setVisible(ui->cboxEndText->isChecked());
}

void FormMain::cboxServerClick()
{
    ui->gboxServer->setVisible(ui->cboxServer->isChecked());
}

void FormMain::cboxStartEndClick()
{
    const bool ticked = ui->cboxStartEnd->isChecked();
    ui->panlMessage->setVisible(!ticked);
    ui->panlPublish->setVisible(!ticked);
}

void FormMain::cboxRASDisconnectClick()
{
    if (!ui->cboxStartEnd->isChecked())
        ui->cboxRASDisconnect->setChecked(false);
}

void FormMain::cboxRASClick()
{
    const bool ticked = ui->cboxRAS->isChecked();
    ui->gboxDuration->setVisible(ticked);
    ui->cboxTimeSchedule->setEnabled(ticked);
    if (!ticked) {
        ui->cboxTimeSchedule->setChecked(false);
        ui->gboxTimeSchedule->setVisible(false);
    }
}

void FormMain::cboxTimeScheduleClick()
{
    ui->gboxTimeSchedule->setVisible(ui->cboxTimeSchedule->isChecked());
}

void FormMain::tbarDurationMinChange()
{
    if (ui->tbarDurationMin->value() == 0 && ui->tbarDurationSec->value() < 10)
        ui->tbarDurationMin->setValue(1);
    ui->editDurationMin->setText(QString::number(ui->tbarDurationMin->value()));
}

void FormMain::tbarDurationSecChange()
{
    if (ui->tbarDurationMin->value() == 0 && ui->tbarDurationSec->value() < 10)
        ui->tbarDurationSec->setValue(10);
    ui->editDurationSec->setText(QString::number(ui->tbarDurationSec->value()));
}

void FormMain::dropProtocolChange()
{
    setProtocolLabel();
}

void FormMain::dropAddressSourceChange()
{
    if (addressSourceKindOf(ui->dropAddressSource->currentIndex()) ==
        AddressSourceKind::NetworkInterface)
        refreshInterfaceList();
    updateAddressSourceControls();
}

void FormMain::showAddressSourceChoice(const AddressSourceChoice& choice)
{
    ui->dropAddressSource->setCurrentIndex(int(choice.kind));
    refreshInterfaceList();
    ui->dropInterface->setEditText(choice.interfaceName);
    ui->cboxIPv6->setChecked(choice.ipv6);
    ui->editServiceUrl->setText(choice.webServiceUrl);
}

// Only the fields of the chosen source are shown; a hang-up means something
// for the dial-up link alone, and the disabled box says why.
void FormMain::updateAddressSourceControls()
{
    const auto kind = addressSourceKindOf(ui->dropAddressSource->currentIndex());
    ui->dropInterface->setVisible(kind == AddressSourceKind::NetworkInterface);
    ui->cboxIPv6->setVisible(kind == AddressSourceKind::NetworkInterface);
    ui->editServiceUrl->setVisible(kind == AddressSourceKind::WebService);
    const bool dialUp = kind == AddressSourceKind::DialUp;
    ui->cboxRASDisconnect->setEnabled(dialUp);
    ui->cboxRASDisconnect->setToolTip(dialUp ? QString() : HANG_UP_NEEDS_DIAL_UP());
    showCheckWording(dialUp ? m_dialUpWording : addressCheckWording());
}

// The periodic check speaks of the dial-up connection only where it reads
// the dial-up link; any other source's check reads an address.
FormMain::CheckWording FormMain::addressCheckWording()
{
    return {QCoreApplication::translate("FormMain", "IPアドレスのチェックを定期的に行う"),
            QCoreApplication::translate("FormMain", "IPアドレスのチェック間隔"),
            QCoreApplication::translate("FormMain", "IPアドレスのチェックを"),
            QCoreApplication::translate(
                "FormMain",
                "時刻は 24 時間制で入力してクダサイ。この時間でも、オンラインでなければ、"
                "ファイルの転送は行われません。IPアドレスのチェックを定期的に行うように"
                "設定しているときのみ有効です。")};
}

void FormMain::showCheckWording(const CheckWording& wording)
{
    ui->cboxRAS->setText(wording.checkBox);
    ui->gboxDuration->setTitle(wording.interval);
    setCompactText(ui->lablDuration1, wording.every);
    setCompactText(ui->lablTimeSchedule_6, wording.schedule);
}

// The list offers the interfaces there are now; the typed name stays, also
// one of an interface that comes and goes.
void FormMain::refreshInterfaceList()
{
    const QString typed = ui->dropInterface->currentText();
    ui->dropInterface->clear();
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.type() != QNetworkInterface::Loopback)
            ui->dropInterface->addItem(interface.name());
    }
    ui->dropInterface->setCurrentIndex(-1);
    ui->dropInterface->setEditText(typed);
}

void FormMain::memoDescriptionKeyPress(QChar& key)
{
    if (key == u'\r')
        key = QChar();
}

void FormMain::memoKeywordKeyPress(QChar& key)
{
    if (key == u'\r')
        key = u',';
}

bool FormMain::eventFilter(QObject* watched, QEvent* event)
{
    const bool publishText = watched == ui->memoDescription || watched == ui->memoKeyword;
    if (publishText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QChar typed = u'\r';
            if (watched == ui->memoDescription)
                memoDescriptionKeyPress(typed);
            else
                memoKeywordKeyPress(typed);
            if (!typed.isNull() && typed != u'\r')
                static_cast<QPlainTextEdit*>(watched)->insertPlainText(QString(typed));
            if (typed != u'\r')
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormMain::sbtnOpenHTML_StartClick()
{
    if (const std::optional<QString> file = m_files.chooseHtmlFile(ui->editOrgHTML_Start->text()))
        ui->editOrgHTML_Start->setText(*file);
}

void FormMain::sbtnOpenHTML_EndClick()
{
    if (const std::optional<QString> file = m_files.chooseHtmlFile(ui->editOrgHTML_End->text()))
        ui->editOrgHTML_End->setText(*file);
}

void FormMain::bttnKeyFileClick()
{
    if (const std::optional<QString> file =
            m_files.chooseKeyFile(keyFilePath(ui->editKeyFile->text().trimmed())))
        ui->editKeyFile->setText(*file);
}

// The required-field check of OK and 記憶, then the save. A failed save is
// reported and leaves the window open.
bool FormMain::saveAfterRequiredFieldCheck()
{
    StoreReview(m_shownReview);
    const QString missing = missingRequiredFields(reviewNames(), m_values.reviewTable);
    if (!missing.isEmpty()) {
        m_boxes.showMessage(requiredFieldMessage(missing));
        return false;
    }
    if (const QString refusal = reviewValuesRefusal(); !refusal.isEmpty()) {
        m_boxes.showMessage(refusal);
        return false;
    }
    if (const QString refusal = addressSourceRefusal(addressSourceChoice()); !refusal.isEmpty()) {
        m_boxes.showMessage(refusal);
        return false;
    }
    const WindowLanguageChoice before = m_storedLanguage;
    try {
        SaveSettings();
    } catch (const RivoError& error) {
        m_boxes.showMessage(error.message());
        return false;
    }
    m_storedLanguage = windowLanguageChoice();
    const auto languageOf = [](WindowLanguageChoice choice) {
        return chooseUiLanguage(QLocale::system(), qEnvironmentVariable("RIVO_LANG"),
                                languageOfChoice(choice));
    };
    if (languageOf(m_storedLanguage) != languageOf(before))
        m_boxes.showMessage(QCoreApplication::translate(
            "FormMain", "ウィンドウとメニューの言語は、次に RIVO を起動したときから変わります。"));
    return true;
}

// Why the review's method could not use its values: the values of a name,
// or the key file of an SFTP review.
QString FormMain::methodValuesRefusal(const ServerReview& review)
{
    if (!pageGoesBySftp(review))
        return publishedNameRefusal(review);
    const QString refusal = keyFileRefusal(review.editKeyFile);
    return refusal.isEmpty()
               ? QString()
               : QCoreApplication::translate("FormMain", "秘密鍵ファイル: %1").arg(refusal);
}

// The first review whose values its method could not use, shown on its 接続
// page, and why.
QString FormMain::reviewValuesRefusal()
{
    const QStringList names = reviewNames();
    for (qsizetype i = 0; i < names.size() && i < REVIEW_SLOTS; ++i) {
        const ServerReview& review = m_values.reviewTable[static_cast<size_t>(i)];
        const QString refusal = methodValuesRefusal(review);
        if (refusal.isEmpty())
            continue;
        if (i != m_shownReview) {
            ui->dropServerReview->setCurrentIndex(int(i));
            dropServerReviewChange();
        }
        ui->pageReview->setCurrentWidget(ui->tabsConnection);
        return QCoreApplication::translate("FormMain", "レビュー「%1」の %2")
            .arg(names[i], refusal);
    }
    return {};
}

void FormMain::bttnOKClick()
{
    if (saveAfterRequiredFieldCheck())
        hide();
}

void FormMain::bttnAcceptClick()
{
    saveAfterRequiredFieldCheck();
}

void FormMain::bttnCancelClick()
{
    try {
        LoadSettings();
    } catch (const RivoError& error) {
        m_boxes.showMessage(error.message());
        return;
    }
    hide();
}

void FormMain::reject()
{
    bttnCancelClick();
}

void FormMain::bttnExitClick()
{
    m_exitRequested = true;
    close();
}

void FormMain::closeEvent(QCloseEvent* event)
{
    // The window manager's close button only hides the window, as キャンセル
    // does: the program ends by 終了 alone.
    if (!m_exitRequested) {
        event->ignore();
        bttnCancelClick();
        return;
    }
    // Not QDialog's own close, which would cancel the window's edits first.
    emit formClosing();
    event->accept();
}

void FormMain::pmnuTray_OPClick()
{
    // Hiding first brings the window to the front even when it is open
    // behind other windows.
    refreshInterfaceList();
    hide();
    show();
    raise();
    activateWindow();
}

// ---- the review list

void FormMain::dropServerReviewChange()
{
    StoreReview(m_shownReview);
    m_shownReview = ui->dropServerReview->currentIndex();
    ShowReview(m_shownReview);
    setProtocolLabel();
}

void FormMain::bttnNewReviewClick()
{
    if (ui->dropServerReview->count() >= REVIEW_SLOTS)
        return;
    m_formNewReview->setReviewNames(reviewNames());
    if (m_formNewReview->exec() == QDialog::Accepted) {
        StoreReview(m_shownReview);
        ui->dropServerReview->addItem(m_formNewReview->reviewName());
        const int created = ui->dropServerReview->count() - 1;
        ui->dropServerReview->setCurrentIndex(created);
        m_shownReview = created;

        // The new review starts with the user-page choice and paths of the
        // review shown before it.
        ServerReview review = ServerReview::examples();
        m_values.reviewTable.at(static_cast<size_t>(created)).trustedCertificate.clear();
        m_values.reviewTable.at(static_cast<size_t>(created)).trustedHostKey.clear();
        review.cboxOriginalHTML = ui->cboxOriginalHTML->isChecked();
        review.editOrgHTML_Start = ui->editOrgHTML_Start->text();
        review.editOrgHTML_End = ui->editOrgHTML_End->text();
        showReviewValues(review);
        setProtocolLabel();
        ui->bttnDeleteReview->setEnabled(true);
        ui->bttnNewReview->setEnabled(ui->dropServerReview->count() < REVIEW_SLOTS);
    }
    m_formNewReview->clearReviewName();
}

void FormMain::bttnChangeNameClick()
{
    const int selected = ui->dropServerReview->currentIndex();
    m_formChangeReview->setOldName(ui->dropServerReview->itemText(selected));
    m_formChangeReview->setReviewNames(reviewNames());
    if (m_formChangeReview->exec() == QDialog::Accepted)
        ui->dropServerReview->setItemText(selected, m_formChangeReview->newName());
}

void FormMain::bttnDeleteReviewClick()
{
    const int count = ui->dropServerReview->count();
    if (count <= 1 || m_formDeleteReview->exec() != QDialog::Accepted)
        return;
    const int deleted = ui->dropServerReview->currentIndex();
    ui->dropServerReview->removeItem(deleted);
    ReviewTable& table = m_values.reviewTable;
    std::move(table.begin() + deleted + 1, table.begin() + count, table.begin() + deleted);
    table[static_cast<size_t>(count - 1)] = ServerReview();

    ui->dropServerReview->setCurrentIndex(std::min(deleted, ui->dropServerReview->count() - 1));
    m_shownReview = ui->dropServerReview->currentIndex();
    ShowReview(m_shownReview);
    setProtocolLabel();
    ui->bttnDeleteReview->setEnabled(ui->dropServerReview->count() > 1);
    ui->bttnNewReview->setEnabled(true);
}

// ---- what the rest of the program reads and drives

QAction* FormMain::pmnuTray_S() const
{
    return m_parts.pmnuTray_S->menuAction();
}

int FormMain::shownPageIndex() const
{
    return ui->pagePreferences->currentIndex();
}

QString FormMain::adminName() const
{
    return ui->editName->text();
}

QString FormMain::adminEmail() const
{
    return ui->editEmail->text();
}

// A send reads the names for every review: they are read from the list only
// after it changed.
QStringList FormMain::reviewNames() const
{
    if (!m_reviewNames) {
        m_reviewNames.emplace();
        for (int i = 0; i < ui->dropServerReview->count(); ++i)
            m_reviewNames->append(ui->dropServerReview->itemText(i));
    }
    return *m_reviewNames;
}

void FormMain::rereadReviewNamesOnChange()
{
    const QAbstractItemModel* list = ui->dropServerReview->model();
    const auto forget = [this] { m_reviewNames.reset(); };
    connect(list, &QAbstractItemModel::rowsInserted, this, forget);
    connect(list, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(list, &QAbstractItemModel::rowsMoved, this, forget);
    connect(list, &QAbstractItemModel::dataChanged, this, forget);
    connect(list, &QAbstractItemModel::layoutChanged, this, forget);
    connect(list, &QAbstractItemModel::modelReset, this, forget);
}

bool FormMain::forward() const
{
    return ui->cboxForward->isChecked();
}

bool FormMain::startEnd() const
{
    return ui->cboxStartEnd->isChecked();
}

bool FormMain::rasDisconnect() const
{
    return ui->cboxRASDisconnect->isChecked();
}

bool FormMain::ras() const
{
    return ui->cboxRAS->isChecked();
}

bool FormMain::timeSchedule() const
{
    return ui->cboxTimeSchedule->isChecked();
}

QString FormMain::scheduleHourText() const
{
    return ui->sedtTimeSchedule_End_H->text();
}

QString FormMain::scheduleMinuteText() const
{
    return ui->sedtTimeSchedule_End_M->text();
}

QString FormMain::durationMinText() const
{
    return ui->editDurationMin->text();
}

QString FormMain::homePageUrl() const
{
    return m_homePageUrl;
}

WindowLanguageChoice FormMain::windowLanguageChoice() const
{
    return WindowLanguageChoice(ui->dropLanguage->currentIndex());
}

AddressSourceChoice FormMain::addressSourceChoice() const
{
    return {addressSourceKindOf(ui->dropAddressSource->currentIndex()),
            ui->dropInterface->currentText().trimmed(), ui->cboxIPv6->isChecked(),
            ui->editServiceUrl->text().trimmed()};
}

void FormMain::showAddress(const QString& text)
{
    showStatusInFrame(ui->editIP, text);
}

void FormMain::showReviewName(const QString& text)
{
    showStatusInFrame(ui->editReview, text);
}

void FormMain::showTransferState(const QString& text)
{
    showStatusInFrame(ui->editTransfer, text);
}

// A field lays its text out anew at every change, and a send changes the
// status at every step: a field shows the last text of each frame, when the
// frame is drawn.
void FormMain::showStatusInFrame(QLineEdit* field, const QString& text)
{
    m_statusRepaint->hold();
    m_statusOfFrame.insert(field, text);
}

// A status longer than its field shows its start, where the count of failed
// reviews stands; the hint holds the rest.
void FormMain::showFrame()
{
    for (const auto& [field, text] : m_statusOfFrame.asKeyValueRange()) {
        field->setText(text);
        field->home(false);
    }
    m_statusOfFrame.clear();
    m_trace->showAppended();
}

void FormMain::showChangeDetection(const QString& text)
{
    ui->editDetection->setText(text);
    ui->editDetection->home(false);
}

// The line is shown when the frame is drawn.
void FormMain::appendTrace(const QString& line)
{
    m_statusRepaint->hold();
    m_trace->append(line);
}

void FormMain::keepTrustedCertificate(int index, const QString& fingerprint)
{
    const QStringList names = reviewNames();
    if (index >= 0 && index < names.size())
        ReviewSettings::keepTrustedCertificate(names.at(index), fingerprint);
}

void FormMain::keepTrustedHostKey(int index, const QString& fingerprint)
{
    const QStringList names = reviewNames();
    if (index >= 0 && index < names.size())
        ReviewSettings::keepTrustedHostKey(names.at(index), fingerprint);
}

void FormMain::setSendEnabled(bool enabled)
{
    // A disabled button hands its focus on to the next one, 終了, where the
    // next Enter would end the program: OK, the default button, takes it.
    if (!enabled && ui->bttnSend->hasFocus())
        ui->bttnOK->setFocus();
    ui->bttnSend->setEnabled(enabled);
    pmnuTray_S()->setEnabled(enabled);
}

void FormMain::stopCheckTimer()
{
    m_parts.timrCheck->stop();
}

void FormMain::startCheckTimer()
{
    m_parts.timrCheck->start();
}

void FormMain::closeMainWindow()
{
    bttnExitClick();
}
