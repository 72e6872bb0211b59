#include "serverreview.h"

#include "uilanguage.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

struct ExampleText {
    QString ServerReview::*member;
    const char* text;
};

// What a review holds before the user fills it in. The texts are written in
// Japanese, as the store's defaults are; a review shown in another language
// gets them translated.
const char* const EXAMPLE_SERVER = QT_TRANSLATE_NOOP("ServerReview", "FTPサーバーのアドレス");
const ExampleText EXAMPLE_TEXTS[] = {
    {&ServerReview::editRemote, EXAMPLE_SERVER},
    {&ServerReview::editAccount, QT_TRANSLATE_NOOP("ServerReview", "アカウント名")},
    {&ServerReview::editDirectory, QT_TRANSLATE_NOOP("ServerReview", "HTMLファイルを転送するDIR")},
    {&ServerReview::editFile, QT_TRANSLATE_NOOP("ServerReview", "転送するHTMLファイル名")},
    {&ServerReview::memoEndText,
     QT_TRANSLATE_NOOP("ServerReview", "テレホタイムにだけ運転しています。<br>\r\n"
                                       "テレホタイムにお越しください。")},
    {&ServerReview::editServerName, QT_TRANSLATE_NOOP("ServerReview", "ダイヤルアップサーバー")},
    {&ServerReview::memoDescription,
     QT_TRANSLATE_NOOP("ServerReview", "ダイヤルアップによるサーバーです。")},
    {&ServerReview::memoKeyword,
     QT_TRANSLATE_NOOP("ServerReview", "ダイヤル,ダイアル,アップ,サーバー")},
};

ServerReview withoutExampleTexts()
{
    ServerReview r;
    r.editPassword = QStringLiteral("(secret)");
    r.cboxTiming = false;
    r.editTiming = QStringLiteral("0");
    r.cboxOriginalHTML = false;
    r.dropProtocol = 0;
    r.cboxStartText = false;
    r.cboxEndText = true;
    r.cboxServer = false;
    return r;
}

} // namespace

ServerReview ServerReview::defaults()
{
    ServerReview r = withoutExampleTexts();
    for (const ExampleText& example : EXAMPLE_TEXTS)
        r.*example.member = QString::fromUtf8(example.text);
    return r;
}

ServerReview ServerReview::examples()
{
    ServerReview r = withoutExampleTexts();
    bool translated = false;
    for (const ExampleText& example : EXAMPLE_TEXTS) {
        r.*example.member = QCoreApplication::translate("ServerReview", example.text);
        translated = translated || r.*example.member != QString::fromUtf8(example.text);
    }
    // The page speaks the language its example title and notice are in.
    r.dropPageLanguage = translated ? 1 : 0;
    r.dropDataConnection = 2;
    r.dropTransferMode = 1;
    return r;
}

bool ServerReview::isExampleServer(const QString& remote)
{
    // A review keeps the example of the language it was made in, whatever
    // language the program speaks now.
    static const QStringList examples{QString::fromUtf8(EXAMPLE_SERVER),
                                      inEnglish("ServerReview", EXAMPLE_SERVER)};
    return examples.contains(remote.trimmed());
}
