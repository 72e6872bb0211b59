#pragma once

#include "uilanguage.h"

#include <QString>
#include <QUrl>
#include <optional>

class MessageBoxes;

// Opens an address in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

// The help topics of the pages of the settings window, in page order.
inline constexpr int HELP_CONTEXT_USER = 11;
inline constexpr int HELP_CONTEXT_SERVICE = 14;
inline constexpr int HELP_CONTEXT_MISC = 23;

// The help topic of the settings window's page in front: ユーザー, サービス and
// その他 have their own topics; the about page and anything else get the contents.
std::optional<int> helpContextForPage(int pageIndex);

// The program's help: HTML pages in one folder, opened in the user's browser.
// The English pages have the same names in its folder "en"; where one is
// missing the Japanese page is opened. A page that is missing or cannot be
// opened is reported in a message box.
class HelpEngine {
public:
    HelpEngine(UrlOpener& opener, MessageBoxes& messages, QString helpDirectory,
               UiLanguage language = UiLanguage::Japanese);

    // The installed help folder, or the source tree's in a build that is not
    // installed; empty when neither exists.
    static QString defaultHelpDirectory();

    void openContext(int context);
    void openContents();
    void openSearch();
    void openHelpOnHelp();

    // pmnuHelp_NClick: the topic of the page in front.
    void openForPage(int pageIndex);

private:
    void openPage(const QString& fileName);

    UrlOpener& m_opener;
    MessageBoxes& m_messages;
    QString m_helpDirectory;
    UiLanguage m_language;
};
