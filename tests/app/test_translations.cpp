/*
 * Checks the program's translations. Each window and dialog in WINDOWS is built under a chosen
 * UiLanguage, and every visible text is gathered into a map keyed "window/control/property". In
 * Japanese the map must equal a reference file of tab-separated, escaped lines, which the same
 * test can also write. In English each text must differ from the Japanese one under the same key
 * and hold no Japanese character, unless it is language-neutral. chooseUiLanguage is checked
 * separately against locale, RIVO_LANG and the user's choice.
 */
#include "filechooser.h"
#include "formchangereview.h"
#include "formconnectiontest.h"
#include "formdeletereview.h"
#include "formmain.h"
#include "formnewreview.h"
#include "programvalues.h"
#include "recordingmessageboxes.h"
#include "uilanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Every text a window shows, by window, control and property.
using Texts = QMap<QString, QString>;

// Texts that read the same in both languages: names, numbers, addresses,
// the language names of the page language list, which each name themselves,
// and the example password, which its field masks.
const QStringList LANGUAGE_NEUTRAL{
    QStringLiteral("(secret)"),
    QStringLiteral("OK"),
    QStringLiteral("http"),
    QStringLiteral("ftp"),
    QStringLiteral("https://"),
    QStringLiteral("SFTP (SSH)"),
    QStringLiteral("IPv6"),
    QStringLiteral("VEQ-RIVO"),
    QStringLiteral("TM"),
    QStringLiteral("日本語"),
    QStringLiteral("English"),
    QStringLiteral("RIVO"),
    QStringLiteral("https://rivo.example.org/"),
    QStringLiteral("support@rivo.example.org"),
    // The TSIG algorithms, the example names of the name fields and the
    // example key file.
    QStringLiteral("hmac-sha256"),
    QStringLiteral("hmac-sha512"),
    QStringLiteral("hmac-sha384"),
    QStringLiteral("hmac-sha224"),
    QStringLiteral("hmac-sha1"),
    QStringLiteral("ns.example.org"),
    QStringLiteral("home.example.org"),
    QStringLiteral("~/.ssh/id_ed25519"),
};

// Controls that show the machine's own data, not the program's texts.
const QStringList MACHINE_DATA{QStringLiteral("dropInterface")};

// Numbers, the version and addresses (a link label holds its address).
const QRegularExpression NUMBERS_AND_VERSION(
    QStringLiteral("^[0-9]+$|^Version\\.|^https?://|^mailto:|^<a href=\"(https?|mailto):"));
// Covers U+3000–U+9FFF (CJK punctuation, kana and ideographs) and U+FF00–U+FFEF (full- and
// half-width forms), so a full-width bracket such as "（" alone counts as Japanese.
const QRegularExpression JAPANESE(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

void add(Texts& texts, const QString& key, const QString& text)
{
    // Empty texts make no entry, so a text that turns empty shows up as "gone" in the Japanese
    // comparison.
    if (!text.isEmpty())
        texts.insert(key, text);
}

// findChildren searches the whole tree, but only children with an objectName other than a qt_ one,
// and not in MACHINE_DATA, are read. An unnamed control is never checked. Any widget gives its
// tooltip; then the first matching type in the else-if chain gives its texts. For example, a combo
// box "x" with two items yields "<window>/x/item0" and "<window>/x/item1".
Texts visibleTexts(QWidget* window)
{
    Texts texts;
    const QString prefix = window->objectName() + u'/';
    add(texts, prefix + QStringLiteral("windowTitle"), window->windowTitle());
    for (QObject* object : window->findChildren<QObject*>()) {
        const QString name = object->objectName();
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || MACHINE_DATA.contains(name))
            continue;
        const QString key = prefix + name + u'/';
        if (auto* widget = qobject_cast<QWidget*>(object))
            add(texts, key + QStringLiteral("toolTip"), widget->toolTip());
        if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            add(texts, key + QStringLiteral("text"), button->text());
        } else if (auto* label = qobject_cast<QLabel*>(object)) {
            add(texts, key + QStringLiteral("text"), label->text());
        } else if (auto* field = qobject_cast<QLineEdit*>(object)) {
            add(texts, key + QStringLiteral("text"), field->text());
            add(texts, key + QStringLiteral("placeholder"), field->placeholderText());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(object)) {
            add(texts, key + QStringLiteral("text"), memo->toPlainText());
        } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
            add(texts, key + QStringLiteral("title"), group->title());
        } else if (auto* list = qobject_cast<QComboBox*>(object)) {
            for (int i = 0; i < list->count(); ++i)
                add(texts, key + QStringLiteral("item%1").arg(i), list->itemText(i));
        } else if (auto* notebook = qobject_cast<QTabWidget*>(object)) {
            for (int i = 0; i < notebook->count(); ++i)
                add(texts, key + QStringLiteral("tab%1").arg(i), notebook->tabText(i));
        } else if (auto* menu = qobject_cast<QMenu*>(object)) {
            add(texts, key + QStringLiteral("title"), menu->title());
        } else if (auto* action = qobject_cast<QAction*>(object)) {
            add(texts, key + QStringLiteral("text"), action->text());
        }
    }
    return texts;
}

