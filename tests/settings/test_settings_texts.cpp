// Every text of the settings window, its three review dialogs and the
// connection test window is whole,
// in Japanese and in English, as the user sees it with the fonts of the
// layout that the tests install: each
// label, button, check box, group title and tab shows all of its text inside
// its own rectangle, a wrapped text leaves no line of one character, no
// control lies over a group's title or frame line or outside its parent, and a
// control without a hint of its own shows none.
#include "connectiontest.h"
#include "formchangereview.h"
#include "formconnectiontest.h"
#include "formdeletereview.h"
#include "formnewreview.h"
#include "statusboard.h"
#include "uilanguage.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>

namespace {

// The window is laid out for its own face or the one with the same measures;
// with any other face the measures below would say nothing about the user's
// screen (scripts/install-deps installs the stand-ins).
const QStringList JAPANESE_FACES{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                 QStringLiteral("IPAPGothic")};
// Faces accepted for the product name label, which facesOfTheLayout checks apart from the rest of
// the form.
const QStringList ARIAL_FACES{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};

// Problem lines name a control by its object name, or by its class name when it has none, so every
// reported line points somewhere.
QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// True only for controls given a name that Qt did not make itself, since Qt's own children carry
// names beginning with "qt_". Only these get the inside-parent, read-only and hint checks.
bool isNamed(const QWidget* widget)
{
    return !widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_");
}

// Marks that close a sentence and may stand at a line's end beside one
// character without making it a line of its own.
bool isClosingMark(QChar c)
{
    // checkLabel strips these before counting a line's letters. A line of one letter followed by 。
    // and a space therefore counts as one letter, and a line of marks alone counts as none.
    return QStringLiteral("。、，．？！）」』").contains(c) || c.isSpace();
}

// The lines a wrapped label breaks its text into at its own width.
QStringList wrappedLines(const QLabel* label)
{
    // Builds a text document that lays the label's text out as QLabel would: no document margin,
    // the label's font, and rich or plain text chosen by the same test on the text format.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        document.setHtml(label->text());
    else
        document.setPlainText(label->text());
    // A negative indent is clamped to 0 before it is taken from the width. For example, a contents
    // width of 200, margin 2 and indent -1 give a text width of 200 - 4 - 0 = 196.
    const int indent = std::max(label->indent(), 0);
    document.setTextWidth(label->contentsRect().width() - 2 * label->margin() - indent);
    QStringList lines;
    // Setting the text width lays the document out, so each block's layout already holds its
    // lines. Each line's text is cut from its block by start and length.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

// Gathers every problem as a "name: what" line instead of stopping at the first, so one run of a
// window reports all of them at once.
class TextChecker {
public:
    explicit TextChecker(QWidget* window) : m_window(window) {}

    QStringList problems() const { return m_problems; }

    // findChildren walks all descendants, not only direct children. Each widget gets the
    // inside-parent check and at most one check chosen by its type; named widgets also get the
    // hint check.
    void checkAll()
    {
        for (QWidget* widget : m_window->findChildren<QWidget*>()) {
            // Hidden controls, such as those on pages not shown, are skipped, so the tests switch
            // pages to reach them. Child windows are skipped because they are checked on their
            // own.
            if (!widget->isVisible() || widget->isWindow())
                continue;
            checkInsideParent(widget);
            if (auto* label = qobject_cast<QLabel*>(widget))
                checkLabel(label);
            else if (auto* button = qobject_cast<QPushButton*>(widget))
                checkPushButton(button);
            else if (auto* box = qobject_cast<QCheckBox*>(widget))
                checkCheckBox(box);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                checkGroup(group);
            else if (auto* bar = qobject_cast<QTabBar*>(widget))
                checkTabs(bar);
            else if (auto* field = qobject_cast<QLineEdit*>(widget))
                checkReadOnlyField(field);
            // The borrowed-hint check runs for every named control, whatever its type.
            if (isNamed(widget))
                checkNoBorrowedHint(widget);
        }
    }

private:
    void fail(const QWidget* widget, const QString& what)
    {
        m_problems << nameOf(widget) + QStringLiteral(": ") + what;
    }

    // geometry() is in the parent's coordinates, so it is compared with the parent's own rect.
    // Example: a child at x 190 and 20 px wide in a parent 200 px wide ends at 209, past 199, and
    // fails. Children of a group are left to checkGroup, which measures them against the frame.
    void checkInsideParent(QWidget* widget)
    {
        QWidget* parent = widget->parentWidget();
        if (!isNamed(widget) || !parent || qobject_cast<QGroupBox*>(parent))
            return;
        if (!parent->rect().contains(widget->geometry()))
            fail(widget, QStringLiteral("reaches outside %1 (%2,%3 %4×%5 in %6×%7)")
                             .arg(nameOf(parent))
                             .arg(widget->x())
                             .arg(widget->y())
                             .arg(widget->width())
                             .arg(widget->height())
                             .arg(parent->width())
                             .arg(parent->height()));
    }

    // Empty labels are skipped. A wrapped label must get the height it asks for at its current
    // width and must leave no one-letter line. An unwrapped label must fit its size hint's width
    // and one line of font height.
    void checkLabel(QLabel* label)
    {
        if (label->text().isEmpty())
            return;
        const QRect area = label->contentsRect();
        if (label->wordWrap()) {
            // heightForWidth gives the height the wrapped text needs at the label's present width.
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                fail(label, QStringLiteral("wrapped text needs %1 px, has %2")
                                .arg(needed)
                                .arg(label->height()));
            const QStringList lines = wrappedLines(label);
            for (const QString& line : lines) {
                QString letters = line;
                letters.removeIf(isClosingMark);
                // Only a text that wraps into two or more lines can fail here; a short text on a
                // single line passes.
                if (lines.size() > 1 && letters.size() <= 1)
                    fail(label, QStringLiteral("a line of one character: \"%1\" in %2")
                                    .arg(line, lines.join(u'|')));
            }
            // Wrapped labels stop here, as their width check is the wrap itself.
            return;
        }
        const QSize needed = label->sizeHint();
        if (needed.width() > label->width() || label->fontMetrics().height() > area.height())
            fail(label, QStringLiteral("text \"%1\" needs %2×%3 px, has %4×%5")
                            .arg(label->text())
                            .arg(needed.width())
                            .arg(label->fontMetrics().height())
                            .arg(label->width())
                            .arg(area.height()));
    }

    // Builds the same style option the button paints with, so the style reports the real contents
    // area. The default feature is set because a style can size the contents differently for such
    // buttons.
    void checkPushButton(QPushButton* button)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.features = button->isDefault() || button->autoDefault()
                              ? QStyleOptionButton::AutoDefaultButton
                              : QStyleOptionButton::None;
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The mnemonic marker & is not drawn, so it is removed before the caption is measured.
        const int needed =
            button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&'));
        if (needed > contents.width() || button->fontMetrics().height() > contents.height())
            fail(button,
                 QStringLiteral("caption needs %1 px, has %2").arg(needed).arg(contents.width()));
    }

    // The size hint already includes the indicator and its spacing, so the whole hint has to fit
    // inside the box.
    void checkCheckBox(QCheckBox* box)
    {
        const QSize needed = box->sizeHint();
        if (needed.width() > box->width() || needed.height() > box->height())
            fail(box, QStringLiteral("text needs %1×%2 px, has %3×%4")
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(box->width())
                          .arg(box->height()));
    }

    // A group draws its title and frame line itself: its controls keep off
    // both, and stay inside the frame.
    void checkGroup(QGroupBox* group)
    {
        // Mirrors the option a group box paints with. The label subcontrol is asked for only when
        // there is a title, so an untitled group gets no title rect.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = Qt::Alignment(group->alignment());
        option.subControls = QStyle::SC_GroupBoxFrame;
        if (!group->title().isEmpty())
            option.subControls |= QStyle::SC_GroupBoxLabel;
        const QStyle* style = group->style();
        const QRect title =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const QRect frame =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
        // A title fails if its text is wider than the style's title rect, or if that rect pokes
        // outside the group.
        if (!group->title().isEmpty() &&
            (group->fontMetrics().horizontalAdvance(group->title()) > title.width() ||
             !group->rect().contains(title)))
            fail(group, QStringLiteral("title does not fit"));
        // Shrinks the frame by one line width on each side. Example: a frame at 0,8 that is
        // 200×100 leaves 1,9 at 198×98 for the children.
        const QRect inside = frame.adjusted(FRAME_LINE, FRAME_LINE, -FRAME_LINE, -FRAME_LINE);
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible())
                continue;
            // Overlapping the title is checked first, so a child over both title and frame gets a
            // single report.
            if (child->geometry().intersects(title))
                fail(child, QStringLiteral("lies over the title of %1").arg(nameOf(group)));
            else if (!inside.contains(child->geometry()))
                fail(child, QStringLiteral("lies over the frame line of %1 (%2,%3 %4×%5 in %6,%7 "
                                           "%8×%9)")
                                .arg(nameOf(group))
                                .arg(child->x())
                                .arg(child->y())
                                .arg(child->width())
                                .arg(child->height())
                                .arg(inside.x())
                                .arg(inside.y())
                                .arg(inside.width())
                                .arg(inside.height()));
        }
    }

    // Problems are filed under the bar's parent, the tab widget. Visible tool buttons inside the
    // bar are its scroll arrows, which the bar shows when its tabs do not fit.
    void checkTabs(QTabBar* bar)
    {
        const QWidget* notebook = bar->parentWidget();
        for (QToolButton* arrow : bar->findChildren<QToolButton*>()) {
            if (arrow->isVisible())
                fail(notebook, QStringLiteral("shows scroll arrows"));
        }
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect tab = bar->tabRect(i);
            const int needed = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
            // right() is x + width - 1, so a tab whose last pixel is at width - 1 still fits, and
            // one reaching width fails.
            if (!bar->rect().contains(tab) || tab.right() >= notebook->width() ||
                needed > tab.width())
                fail(notebook, QStringLiteral("tab \"%1\" is cut (%2 px of text in %3,%4 %5 px, "
                                              "row %6 px)")
                                   .arg(bar->tabText(i))
                                   .arg(needed)
                                   .arg(tab.x())
                                   .arg(tab.y())
                                   .arg(tab.width())
                                   .arg(notebook->width()));
        }
    }

    // A display the program writes shows its text whole, or gives the whole
    // text as its hint.
    void checkReadOnlyField(QLineEdit* field)
    {
        // Only named read-only fields are checked; fields the user types into are left alone.
        if (!field->isReadOnly() || !isNamed(field))
            return;
        const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        // The room is the contents width less both frame widths and a further 4 px. Example:
        // contents of 150 px with a 2 px frame leave 150 - 4 - 4 = 142.
        const int room = field->contentsRect().width() - 2 * frame - 4;
        // A cut text passes only if the field's hint contains it whole.
        if (field->fontMetrics().horizontalAdvance(field->text()) > room &&
            !field->toolTip().contains(field->text()))
            fail(
                field,
                QStringLiteral("\"%1\" is cut and not given whole as its hint").arg(field->text()));
    }

    // Qt hands a hint request on to the parent when a control has no hint.
    // A hint that the request shows replaces the marker; a hidden hint keeps
    // it for a while, as Qt fades a hint out late.
    void checkNoBorrowedHint(QWidget* widget)
    {
        // A control with a hint of its own is skipped; only controls that should show none are
        // probed.
        if (!widget->toolTip().isEmpty())
            return;
        const QString marker = QStringLiteral("marker of %1").arg(nameOf(widget));
        const QPoint at = widget->rect().center();
        // The marker is shown first, anchored at the control. A hint that Qt hands on to a parent
        // then replaces it, while an empty request leaves the marker or hides the tooltip.
        QToolTip::showText(widget->mapToGlobal(at), marker, widget);
        QHelpEvent request(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &request);
        // Passes when the tooltip is hidden or still shows the marker.
        if (QToolTip::isVisible() && QToolTip::text() != marker)
            fail(widget, QStringLiteral("shows a hint not its own: \"%1\"").arg(QToolTip::text()));
    }

    // Equals the lineWidth given to the group option, so the inner rect keeps exactly one frame
    // line off each side.
    static constexpr int FRAME_LINE = 1;
    QWidget* m_window;
    QStringList m_problems;
};

