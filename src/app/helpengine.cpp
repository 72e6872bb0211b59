/*
 * Maps help topics and settings pages to HTML file names in one help folder and hands the chosen
 * file to a UrlOpener as a local URL. Every public open method ends in openPage. openPage takes
 * the English copy under "en/" when the language is English and that file exists, and otherwise
 * the folder's own page. A missing folder or file, or an opener that returns false, is reported
 * through MessageBoxes and nothing is thrown. defaultHelpDirectory is static and chooses the
 * folder the engine is given.
 */
#include "helpengine.h"

#include "messageboxes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>
#include <utility>

namespace {

const QString CONTENTS_PAGE = QStringLiteral("index.html");
const QString SEARCH_PAGE = QStringLiteral("search.html");
const QString HELP_ON_HELP_PAGE = QStringLiteral("howto.html");
const QString ENGLISH_FOLDER = QStringLiteral("en/");

// Only these three topic numbers have pages; openContext sends any other number to the contents
// page.
const std::array<std::pair<int, QString>, 3> CONTEXT_PAGES{{
    {HELP_CONTEXT_USER, QStringLiteral("user.html")},
    {HELP_CONTEXT_SERVICE, QStringLiteral("service.html")},
    {HELP_CONTEXT_MISC, QStringLiteral("misc.html")},
}};

bool hasContents(const QString& directory)
{
    // The empty check comes first because QDir("") would stand for the current directory and could
    // match there.
    return !directory.isEmpty() && QFileInfo(QDir(directory).filePath(CONTENTS_PAGE)).isFile();
}

} // namespace

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// Page indices 0, 1 and 2 map in page order; for example 3 or -1 gives nullopt.
std::optional<int> helpContextForPage(int pageIndex)
{
    switch (pageIndex) {
    case 0:
        return HELP_CONTEXT_USER;
    case 1:
        return HELP_CONTEXT_SERVICE;
    case 2:
        return HELP_CONTEXT_MISC;
    default:
        return std::nullopt;
    }
}

HelpEngine::HelpEngine(UrlOpener& opener, MessageBoxes& messages, QString helpDirectory,
                       UiLanguage language)
    : m_opener(opener), m_messages(messages), m_helpDirectory(std::move(helpDirectory)),
      m_language(language)
{
}

QString HelpEngine::defaultHelpDirectory()
{
    // Beside an installation under any prefix first, then the data folders of
    // the desktop (/usr/share, ~/.local/share, ...), then the source tree.
    const QStringList candidates{
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/rivo/help")),
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("rivo/help"),
                               QStandardPaths::LocateDirectory),
        QStringLiteral(RIVO_SOURCE_HELP_DIR),
    };
    // The first candidate with a contents page wins, and cleanPath folds its "..", so
    // /opt/x/bin/../share/rivo/help becomes /opt/x/share/rivo/help.
    for (const QString& directory : candidates) {
        if (hasContents(directory))
            return QDir::cleanPath(directory);
    }
    return {};
}

void HelpEngine::openContext(int context)
{
    // A linear search: 14 opens service.html, while 99 finds no entry and opens the contents.
    for (const auto& [number, page] : CONTEXT_PAGES) {
        if (number == context) {
            openPage(page);
            return;
        }
    }
    openContents();
}

void HelpEngine::openContents()
{
    openPage(CONTENTS_PAGE);
}

void HelpEngine::openSearch()
{
    openPage(SEARCH_PAGE);
}

void HelpEngine::openHelpOnHelp()
{
    openPage(HELP_ON_HELP_PAGE);
}

void HelpEngine::openForPage(int pageIndex)
{
    if (const std::optional<int> context = helpContextForPage(pageIndex))
        openContext(*context);
    else
        openContents();
}

void HelpEngine::openPage(const QString& fileName)
{
    // With no folder the path is the bare file name, which is used only in the message below.
    QString path = m_helpDirectory.isEmpty() ? fileName : QDir(m_helpDirectory).filePath(fileName);
    // The English page replaces the default only when it exists as a file.
    if (m_language == UiLanguage::English && !m_helpDirectory.isEmpty()) {
        const QString english = QDir(m_helpDirectory).filePath(ENGLISH_FOLDER + fileName);
        if (QFileInfo(english).isFile())
            path = english;
    }
    if (m_helpDirectory.isEmpty() || !QFileInfo(path).isFile()) {
        m_messages.showMessage(
            QCoreApplication::translate("HelpEngine", "ヘルプファイル %1 が見つかりません。")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!m_opener.openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        m_messages.showMessage(
            QCoreApplication::translate("HelpEngine", "ヘルプファイル %1 を開けません。")
                .arg(QDir::toNativeSeparators(path)));
}