// Each window and dialog as a user first meets it: the settings window
// loaded from an empty settings file.
struct Window {
    const char* name;
    // Gets the values and message boxes owned by textsIn. There they are declared before the
    // widget, so they outlive it.
    std::function<std::unique_ptr<QWidget>(ProgramValues&, MessageBoxes&)> make;
};

// Each chooser returns nullopt, so no file dialog opens.
class NoFiles : public FileChooser {
public:
    std::optional<QString> chooseHtmlFile(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseKeyFile(const QString&) override { return std::nullopt; }
};

const Window WINDOWS[] = {
    {"settings window",
     [](ProgramValues& values, MessageBoxes& boxes) -> std::unique_ptr<QWidget> {
         // Kept static, so the object handed to FormMain still exists after this lambda returns.
         static NoFiles files;
         auto form = std::make_unique<FormMain>(values, boxes, files);
         form->LoadSettings();
         return form;
     }},
    {"new review",
     [](ProgramValues&, MessageBoxes& boxes) -> std::unique_ptr<QWidget> {
         return std::make_unique<FormNewReview>(boxes);
     }},
    {"rename review",
     [](ProgramValues&, MessageBoxes& boxes) -> std::unique_ptr<QWidget> {
         return std::make_unique<FormChangeReview>(boxes);
     }},
    {"delete review",
     [](ProgramValues&, MessageBoxes&) -> std::unique_ptr<QWidget> {
         return std::make_unique<FormDeleteReview>();
     }},
    {"connection test",
     [](ProgramValues&, MessageBoxes&) -> std::unique_ptr<QWidget> {
         auto form = std::make_unique<FormConnectionTest>();
         // Shows the dialog for a sample review, so the texts it fills in from a review are
         // collected as well.
         ServerReview review = ServerReview::defaults();
         review.editRemote = QStringLiteral("ftp.example.org");
         review.editAccount = QStringLiteral("taro");
         form->showFor(QStringLiteral("main"), review);
         return form;
     }},
};

Texts textsIn(UiLanguage language, const Window& window)
{
    UiTranslations translations;
    // Translations are installed before the window is built, because its texts are read at
    // construction. A missing translation stops the whole run.
    if (!translations.install(language))
        qFatal("the program's translation is missing");
    ProgramValues values;
    RecordingMessageBoxes boxes;
    const std::unique_ptr<QWidget> widget = window.make(values, boxes);
    return visibleTexts(widget.get());
}

QString escaped(QString text)
{
    // Backslashes are doubled first, so a literal "\n" in a text survives. For example, a\b
    // followed by a line break becomes a\\b\n.
    return text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
}

QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Reverses escaped: "\\" gives a backslash and "\n" a line break. Any other escaped
        // character is taken as itself. A lone trailing backslash is kept.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            out += text[i + 1] == u'n' ? u'\n' : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The Japanese texts the windows showed before they had a translation.
const QString JAPANESE_TEXTS = QStringLiteral(RIVO_TEST_DATA_DIR "/texts/ja.txt");

Texts readTexts(const QString& path)
{
    QFile file(path);
    Texts texts;
    // A missing file gives an empty map, which the Japanese test then reports with the file's
    // path.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    // Empty lines are skipped. Each key runs up to the first tab, and the value is the unescaped
    // rest.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        texts.insert(line.left(tab), unescaped(line.mid(tab + 1)));
    }
    return texts;
}

void windowRows()
{
    QTest::addColumn<int>("window");
    // One row per WINDOWS entry, holding its index.
    for (int i = 0; i < int(std::size(WINDOWS)); ++i)
        QTest::newRow(WINDOWS[i].name) << i;
}

void writeTexts(const QString& path, const Texts& texts)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // QMap iterates in key order, so the file comes out sorted and is the same on every run.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        file.write((it.key() + u'\t' + escaped(it.value()) + u'\n').toUtf8());
}

} // namespace