// Finds each check box by object name and sets it. Passing false unticks the listed boxes instead.
void tick(const WindowFixture& window, const QStringList& boxes, bool ticked = true)
{
    for (const QString& box : boxes)
        window.get<QCheckBox>(box.toLatin1().constData())->setChecked(ticked);
}

// Shows the window and lets pending events run, so the layout's geometry is current before the
// checker measures anything. It returns an empty list when every text is whole.
QStringList checkedWindow(QWidget* window)
{
    window->show();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    TextChecker checker(window);
    checker.checkAll();
    return checker.problems();
}

// The English window's own texts hold no Japanese, whatever the address
// source the その他 page speaks of.
QStringList japaneseLeft(QWidget* window)
{
    // Covers CJK symbols and punctuation, kana and ideographs, plus the full-width and half-width
    // forms block.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    QStringList left;
    // Only label, button and group texts are searched; hints and field contents are not.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        if (text.contains(japanese))
            left << nameOf(widget) + QStringLiteral(": Japanese left: ") + text;
    }
    return left;
}

// Each language's rows are named with its prefix, English with "en: " and Japanese with none, so
// the two sets of row names never clash.
const std::pair<UiLanguage, QString> LANGUAGES[] = {{UiLanguage::Japanese, QString()},
                                                    {UiLanguage::English, QStringLiteral("en: ")}};

} // namespace

