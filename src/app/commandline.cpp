/*
 * Judges a start of rivo from its arguments alone, before the application object or any display
 * exists, and supplies the usage and version texts. startRequest settles help and version wherever
 * they stand, then an option of the copy without a display in first place, then skips a message
 * argument in first place and walks the rest with toolkitOptionLength. It refuses at the first
 * argument that is no toolkit option, and an empty list starts the notification area copy.
 */
#include "commandline.h"

#include "uilanguage.h"

namespace {

// Only A to Z are lowered, so the result does not depend on the locale's case rules: "/ST" becomes
// "/st", and any other character stays as it is.
QString asciiLower(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lowered;
}

// The options that the toolkit takes out of the command line itself, as
// "-name" or "--name"; those of the first list take the next argument as
// their value, and -style=fusion and the like carry it.
const QStringList TOOLKIT_OPTIONS_WITH_VALUE{
    "style",         "stylesheet", "platform",        "platformpluginpath",
    "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
    "qwindowtitle",  "session",    "display",         "geometry"};
// These take no value and always cover exactly one argument.
const QStringList TOOLKIT_FLAGS{"reverse", "widgetcount"};
// Options that may carry their value after "=" inside the same argument, as in -style=fusion.
const QStringList TOOLKIT_OPTIONS_WITH_EQUALS{"style", "stylesheet", "qmljsdebugger"};

// How many arguments the toolkit option at `at` takes with its value: 0 when
// the argument there is none.
qsizetype toolkitOptionLength(const QStringList& arguments, qsizetype at)
{
    // Worked cases: ["-style","fusion"] at 0 gives 2; "-style" as the last argument gives 1;
    // "--style=fusion" gives 1 through the "=" branch; "-platform=xcb" gives 0, since platform is
    // not in the "=" list; "fusion" or "/st" standing alone gives 0.
    const QString& argument = arguments.at(at);
    if (!argument.startsWith(u'-'))
        return 0;
    const QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    if (TOOLKIT_FLAGS.contains(name))
        return 1;
    if (TOOLKIT_OPTIONS_WITH_VALUE.contains(name))
        return at + 1 < arguments.size() ? 2 : 1;
    // equals > 0 keeps "-=x" from matching through an empty name.
    const qsizetype equals = name.indexOf(u'=');
    if (equals > 0 && TOOLKIT_OPTIONS_WITH_EQUALS.contains(name.left(equals)))
        return 1;
    return 0;
}

// Marked for translation under the context "CommandLine"; usageText hands context and text to
// startText when it is asked for.
const char* const USAGE = QT_TRANSLATE_NOOP(
    "CommandLine",
    "使い方:\n"
    "  rivo                        通知領域で動かす\n"
    "  rivo /st | /starttext       開始メッセージを送る（動いている RIVO があればそれに頼む）\n"
    "  rivo /et | /endtext         終了メッセージを送る（同上）\n"
    "  rivo --headless             窓なしで動かす（サービス用）\n"
    "  rivo --status               動いている RIVO の状況を表示する\n"
    "  rivo --set KEY=VALUE ...    設定を書き込む\n"
    "  rivo --set-password REVIEW  パスワードを標準入力から読んで記憶する\n"
    "  rivo --show-settings        設定を表示する（パスワードは伏せる）\n"
    "  rivo --help | -h            この説明を表示する\n"
    "  rivo --version              版を表示する\n"
    "\n"
    "--set の KEY:\n"
    "  name email reviews source source-interface source-ipv6 source-url forward\n"
    "  start-end hang-up check interval schedule end-time\n"
    "  review.<レビュー名>.FIELD の FIELD:\n"
    "  server account directory file delayed delay data-connection encryption\n"
    "  transfer-mode certificate own-pages own-start-page own-end-page server-path\n"
    "  protocol start-note start-text end-note end-text page-language publish\n"
    "  server-name description keywords\n"
    "  名前を公開するレビュー: method dns-server dns-name dns-zone dns-ttl dns-key\n"
    "  dns-algorithm service-url service-account service-hosts end-record\n"
    "  SFTP のレビュー（encryption=sftp）: host-key key-file\n"
    "\n"
    "終了コード: 0 成功、1 失敗、2 使い方の誤り。詳しくは man rivo。\n");

} // namespace

QStringList commandLineArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<MessageKind> requestedMessage(const QStringList& arguments)
{
    // An empty list gives a null text, which matches none of the four spellings.
    const QString first = arguments.isEmpty() ? QString() : asciiLower(arguments.first());
    if (first == u"/starttext" || first == u"/st")
        return MessageKind::StartMessage;
    if (first == u"/endtext" || first == u"/et")
        return MessageKind::EndMessage;
    return std::nullopt;
}

bool asksForHelp(const QStringList& arguments)
{
    // Whole arguments only: "--help=x" does not count.
    return arguments.contains(u"--help") || arguments.contains(u"-h");
}

bool asksForVersion(const QStringList& arguments)
{
    return arguments.contains(u"--version");
}

bool isHeadlessOption(const QString& argument)
{
    return argument == u"--headless" || argument == u"--status" || argument == u"--set" ||
           argument == u"--set-password" || argument == u"--show-settings";
}

StartRequest startRequest(const QStringList& arguments)
{
    using Mode = StartRequest::Mode;
    if (asksForHelp(arguments))
        return {Mode::Help, {}};
    if (asksForVersion(arguments))
        return {Mode::Version, {}};
    if (!arguments.isEmpty() && isHeadlessOption(arguments.first()))
        return {Mode::Headless, {}};
    // The message is only looked for in first place, so ["-reverse","/st"] is refused at "/st".
    qsizetype at = requestedMessage(arguments) ? 1 : 0;
    while (at < arguments.size()) {
        const qsizetype length = toolkitOptionLength(arguments, at);
        // Example: ["/et","-style","fusion","x"] skips "/et", takes 2 at 1, and is refused at 3
        // with "x".
        if (length == 0)
            return {Mode::Refused, arguments.at(at)};
        at += length;
    }
    return {Mode::Tray, {}};
}

QString usageText()
{
    return startText("CommandLine", USAGE);
}

QString versionText()
{
    return QStringLiteral("RIVO " RIVO_VERSION);
}