// Lets UiLanguage be a QTest data column.
Q_DECLARE_METATYPE(UiLanguage)

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void languageChoice_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<UiLanguage>("expected");

        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        const auto ja = UiLanguage::Japanese;
        const auto en = UiLanguage::English;
        // With no RIVO_LANG, only a Japanese locale gives Japanese; any other locale, including C,
        // gives English.
        QTest::newRow("Japanese locale") << japanese << QString() << ja;
        QTest::newRow("English locale") << english << QString() << en;
        QTest::newRow("German locale") << QLocale(QLocale::German) << QString() << en;
        QTest::newRow("C locale") << QLocale::c() << QString() << en;
        QTest::newRow("RIVO_LANG=en on a Japanese desktop") << japanese << "en" << en;
        QTest::newRow("RIVO_LANG=ja on an English desktop") << english << "ja" << ja;
        // RIVO_LANG is read without regard to case, and a trailing line break is ignored. An
        // unknown value ("fr") or a locale-style name ("ja_JP.UTF-8") falls back to the locale.
        QTest::newRow("RIVO_LANG in capitals") << english << "JA" << ja;
        QTest::newRow("RIVO_LANG with a line break") << japanese << "en\n" << en;
        QTest::newRow("RIVO_LANG of another language") << japanese << "fr" << ja;
        QTest::newRow("RIVO_LANG as a locale name") << english << "ja_JP.UTF-8" << en;
    }

    void languageChoice()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, setting);
        QFETCH(UiLanguage, expected);
        QCOMPARE(chooseUiLanguage(locale, setting), expected);
    }

    void languageChoiceWithTheUsersChoice_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<UiLanguage>("chosen");
        QTest::addColumn<UiLanguage>("expected");

        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        const QLocale german(QLocale::German, QLocale::Germany);
        const auto ja = UiLanguage::Japanese;
        const auto en = UiLanguage::English;
        // The user's choice beats the locale, RIVO_LANG beats the choice, and an unknown RIVO_LANG
        // leaves the choice in force.
        QTest::newRow("English chosen on a Japanese desktop") << japanese << QString() << en << en;
        QTest::newRow("Japanese chosen on a German desktop") << german << QString() << ja << ja;
        QTest::newRow("RIVO_LANG wins over the choice") << german << "en" << ja << en;
        QTest::newRow("RIVO_LANG naming nothing leaves it to the choice")
            << german << "fr" << ja << ja;
    }

    void languageChoiceWithTheUsersChoice()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, setting);
        QFETCH(UiLanguage, chosen);
        QFETCH(UiLanguage, expected);
        QCOMPARE(chooseUiLanguage(locale, setting, chosen), expected);
    }

    // In Japanese every window shows exactly the texts it showed before it
    // had a translation.
    void windowsInJapaneseAreUnchanged()
    {
        // RIVO_WRITE_JAPANESE_TEXTS=<file> records the texts of a build
        // without translations, once.
        if (const QString record = qEnvironmentVariable("RIVO_WRITE_JAPANESE_TEXTS");
            !record.isEmpty()) {
            // The texts of all windows are merged into one map and written out. The test is then
            // skipped, so a recording run never counts as a pass.
            Texts all;
            for (const Window& window : WINDOWS)
                all.insert(textsIn(UiLanguage::Japanese, window));
            writeTexts(record, all);
            QSKIP("recorded the Japanese texts");
        }
        const Texts before = readTexts(JAPANESE_TEXTS);
        QVERIFY2(!before.isEmpty(), qPrintable(JAPANESE_TEXTS));
        Texts now;
        for (const Window& window : WINDOWS)
            now.insert(textsIn(UiLanguage::Japanese, window));
        QStringList changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            // A key absent from the file reads as an empty string, so a new text is reported as ":
            // -> text".
            if (before.value(it.key()) != it.value())
                changed << it.key() + QStringLiteral(": ") + before.value(it.key()) +
                               QStringLiteral(" -> ") + it.value();
        }
        // The second pass catches texts that were recorded but no longer appear.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!now.contains(it.key()))
                changed << it.key() + QStringLiteral(": gone");
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    }

    // In English no visible text is left as its Japanese source, and none
    // holds a Japanese character, unless it reads the same in both languages.
    void windowsInEnglishAreTranslated_data() { windowRows(); }
    void windowsInEnglishAreTranslated()
    {
        QFETCH(int, window);
        const Texts japanese = textsIn(UiLanguage::Japanese, WINDOWS[window]);
        const Texts english = textsIn(UiLanguage::English, WINDOWS[window]);
        // An empty map would pass the loop below without checking anything.
        QVERIFY(!english.isEmpty());
        QStringList untranslated;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString& text = it.value();
            const bool neutral =
                LANGUAGE_NEUTRAL.contains(text) || NUMBERS_AND_VERSION.match(text).hasMatch();
            // Neutral texts are exempt before both checks, so "日本語" passes despite its Japanese
            // characters.
            if (neutral)
                continue;
            // A text counts as untranslated when it equals the Japanese text under the same key,
            // or when it holds any Japanese character.
            if (text == japanese.value(it.key()) || JAPANESE.match(text).hasMatch())
                untranslated << it.key() + QStringLiteral(": ") + text;
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }
};

// Needs the full application object, not the guiless one, because the windows are real widgets.
QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