// Registers UiLanguage with the meta-type system so it can serve as a test data column.
Q_DECLARE_METATYPE(UiLanguage)

class SettingsTextsTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before every test function and data row, so each row starts without stored
    // settings left by another.
    void init() { storedsettings::clear(); }
    void facesOfTheLayout();
    void everyTextWhole_data();
    void everyTextWhole();
    void sftpTextsWhole_data();
    void sftpTextsWhole();
    void dialogTextsWhole_data();
    void dialogTextsWhole();
    void connectionTestTextsWhole_data();
    void connectionTestTextsWhole();
    void trademarkBesideTheName();
};

// QFontInfo reports the family actually matched, not the one requested, so a missing face shows up
// here by name.
void SettingsTextsTest::facesOfTheLayout()
{
    WindowFixture window;
    const QString face = QFontInfo(window.form.font()).family();
    QVERIFY2(JAPANESE_FACES.contains(face), qPrintable(face));
    const QString productFace = QFontInfo(window.get<QLabel>("lablProduct")->font()).family();
    QVERIFY2(ARIAL_FACES.contains(productFace), qPrintable(productFace));
}

// Each language gets the same rows. ticked opens review groups, unticked closes the listed boxes,
// and addressSource and publishMethod are combo indexes applied before the check.
void SettingsTextsTest::everyTextWhole_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("reviewPage");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<int>("addressSource");
    QTest::addColumn<int>("publishMethod");

    const QStringList reviewGroups{"cboxTiming", "cboxOriginalHTML", "cboxStartText", "cboxEndText",
                                   "cboxServer"};
    const QStringList miscGroups{"cboxRAS", "cboxTimeSchedule"};
    for (const auto& [language, prefix] : LANGUAGES) {
        // The prefix is copied into the lambda. Each call adds a row named prefix plus name and
        // returns it, so the columns can be chained onto it.
        const auto row = [prefix = prefix](const QString& name) -> QTestData& {
            return QTest::newRow(qPrintable(prefix + name));
        };
        row("ユーザー") << language << "tabsUser" << QString() << QStringList() << QStringList()
                        << 0 << 0;
        for (const char* page : {"tabsRemote", "tabsRemote2", "tabsDinamic", "tabsMessage",
                                 "tabsPublish", "tabsConnection"})
            row(page) << language << "tabsService" << page << reviewGroups << QStringList() << 0
                      << 0;
        row("tabsConnection, a name by DNS update")
            << language << "tabsService"
            << "tabsConnection" << reviewGroups << QStringList() << 0 << 1;
        row("tabsConnection, a name by a dynamic DNS service")
            << language << "tabsService"
            << "tabsConnection" << reviewGroups << QStringList() << 0 << 2;
        row("tabsRemote, a name by DNS update")
            << language << "tabsService"
            << "tabsRemote" << reviewGroups << QStringList() << 0 << 1;
        row("tabsRemote, groups closed")
            << language << "tabsService"
            << "tabsRemote" << QStringList() << QStringList() << 0 << 0;
        row("tabsMessage, no messages")
            << language << "tabsService"
            << "tabsMessage" << reviewGroups << QStringList{"cboxStartEnd"} << 0 << 0;
        row("tabsPublish, no messages")
            << language << "tabsService"
            << "tabsPublish" << reviewGroups << QStringList{"cboxStartEnd"} << 0 << 0;
        // Address sources 0 to 3 each get their own row on the same page.
        for (int source = 0; source < 4; ++source)
            row(QStringLiteral("その他, address source %1").arg(source))
                << language << "tabsMisc" << QString() << miscGroups << QStringList() << source
                << 0;
        row("その他, groups closed")
            << language << "tabsMisc" << QString() << QStringList() << QStringList() << 0 << 0;
        row("著作権情報") << language << "tabsAbout" << QString() << QStringList() << QStringList()
                          << 0 << 0;
    }
}

