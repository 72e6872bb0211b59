#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <optional>

class QCoreApplication;

// The language of the program's own texts. Japanese is the language the texts
// are written in; English comes from the translation built into the program.
enum class UiLanguage { Japanese, English };

// The language RIVO_LANG asks for: "ja" or "en" in any case; none for an
// empty or any other value.
std::optional<UiLanguage> languageOfSetting(const QString& setting);

// RIVO_LANG's language when it names one; otherwise the language the user
// chose in the settings, if any; otherwise Japanese for a Japanese locale and
// English for any other.
UiLanguage chooseUiLanguage(const QLocale& system, const QString& setting,
                            std::optional<UiLanguage> chosen = std::nullopt);
// The same choice for this process: the system locale and its RIVO_LANG.
UiLanguage environmentUiLanguage();

// The program's text `source` in English, whatever language is installed;
// the source itself when the translation cannot be loaded.
QString inEnglish(const char* context, const char* source);

// The program's text `source` of `context` in the language of the program's
// texts. Before the application object exists no translation is installed:
// the text is then taken from the translation of the language that the
// locale and RIVO_LANG choose. The desktop copy speaks on standard error
// before it may open a display.
QString startText(const char* context, const char* source);

// The language's code as RIVO_LANG takes it: "ja" or "en".
QString languageCode(UiLanguage language);

// The program's texts in `language` while this object lives, whatever
// language the program speaks otherwise: for an answer to someone who asked
// in that language.
class TextsInLanguage {
public:
    explicit TextsInLanguage(UiLanguage language);
    TextsInLanguage(const TextsInLanguage&) = delete;
    TextsInLanguage& operator=(const TextsInLanguage&) = delete;
    ~TextsInLanguage();

private:
    // Answers every text with itself: the Japanese the texts are written in.
    class SourceTexts : public QTranslator {
    public:
        bool isEmpty() const override { return false; }
        QString translate(const char*, const char* sourceText, const char*, int) const override
        {
            return QString::fromUtf8(sourceText);
        }
    };

    SourceTexts m_japanese;
    QTranslator m_english;
    QTranslator* m_installed = nullptr;
};

// The program's translation and Qt's own for one language, installed into
// the application for as long as this object lives.
class UiTranslations {
public:
    UiTranslations() = default;
    UiTranslations(const UiTranslations&) = delete;
    UiTranslations& operator=(const UiTranslations&) = delete;
    ~UiTranslations();

    // Chooses the language from RIVO_LANG, the user's choice in the settings
    // and the locale, and installs its texts. Says so on standard error when
    // RIVO_LANG names no language.
    UiLanguage installForEnvironment(std::optional<UiLanguage> chosen = std::nullopt);

    // Returns false when the program's own translation cannot be loaded; the
    // texts then stay Japanese. Dates and numbers that Qt's own dialogs show
    // follow the language where the locale speaks another.
    bool install(UiLanguage language);

    UiLanguage language() const { return m_language; }

private:
    void remove();

    UiLanguage m_language = UiLanguage::Japanese;
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programInstalled = false;
    bool m_qtInstalled = false;
};
