/*
 * Decides the interface language from the RIVO_LANG setting, a chosen language and the system
 * locale, and installs Qt translators to match. TextsInLanguage installs one language for its own
 * lifetime. UiTranslations installs Qt's own translations, the program's English file when English
 * is chosen, and a default QLocale. Its remove() undoes all of this, and install() calls remove()
 * first. Japanese needs no program file because the source texts are Japanese.
 */
#include "uilanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <cstdio>

std::optional<UiLanguage> languageOfSetting(const QString& setting)
{
    // Case and surrounding space are ignored, so " EN " gives English; anything else, empty
    // included, gives none.
    const QString code = setting.trimmed().toLower();
    if (code == u"ja")
        return UiLanguage::Japanese;
    if (code == u"en")
        return UiLanguage::English;
    return std::nullopt;
}

UiLanguage chooseUiLanguage(const QLocale& system, const QString& setting,
                            std::optional<UiLanguage> chosen)
{
    // Precedence: a valid setting, then the chosen language, then the locale; any system language
    // but Japanese gives English.
    if (const std::optional<UiLanguage> named = languageOfSetting(setting))
        return *named;
    if (chosen)
        return *chosen;
    return system.language() == QLocale::Japanese ? UiLanguage::Japanese : UiLanguage::English;
}

UiLanguage environmentUiLanguage()
{
    return chooseUiLanguage(QLocale::system(), qEnvironmentVariable("RIVO_LANG"));
}

namespace {

const QString ENGLISH_TRANSLATION = QStringLiteral(":/i18n/rivo_en.qm");

} // namespace

QString inEnglish(const char* context, const char* source)
{
    // A fresh translator is made on each call, so the English text is found whatever is installed;
    // when the file fails to load or lacks the entry, the Japanese source stands.
    QTranslator english;
    QString text;
    if (english.load(ENGLISH_TRANSLATION))
        text = english.translate(context, source);
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

QString startText(const char* context, const char* source)
{
    // Before the application object exists, no translator is installed, so the language is read
    // from the environment once and kept in a static for the rest of the run.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::translate(context, source);
    static const bool english = environmentUiLanguage() == UiLanguage::English;
    return english ? inEnglish(context, source) : QString::fromUtf8(source);
}

QString languageCode(UiLanguage language)
{
    return language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("ja");
}

TextsInLanguage::TextsInLanguage(UiLanguage language)
{
    QTranslator* translator = &m_japanese;
    if (language == UiLanguage::English) {
        // When the English file fails to load, nothing is installed and m_installed stays null, so
        // the destructor removes nothing.
        if (!m_english.load(ENGLISH_TRANSLATION))
            return;
        translator = &m_english;
    }
    // The last installed is asked first.
    QCoreApplication::installTranslator(translator);
    m_installed = translator;
}

TextsInLanguage::~TextsInLanguage()
{
    if (m_installed != nullptr)
        QCoreApplication::removeTranslator(m_installed);
}

UiTranslations::~UiTranslations()
{
    remove();
}

UiLanguage UiTranslations::installForEnvironment(std::optional<UiLanguage> chosen)
{
    const QString setting = qEnvironmentVariable("RIVO_LANG");
    const UiLanguage language = chooseUiLanguage(QLocale::system(), setting, chosen);
    install(language);
    // Printed after install, so the warning is in the chosen language; only a non-empty setting
    // that names neither language is reported.
    if (!setting.isEmpty() && !languageOfSetting(setting))
        std::fprintf(
            stderr, "RIVO: %s\n",
            qUtf8Printable(QCoreApplication::translate("UiTranslations",
                                                       "RIVO_LANG=%1 は ja でも en でもありません。"
                                                       "言語はロケールで決めます。")
                               .arg(setting)));
    return language;
}

bool UiTranslations::install(UiLanguage language)
{
    // The old translators come out first, so a change of language leaves none of the previous one
    // behind.
    remove();
    m_language = language;
    const bool english = language == UiLanguage::English;
    // Qt's own dialogs and buttons speak the program's language.
    const QLocale qtLocale = english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                     : QLocale(QLocale::Japanese, QLocale::Japan);
    // QTranslator tries locale-suffixed names such as qtbase_ja_JP.qm and then qtbase_ja.qm in
    // Qt's translations folder; the flag records whether installing succeeded, so remove() takes
    // out only what went in.
    if (m_qt.load(qtLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
    // The file dialog's dates: Japanese ones in the Japanese window on a
    // desktop of another language or none (no LANG), and English ones in the
    // English window on a Japanese desktop. Any other locale keeps its own.
    const bool systemJapanese = QLocale::system().language() == QLocale::Japanese;
    // For the English window on a Japanese desktop, true == true gives US English; for the
    // Japanese window on an English desktop, false == false gives Japanese; for English on an
    // English desktop, the system locale stays.
    QLocale::setDefault(english == systemJapanese ? qtLocale : QLocale::system());
    if (!english)
        return true;
    if (m_program.load(ENGLISH_TRANSLATION))
        m_programInstalled = QCoreApplication::installTranslator(&m_program);
    // For English the result tells only whether the program's own file went in; Qt's file is not
    // counted.
    return m_programInstalled;
}

void UiTranslations::remove()
{
    if (m_programInstalled)
        QCoreApplication::removeTranslator(&m_program);
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
    // Clearing the flags means a second remove(), such as the destructor's after an explicit one,
    // removes nothing twice.
    m_programInstalled = m_qtInstalled = false;
    QLocale::setDefault(QLocale::system());
}