// The form is set up step by step. Each combo index is set, then its change handler is called
// directly so the form reacts as if the user had chosen it.
void SettingsTextsTest::everyTextWhole()
{
    QFETCH(UiLanguage, language);
    QFETCH(QString, page);
    QFETCH(QString, reviewPage);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, unticked);
    QFETCH(int, addressSource);
    QFETCH(int, publishMethod);

    UiTranslations translations;
    // The translator object stays alive for the whole row, and a failed install ends the row at
    // once.
    QVERIFY(translations.install(language));
    // Stores a review list with two names, so the form loads it and has a review to show in its
    // review fields.
    storedsettings::write("Service", "dropServerReview|Items|Text", "メインレビュー\r\nミラー\r\n");
    WindowFixture window;
    window.form.LoadSettings();
    tick(window, ticked);
    tick(window, unticked, false);
    window.get<QComboBox>("dropProtocol")->setCurrentIndex(1);
    window.form.dropProtocolChange();
    auto* source = window.get<QComboBox>("dropAddressSource");
    source->setCurrentIndex(addressSource);
    window.form.dropAddressSourceChange();
    auto* method = window.get<QComboBox>("dropPublishMethod");
    method->setCurrentIndex(publishMethod);
    window.form.dropPublishMethodChange();
    // The longest states the program writes into the status fields.
    window.form.showAddress(QStringLiteral("2001:db8:85a3:8d3:1319:8a2e:370:7348"));
    window.form.showReviewName(QStringLiteral("メインレビュー"));
    const auto transferText = [](const char* text) {
        return QCoreApplication::translate("Transfer", text);
    };
    // Three translated pieces are joined, with %1 filled by 3, so an English row sees the
    // translated text at its full length.
    window.form.showTransferState(transferText("認証されません。切断しました。") +
                                  transferText("%1 件のレビューを転送できませんでした").arg(3) +
                                  transferText("。"));
    // The last day and second of a year give two digits in every date and time field.
    window.form.showChangeDetection(
        changeDetectionText(false, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))));
    window.get<QTabWidget>("pagePreferences")
        ->setCurrentWidget(window.get<QWidget>(page.toLatin1().constData()));
    if (!reviewPage.isEmpty())
        window.get<QTabWidget>("pageReview")
            ->setCurrentWidget(window.get<QWidget>(reviewPage.toLatin1().constData()));

    // The first check runs with protocol index 1. The same window is checked again below with
    // index 0, and both sets of problems are reported together.
    QStringList problems = checkedWindow(&window.form);
    if (language == UiLanguage::English)
        problems << japaneseLeft(&window.form);
    // The protocol's label on ダイナミック is whole for each protocol.
    window.get<QComboBox>("dropProtocol")->setCurrentIndex(0);
    window.form.dropProtocolChange();
    problems << checkedWindow(&window.form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void SettingsTextsTest::sftpTextsWhole_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("reviewPage");
    QTest::addColumn<QString>("keyFile");
    for (const auto& [language, prefix] : LANGUAGES) {
        // Each review page gets a row with no key file and one with a key file path set.
        for (const QString page : {"tabsRemote", "tabsConnection"}) {
            QTest::newRow(qPrintable(prefix + page + ", SFTP")) << language << page << QString();
            QTest::newRow(qPrintable(prefix + page + ", SFTP with a key file"))
                << language << page << QStringLiteral("~/.ssh/id_ed25519");
        }
    }
}

// An SFTP review's texts: the key file's row and note on 接続, and the
// password's label on リモート for either meaning.
void SettingsTextsTest::sftpTextsWhole()
{
    QFETCH(UiLanguage, language);
    QFETCH(QString, reviewPage);
    QFETCH(QString, keyFile);

    UiTranslations translations;
    QVERIFY(translations.install(language));
    WindowFixture window;
    window.form.LoadSettings();
    window.get<QLineEdit>("editKeyFile")->setText(keyFile);
    auto* encryption = window.get<QComboBox>("dropEncryption");
    encryption->setCurrentIndex(SFTP_ENCRYPTION);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
    // emitted here to run the form's reaction to the SFTP choice.
    emit encryption->activated(SFTP_ENCRYPTION);
    window.get<QTabWidget>("pagePreferences")->setCurrentWidget(window.get<QWidget>("tabsService"));
    window.get<QTabWidget>("pageReview")
        ->setCurrentWidget(window.get<QWidget>(reviewPage.toLatin1().constData()));

    QStringList problems = checkedWindow(&window.form);
    if (language == UiLanguage::English)
        problems << japaneseLeft(&window.form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void SettingsTextsTest::dialogTextsWhole_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<int>("dialog");
    for (const auto& [language, prefix] : LANGUAGES) {
        // The dialog number counts 0, 1, 2 in the same order as the dialogs array the test
        // indexes.
        int dialog = 0;
        for (const char* name : {"新規レビュー作成", "レビュー名変更", "レビューの消去"})
            QTest::newRow(qPrintable(prefix + QString::fromUtf8(name))) << language << dialog++;
    }
}

void SettingsTextsTest::dialogTextsWhole()
{
    QFETCH(UiLanguage, language);
    QFETCH(int, dialog);
    UiTranslations translations;
    QVERIFY(translations.install(language));
    WindowFixture window;
    // The change dialog gets an old name, so its texts are measured with a name filled in.
    window.form.formChangeReview()->setOldName(QStringLiteral("メインレビュー"));
    QDialog* dialogs[] = {window.form.formNewReview(), window.form.formChangeReview(),
                          window.form.formDeleteReview()};
    const QStringList problems = checkedWindow(dialogs[dialog]);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void SettingsTextsTest::connectionTestTextsWhole_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<int>("publishMethod");
    for (const auto& [language, prefix] : LANGUAGES) {
        QTest::newRow(qPrintable(prefix + QStringLiteral("接続テスト"))) << language << 0;
        QTest::newRow(qPrintable(prefix + QStringLiteral("接続テスト, DNS 更新"))) << language << 1;
        QTest::newRow(qPrintable(prefix + QStringLiteral("接続テスト, サービス"))) << language << 2;
    }
}

void SettingsTextsTest::connectionTestTextsWhole()
{
    QFETCH(UiLanguage, language);
    QFETCH(int, publishMethod);
    UiTranslations translations;
    QVERIFY(translations.install(language));
    FormConnectionTest form;
    // Starts from the example review and fills in the DNS fields, so every publish method shows
    // its rows with text in them.
    ServerReview review = ServerReview::examples();
    review.dropPublishMethod = publishMethod;
    review.editDnsServer = QStringLiteral("ns1.example.org");
    review.editDnsName = QStringLiteral("www.example.org");
    review.editDnsKeyName = QStringLiteral("rivo-key");
    review.editServiceUrl = QStringLiteral("https://dyn.example.org/nic/update");
    form.showFor(QCoreApplication::translate("ReviewSettings", "メインレビュー"), review);
    const QStringList problems = checkedWindow(&form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // Every step shows without scrolling, also those of a page's longer test.
    form.findChild<QCheckBox*>("cboxUpload")->setChecked(true);
    QCoreApplication::processEvents();
    const auto* steps = form.findChild<QPlainTextEdit*>("memoSteps");
    // The line count is the number of newlines plus one, so 5 steps give 4 newlines. A scroll bar
    // maximum of 0 means every line is visible without scrolling.
    QCOMPARE(steps->toPlainText().count(u'\n') + 1, ConnectionTest::stepsFor(review, true).size());
    QCOMPARE(steps->verticalScrollBar()->maximum(), 0);
}

// "TM" stands at the upper right of the product name, as a mark does.
void SettingsTextsTest::trademarkBesideTheName()
{
    WindowFixture window;
    window.get<QTabWidget>("pagePreferences")->setCurrentIndex(3);
    window.form.show();
    auto* product = window.get<QLabel>("lablProduct");
    auto* mark = window.get<QLabel>("lablTM");
    // alignedRect places a box of the text's size inside the contents rect by the label's
    // alignment, giving where the name is drawn. Its top-right corner is mapped into form
    // coordinates.
    const QRect nameText =
        QStyle::alignedRect(Qt::LeftToRight, product->alignment(),
                            QSize(product->fontMetrics().horizontalAdvance(product->text()),
                                  product->fontMetrics().height()),
                            product->contentsRect());
    const QPoint nameEnd = product->mapTo(&window.form, nameText.topRight());
    const QRect markText = QStyle::alignedRect(
        Qt::LeftToRight, mark->alignment(),
        QSize(mark->fontMetrics().horizontalAdvance(mark->text()), mark->fontMetrics().height()),
        mark->contentsRect());
    const QPoint markStart = mark->mapTo(&window.form, markText.topLeft());
    // Example: a name ending at x 120 with the mark starting at 122 gives a gap of 2 and passes,
    // while 125 gives 5 and fails.
    const int gap = markStart.x() - nameEnd.x();
    QVERIFY2(gap >= 0 && gap <= 4, qPrintable(QStringLiteral("gap %1 px").arg(gap)));
    // The mark's top may lie at most half the name's ascent below the name's top.
    QVERIFY2(
        markStart.y() <= nameEnd.y() + product->fontMetrics().ascent() / 2,
        qPrintable(QStringLiteral("mark at %1, name at %2").arg(markStart.y()).arg(nameEnd.y())));
}

// QTEST_MAIN creates the application and runs the test object. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(SettingsTextsTest)
#include "test_settings_texts.moc"
