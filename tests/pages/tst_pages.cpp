/*
 * Tests the page builder that writes the transfer page. It checks the built-in start, end and
 * redirect pages against expected files, the values derived from a review and the live settings,
 * and a user's own pages with their macros and line ends. It also checks the Shift_JIS encoding
 * and decoding against iconv's CP932 table and Qt's converter, and how the transfer file is
 * written, refused or left alone. Fixture owns a temporary directory, program values holding the
 * golden review at one slot, and fake settings and clock. It builds through PageBuilder into a
 * transfer path under a data folder that does not exist yet, and page() reads the result back.
 * Builder failures arrive as RivoError, which errorOf turns into the message text the tests
 * compare. fsync and fdatasync are replaced so that one test can count forced writes.
 */
#include "fakeclock.h"
#include "fakelivesettings.h"
#include "pagebuilder.h"
#include "pagevalues.h"
#include "rivoerror.h"
#include "shiftjis.h"
#include "userpage.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>
#include <functional>
#include <iconv.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Every call to force a file to disk, from this program or the libraries it
// uses, lands here instead of in the C library.
namespace {
// Counts the calls of both functions below. transferFileIsNotForcedToDisk sets it to zero before
// one build and reads it afterwards.
int diskSyncs = 0;
}
// Reports success without syncing anything, so no caller ever takes its error path because of the
// disk.
extern "C" int fsync(int)
{
    ++diskSyncs;
    return 0;
}
// Shares the counter with fsync, so either kind of sync adds one.
extern "C" int fdatasync(int)
{
    ++diskSyncs;
    return 0;
}

namespace {

// The address every build uses unless a test passes another. The expected data files and many
// snippets in derivedValues contain it literally, so changing it breaks those comparisons.
const QString ADDRESS = QStringLiteral("192.0.2.45");
// The one slot of reviewTable that the fixture fills and that every build reads.
constexpr int GOLDEN_SLOT = 3;

// The review of the expected pages in data/pages (see make-golden.py there).
ServerReview goldenReview()
{
    // Starting from the defaults means that the fields not set here keep their default values, and
    // the expected files depend on those too.
    ServerReview r = ServerReview::defaults();
    r.editDinamicServer = QStringLiteral("index.html");
    r.dropProtocol = 0;
    r.cboxTiming = true;
    r.editTiming = QStringLiteral("5");
    r.cboxStartText = true;
    // Holds tags, quotes and an ampersand, so the expected start pages show how notice text passes
    // into the HTML.
    r.memoStartText =
        QStringLiteral("ただいま運転中です。<B>\"ようこそ\"</B> & お楽しみください。");
    r.cboxEndText = true;
    // Holds a tag and a CR LF, so a line break inside a notice shows up in the expected end pages.
    r.memoEndText =
        QStringLiteral("テレホタイムにだけ運転しています。<br>\r\nテレホタイムにお越しください。");
    r.cboxServer = true;
    r.editServerName = QStringLiteral("ダイヤルアップサーバー");
    r.memoDescription = QStringLiteral("ダイヤルアップによるサーバーです。");
    r.memoKeyword = QStringLiteral("ダイヤル,ダイアル,アップ,サーバー");
    return r;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Returns a marker holding the path instead of empty bytes. A missing expected file, or a
    // transfer file that was never written, therefore fails a comparison with the path shown in
    // the output.
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + '>';
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text of a page as a browser reads it, by the charset it declares.
QString pageText(const QByteArray& bytes)
{
    // Decides by a plain byte search. Bytes that declare charset=UTF-8, as the English pages do,
    // decode as UTF-8, and anything else goes through fromShiftJis.
    return bytes.contains("charset=UTF-8") ? QString::fromUtf8(bytes) : fromShiftJis(bytes);
}

QString errorOf(const std::function<void()>& action)
{
    // Only RivoError is caught here; any other exception escapes and fails the test. Success
    // returns the marker that samePageIsWrittenOnce compares against.
    try {
        action();
    } catch (const RivoError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A page, its values and settings, and a transfer file in a directory that
// does not exist yet.
struct Fixture {
    // Removes itself with everything inside when the fixture goes out of scope. It must stay
    // declared before transferPath, which is initialised from it.
    QTemporaryDir dir;
    ProgramValues values;
    FakeLiveSettings settings;
    FakeClock clock;
    // The builder has to create the data subfolder itself. uncreatableTransferFile plants things
    // at this spot to make that fail.
    QString transferPath = dir.filePath(QStringLiteral("data/RIVO_TRANSFER.html"));

    // Replaces the default review in the golden slot, so every test starts from the values the
    // expected pages were made with.
    Fixture() { values.reviewTable[GOLDEN_SLOT] = goldenReview(); }

    // Returns a reference into the table, so a change made through it is what the next build
    // reads.
    ServerReview& review() { return values.reviewTable[GOLDEN_SLOT]; }

    QString userFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // Returns an empty path when writing fails, which leaves the builder with nothing to open.
        return writeFile(path, bytes) ? path : QString();
    }

    // Turns on the review's own-page option and points both pages at files written now. The end
    // page defaults to USER END, which choiceOfPage expects for end messages.
    void useOwnPages(const QByteArray& start, const QByteArray& end = "USER END")
    {
        review().cboxOriginalHTML = true;
        review().editOrgHTML_Start = userFile(QStringLiteral("start.html"), start);
        review().editOrgHTML_End = userFile(QStringLiteral("end.html"), end);
    }

    void build(const QString& address = ADDRESS)
    {
        // Makes a new PageBuilder for each build, so nothing held in a builder object carries over
        // between builds. samePageIsWrittenOnce keeps one builder instead, to test exactly that.
        PageBuilder(values, settings, clock, transferPath).BuildPage(address, GOLDEN_SLOT);
    }

    QByteArray page() const { return readFile(transferPath); }
};

// Names the built-in page a test wants; choosePage maps it onto the settings and the message kind.
enum class Page { Start, End, Redirect };

using Tweak = std::function<void(ServerReview&, FakeLiveSettings&)>;
using Replacements = std::function<QByteArray()>;

void choosePage(Fixture& f, Page page)
{
    // Start and end pages are off only for Redirect, because the redirect page is what gets
    // written when they are off. The choiceOfPage rows show this for an end message too.
    f.settings.startEndOn = page != Page::Redirect;
    // Redirect gets StartMessage here. builtInPagesMatchExpectedBytes sets sendKind again
    // afterwards to show that both kinds give the same redirect page.
    f.values.sendKind = page == Page::End ? MessageKind::EndMessage : MessageKind::StartMessage;
}

// ReplaceFirst as the page macros are defined: every call searches from the
// beginning and computes its replacement anew.
QByteArray replaceWithReplaceFirst(QByteArray text, QByteArrayView name, const Replacements& next)
{
    // Each search starts again at index 0, so a name formed by a replacement together with the
    // text around it is found again. For example, with text %%X%%, name %X% and replacement X, the
    // first pass leaves %X% and the second leaves X. The loop ends only when no name remains.
    for (;;) {
        const qsizetype at = text.indexOf(name);
        if (at < 0)
            return text;
        text.replace(at, name.size(), next());
    }
}

// Hands out the replacements in order and starts over after the last one; with 1, 22 and the empty
// text, the fourth call returns 1 again. The counter is shared by copies of the returned function
// but is new for each call of cycling, so both sides of a comparison start from the first
// replacement.
Replacements cycling(const QList<QByteArray>& replacements)
{
    auto calls = std::make_shared<qsizetype>(0);
    return [=] { return replacements[(*calls)++ % replacements.size()]; };
}

} // namespace

// Registers these types so that QTest data columns can hold them and QFETCH can read them back.
Q_DECLARE_METATYPE(Page)
Q_DECLARE_METATYPE(Tweak)

class TestPages : public QObject {
    Q_OBJECT

private slots:
    // Each test that has a _data slot runs once for every row added there, and QFETCH reads that
    // row's columns by name.
    void builtInPagesMatchExpectedBytes_data();
    void builtInPagesMatchExpectedBytes();
    void choiceOfPage_data();
    void choiceOfPage();
    void derivedValues_data();
    void derivedValues();
    void noticeWithWaveDashAndEmoji();
    void shiftJis_data();
    void shiftJis();
    void shiftJisReadsBackInBrowsers_data();
    void shiftJisReadsBackInBrowsers();
    void shiftJisReadsBytesAsBrowsers_data();
    void shiftJisReadsBytesAsBrowsers();
    void shiftJisTableMatchesTheConverter();
    void ipv6AddressInBrackets_data();
    void ipv6AddressInBrackets();
    void macros_data();
    void macros();
    void macroPassMatchesReplaceFirst_data();
    void macroPassMatchesReplaceFirst();
    void macroPassMatchesReplaceFirstOnRandomTexts();
    void lineEnds_data();
    void lineEnds();
    void unreadableOwnPageKeepsPreviousFile_data();
    void unreadableOwnPageKeepsPreviousFile();
    void uncreatableTransferFile_data();
    void uncreatableTransferFile();
    void failedWriteKeepsPreviousPage();
    void transferFileGoesIntoDataDirectory();
    void transferFileIsNotForcedToDisk();
    void samePageIsWrittenOnce_data();
    void samePageIsWrittenOnce();
};

void TestPages::builtInPagesMatchExpectedBytes_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("expectedFile");

    const auto start = MessageKind::StartMessage;
    const auto end = MessageKind::EndMessage;
    // Start and end pages come from the message kind while start and end pages are on.
    QTest::newRow("start page") << Page::Start << start << false << "start.html";
    QTest::newRow("end page") << Page::End << end << false << "end.html";
    // Both message kinds share one expected file, because the redirect page shows no notice text.
    QTest::newRow("redirect page, start message")
        << Page::Redirect << start << false << "redirect.html";
    QTest::newRow("redirect page, end message")
        << Page::Redirect << end << false << "redirect.html";
    QTest::newRow("English start page") << Page::Start << start << true << "start-en.html";
    QTest::newRow("English end page") << Page::End << end << true << "end-en.html";
    // An English review still gets the Japanese Shift_JIS redirect page.
    QTest::newRow("English review's redirect page")
        << Page::Redirect << start << true << "redirect.html";
}

void TestPages::builtInPagesMatchExpectedBytes()
{
    QFETCH(Page, page);
    QFETCH(MessageKind, kind);
    QFETCH(bool, english);
    QFETCH(QString, expectedFile);

    Fixture f;
    choosePage(f, page);
    f.values.sendKind = kind;
    if (english) {
        // The English pages show the program's own start notice.
        f.review().dropPageLanguage = 1;
        f.review().cboxStartText = false;
    }
    f.build();

    // The data folder macro is a string literal, joined to the slash at compile time.
    const QByteArray expected = readFile(QStringLiteral(RIVO_PAGES_DATA_DIR "/") + expectedFile);
    // Comparing the decoded text first prints readable characters on a mismatch. The byte
    // comparison after it catches what the text can hide, such as line ends or one of two codes
    // that decode to the same character.
    QCOMPARE(pageText(f.page()), pageText(expected));
    QCOMPARE(f.page(), expected);

    // A second build over the file that now exists must give the same bytes.
    f.build();
    QCOMPARE(f.page(), expected);
}

void TestPages::choiceOfPage_data()
{
    QTest::addColumn<bool>("ownPages");
    QTest::addColumn<bool>("startEndPages");
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QByteArray>("expectedStart");

    const auto start = MessageKind::StartMessage;
    const auto end = MessageKind::EndMessage;
    QTest::newRow("own start page") << true << true << start << QByteArray("USER START");
    QTest::newRow("own end page") << true << true << end << QByteArray("USER END");
    QTest::newRow("own page with start and end pages off")
        << true << false << start << QByteArray("USER START");
    QTest::newRow("own end page with start and end pages off")
        << true << false << end << QByteArray("USER END");
    // Only the first meta tag is compared: a Content-Type meta marks the built-in start page, and
    // a Refresh meta marks the redirect page.
    QTest::newRow("start page") << false << true << start
                                << QByteArray("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\"");
    QTest::newRow("redirect page")
        << false << false << end << QByteArray("<HTML><HEAD><META HTTP-EQUIV=\"Refresh\"");
}

void TestPages::choiceOfPage()
{
    QFETCH(bool, ownPages);
    QFETCH(bool, startEndPages);
    QFETCH(MessageKind, kind);
    QFETCH(QByteArray, expectedStart);

    Fixture f;
    if (ownPages)
        f.useOwnPages("USER START");
    f.settings.startEndOn = startEndPages;
    f.values.sendKind = kind;
    f.build();
    // On failure, prints the first 80 bytes of the page that was actually written.
    QVERIFY2(f.page().startsWith(expectedStart), f.page().left(80).constData());
}

void TestPages::derivedValues_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<Tweak>("tweak");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // The number of line breaks in the whole page. The checks below require the CR LF, LF and CR
    // counts all to equal it, so every break is a CR LF pair and none stands alone.
    QTest::addColumn<int>("lines");

    // With timing off, the refresh delay becomes 0 and the countdown sentence changes wording.
    QTest::newRow("timing off") << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) {
        r.cboxTiming = false;
    }) << QStringList{"CONTENT=\"0;URL=http://192.0.2.45/index.html\">", "接続はすぐに開始"}
                                << QStringList{"秒後"} << 2;
    QTest::newRow("timing off, redirect page")
        << Page::Redirect << Tweak([](ServerReview& r, FakeLiveSettings&) { r.cboxTiming = false; })
        << QStringList{"<META HTTP-EQUIV=\"Refresh\" "
                       "CONTENT=\"0;URL=http://192.0.2.45/index.html\">"}
        << QStringList{} << 1;
    // The timing text is not parsed as a number: it goes verbatim into the refresh meta and into
    // the sentence.
    QTest::newRow("timing not a number")
        << Page::Start
        << Tweak([](ServerReview& r, FakeLiveSettings&) { r.editTiming = QStringLiteral("x 1"); })
        << QStringList{"CONTENT=\"x 1;URL=", "接続は x 1 秒後に開始"} << QStringList{} << 2;
    // An empty server name falls back to the address in both the title and the marquee.
    QTest::newRow("empty title") << Page::End << Tweak([](ServerReview& r, FakeLiveSettings&) {
        r.editServerName.clear();
    }) << QStringList{"<TITLE>192.0.2.45</TITLE>", "SCROLLDELAY=50>192.0.2.45</MARQUEE>"}
                                 << QStringList{} << 3;
    // Blanks do not count as empty, so the name is kept and the address does not appear.
    QTest::newRow("title of blanks")
        << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) {
               r.editServerName = QStringLiteral("  ");
           })
        << QStringList{"<TITLE>  </TITLE>", "SCROLLDELAY=50>  </MARQUEE>"}
        << QStringList{"192.0.2.45</"} << 2;
    QTest::newRow("protocol ftp") << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) {
        r.dropProtocol = 1;
    }) << QStringList{";URL=ftp://192.0.2.45/index.html\">"}
                                  << QStringList{} << 2;
    // An index outside the known protocols gives an empty scheme, both below the range here and
    // above it in the next row.
    QTest::newRow("protocol -1") << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) {
        r.dropProtocol = -1;
    }) << QStringList{";URL=://192.0.2.45/index.html\">"}
                                 << QStringList{} << 2;
    QTest::newRow("protocol 5, redirect page")
        << Page::Redirect << Tweak([](ServerReview& r, FakeLiveSettings&) { r.dropProtocol = 5; })
        << QStringList{";URL=://192.0.2.45/index.html\">"} << QStringList{} << 1;
    QTest::newRow("empty dynamic path")
        << Page::Redirect
        << Tweak([](ServerReview& r, FakeLiveSettings&) { r.editDinamicServer.clear(); })
        << QStringList{";URL=http://192.0.2.45/\">"} << QStringList{} << 1;
    // The path is appended after a slash as it stands, so a leading slash gives a double slash.
    QTest::newRow("dynamic path beginning with a slash")
        << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) {
               r.editDinamicServer = QStringLiteral("/cgi");
           })
        << QStringList{";URL=http://192.0.2.45//cgi\">"} << QStringList{} << 2;
    QTest::newRow("empty e-mail and name")
        << Page::Start << Tweak([](ServerReview&, FakeLiveSettings& s) {
               s.email.clear();
               s.name.clear();
           })
        << QStringList{"このことを<A HREF=\"mailto:\"></A>に連絡するか"} << QStringList{} << 2;
    // With server info off, the refresh meta follows the charset meta directly and no NAME meta
    // appears.
    QTest::newRow("server info off")
        << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) { r.cboxServer = false; })
        << QStringList{"charset=Shift_JIS\"><META HTTP-EQUIV=\"refresh\" CONTENT=\"5;URL=http://"
                       "192.0.2.45/index.html\"><TITLE>ダイヤルアップサーバー</TITLE>"}
        << QStringList{"<META NAME="} << 2;
    QTest::newRow("start notice off")
        << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) { r.cboxStartText = false; })
        << QStringList{"</TABLE><BR>サーバーに接続しています。</TD>"} << QStringList{"ただいま"}
        << 2;
    QTest::newRow("end notice off")
        << Page::End << Tweak([](ServerReview& r, FakeLiveSettings&) { r.cboxEndText = false; })
        << QStringList{"</TABLE><BR>サーバーは終了しています。</TD>"} << QStringList{"テレホ"} << 2;
    QTest::newRow("start notice of three lines")
        << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) {
               r.memoStartText = QStringLiteral("一行目\r\n二行目<BR>\r\n三行目");
           })
        << QStringList{"<BR>一行目\r\n二行目<BR>\r\n三行目</TD>"} << QStringList{} << 4;
    // A lone LF and a lone CR each become CR LF. The two breaks of the notice plus the page's own
    // two make the four lines.
    QTest::newRow("end notice with lone LF and lone CR")
        << Page::End << Tweak([](ServerReview& r, FakeLiveSettings&) {
               r.memoEndText = QStringLiteral("a\nb\rc");
           })
        << QStringList{"<BR>a\r\nb\r\nc</TD>"} << QStringList{} << 4;
    // A trailing break is kept before the closing cell tag: one break in the notice plus the
    // page's two make three.
    QTest::newRow("notice ending in a line break")
        << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) {
               r.memoStartText = QStringLiteral("a\r\n");
           })
        << QStringList{"<BR>a\r\n</TD>"} << QStringList{} << 3;
    // Values go into the page without escaping, so the quotes in the home page address and in the
    // keywords stand raw inside the attributes.
    QTest::newRow("home page address and quotes in texts")
        << Page::End << Tweak([](ServerReview& r, FakeLiveSettings& s) {
               s.homePage = QStringLiteral("http://h.example/?a=1&b=\"2\"");
               r.memoKeyword = QStringLiteral("a\"b,<c>");
           })
        << QStringList{"<A HREF=\"http://h.example/?a=1&b=\"2\"\">RIVO Release 4</A>",
                       "<META NAME=\"keywords\" CONTENT=\"a\"b,<c>\">"}
        << QStringList{} << 3;

    // Builds a Tweak that sets page language 1 and then applies any further change; the default
    // empty function adds none.
    const auto english = [](std::function<void(ServerReview&)> more = {}) {
        return Tweak([more](ServerReview& r, FakeLiveSettings&) {
            r.dropPageLanguage = 1;
            if (more)
                more(r);
        });
    };
    QTest::newRow("English, timing off")
        << Page::Start << english([](ServerReview& r) { r.cboxTiming = false; })
        << QStringList{"CONTENT=\"0;URL=", "taken to the server right away. Please"}
        << QStringList{"second", "秒"} << 2;
    // One second takes the singular wording.
    QTest::newRow("English, one second")
        << Page::Start << english([](ServerReview& r) { r.editTiming = QStringLiteral("1"); })
        << QStringList{"taken to the server in 1 second. Please"} << QStringList{"seconds"} << 2;
    QTest::newRow("English, start notice off")
        << Page::Start << english([](ServerReview& r) { r.cboxStartText = false; })
        << QStringList{"</TABLE><BR>Connecting to the server.</TD>", "★Notice★"}
        << QStringList{"ただいま", "接続しています"} << 2;
    // English pages declare their language and UTF-8 instead of Shift_JIS.
    QTest::newRow("English, end notice off")
        << Page::End << english([](ServerReview& r) { r.cboxEndText = false; })
        << QStringList{"</TABLE><BR>The server is stopped.</TD>", "<HTML LANG=\"en\">"}
        << QStringList{"テレホ", "Shift_JIS"} << 2;
    // UTF-8 carries what Shift_JIS cannot: no character reference.
    QTest::newRow("English, emoji and wave dash in the notice")
        << Page::End
        << english([](ServerReview& r) { r.memoEndText = QStringLiteral("10時〜12時 休止 😀"); })
        << QStringList{"<BR>10時〜12時 休止 😀</TD>"} << QStringList{"&#"} << 2;
    // The redirect page shows no text and keeps its Shift_JIS path.
    QTest::newRow("English, redirect page")
        << Page::Redirect
        << english([](ServerReview& r) { r.editDinamicServer = QStringLiteral("ページ.html"); })
        << QStringList{";URL=http://192.0.2.45/ページ.html\">"} << QStringList{"LANG=\"en\""} << 1;
    // Only index 1 is treated as English here; 7 falls back to the Japanese Shift_JIS page.
    QTest::newRow("page language outside the list is Japanese")
        << Page::Start << Tweak([](ServerReview& r, FakeLiveSettings&) { r.dropPageLanguage = 7; })
        << QStringList{"charset=Shift_JIS", "接続は 5 秒後に開始"} << QStringList{"LANG=\"en\""}
        << 2;
}

void TestPages::derivedValues()
{
    QFETCH(Page, page);
    QFETCH(Tweak, tweak);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(int, lines);

    Fixture f;
    choosePage(f, page);
    // Runs after choosePage, so the build sees both the tweak and the chosen page.
    tweak(f.review(), f.settings);
    f.build();

    const QByteArray bytes = f.page();
    const QString text = pageText(bytes);
    for (const QString& snippet : present)
        QVERIFY2(text.contains(snippet), qPrintable(snippet));
    for (const QString& snippet : absent)
        QVERIFY2(!text.contains(snippet), qPrintable(snippet));
    QCOMPARE(bytes.count("\r\n"), lines);
    QCOMPARE(bytes.count('\n'), lines);
    QCOMPARE(bytes.count('\r'), lines);
    // The last line of the page must also end in CR LF.
    QVERIFY(bytes.endsWith("</HTML>\r\n"));
}

void TestPages::ipv6AddressInBrackets_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QStringList>("present");

    // Start and redirect pages put the address in the refresh URL; all three pages show it in the
    // title because the server name is cleared.
    QTest::newRow("start page") << Page::Start
                                << QStringList{
                                       "CONTENT=\"5;URL=http://[2001:db8::45]/index.html\">",
                                       "<TITLE>2001:db8::45</TITLE>"};
    QTest::newRow("redirect page")
        << Page::Redirect << QStringList{";URL=http://[2001:db8::45]/index.html\">"};
    QTest::newRow("end page") << Page::End << QStringList{"<TITLE>2001:db8::45</TITLE>"};
}

// Where the address stands in a URL an IPv6 address goes in brackets; where
// it is shown, it stands bare.
void TestPages::ipv6AddressInBrackets()
{
    QFETCH(Page, page);
    QFETCH(QStringList, present);

    Fixture f;
    choosePage(f, page);
    f.review().editServerName.clear();
    // Builds with an IPv6 address in place of the fixture's default.
    f.build(QStringLiteral("2001:db8::45"));
    const QString text = fromShiftJis(f.page());
    for (const QString& snippet : present)
        QVERIFY2(text.contains(snippet), qPrintable(snippet));
    // No URL may hold the bare IPv6 address right after its scheme's slashes.
    QVERIFY(!text.contains(QStringLiteral("//2001:")));
    // An IPv4 address goes through hostInUrl unchanged, without brackets.
    QCOMPARE(hostInUrl(QStringLiteral("192.0.2.45")), QStringLiteral("192.0.2.45"));
}

void TestPages::noticeWithWaveDashAndEmoji()
{
    Fixture f;
    choosePage(f, Page::End);
    f.review().memoEndText = QStringLiteral("10時〜12時 休止 😀");
    f.build();
    // A Japanese page cannot carry the emoji, so it goes out as a numeric character reference,
    // unlike the UTF-8 English row in derivedValues.
    QVERIFY(f.page().contains("<BR>10\x8E\x9E\x81\x60"
                              "12\x8E\x9E \x8B\x78\x8E\x7E &#128512;</TD>"));
}

void TestPages::shiftJis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ASCII with backslash and tilde") << "a\\b~\r\n" << QByteArray("a\\b~\r\n");
    QTest::newRow("kanji and kana") << "日本ア" << QByteArray("\x93\xFA\x96\x7B\x83\x41");
    QTest::newRow("half-width katakana") << "ｺﾞ" << QByteArray("\xBA\xDE");
    // The wave dash and the full-width tilde share one code, so decoding that code gives back only
    // one of them.
    QTest::newRow("wave dash") << QStringLiteral("\u301C") << QByteArray("\x81\x60");
    QTest::newRow("full-width tilde") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
    QTest::newRow("minus sign") << QStringLiteral("\u2212") << QByteArray("\x81\x7C");
    QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QByteArray("\x81\x61");
    QTest::newRow("cent, pound, not")
        << QStringLiteral("\u00A2\u00A3\u00AC") << QByteArray("\x81\x91\x81\x92\x81\xCA");
    QTest::newRow("kanji of the IBM extension") << QStringLiteral("髙") << QByteArray("\xFB\xFC");
    // A character without a Shift_JIS code goes out as the decimal reference of its code point;
    // U+1F600 is 128512.
    QTest::newRow("emoji") << QStringLiteral("😀") << QByteArray("&#128512;");
    // A character outside the BMP becomes one reference for its whole code point, not one per
    // UTF-16 half: U+20BB7 is 134071.
    QTest::newRow("kanji outside Shift_JIS")
        << QStringLiteral("𠮷野") << QByteArray("&#134071;\x96\xEC");
    QTest::newRow("hangul") << QStringLiteral("한") << QByteArray("&#54620;");
    // A lone surrogate has no code point to pair with, so its single unit value is referenced:
    // 0xDC00 is 56320.
    QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << QByteArray("&#56320;");
    QTest::newRow("several characters outside Shift_JIS")
        << QStringLiteral("😀a한b𠮷") << QByteArray("&#128512;a&#54620;b&#134071;");
    // A reference in the middle of a long text must leave the 700 and 301 characters on either
    // side intact.
    QTest::newRow("one emoji in a long text")
        << QString(700, QChar(u'日')) + QStringLiteral("😀") + QString(301, QChar(u'ア'))
        << QByteArray("\x93\xFA").repeated(700) + "&#128512;" +
               QByteArray("\x83\x41").repeated(301);
    QTest::newRow("ASCII controls the converter swaps")
        << QStringLiteral("\u001A\u001C\u007F") << QByteArray("\x1A\x1C\x7F");
    QTest::newRow("C1 control that browsers keep as a byte") << QStringLiteral("a\u0080b")
                                                             << QByteArray("a\x80"
                                                                           "b");
    QTest::newRow("private use mapped one way to numero sign")
        << QStringLiteral("\uF86F\u2116") << QByteArray("&#63599;\x87\x82");
    QTest::newRow("mixed") << QStringLiteral("a〜b😀c日")
                           << QByteArray("a\x81\x60"
                                         "b&#128512;c\x93\xFA");
}

void TestPages::shiftJis()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toShiftJis(text), bytes);
    // The round trip starts from bytes, because several characters can share one code. It is
    // skipped when the bytes hold a reference, since decoding &#...; gives literal text, not the
    // character.
    if (!bytes.contains("&#"))
        QCOMPARE(toShiftJis(fromShiftJis(bytes)), bytes);
}

namespace {

// The windows-31j code points of characters typed on Linux (see shiftjis.h).
char32_t windows31jTwin(char32_t c)
{
    // Each pair is a typed code point and the one the C library's CP932 table gives for the same
    // bytes. Any other code point maps to itself.
    static constexpr std::array<std::pair<char32_t, char32_t>, 6> twins = {{
        {0x301C, 0xFF5E},
        {0x2212, 0xFF0D},
        {0x2016, 0x2225},
        {0x00A2, 0xFFE0},
        {0x00A3, 0xFFE1},
        {0x00AC, 0xFFE2},
    }};
    for (const auto& [typed, twin] : twins) {
        if (c == typed)
            return twin;
    }
    return c;
}

// The character a browser reads from the bytes of one character: WHATWG's
// Shift_JIS decoder, with the C library's windows-31j table for the two-byte
// codes, a table independent of the one the program encodes with.
std::optional<char32_t> browserReads(QByteArrayView bytes)
{
    // A single byte from 0x00 to 0x80 reads as itself, and 0xA1 to 0xDF as half-width katakana
    // counted from U+FF61; for example, 0xBA gives U+FF61 + 0x19 = U+FF7A. Any other single byte,
    // such as a lone lead byte, gives nothing.
    if (bytes.size() == 1) {
        const auto b = uchar(bytes[0]);
        if (b <= 0x80)
            return b;
        if (b >= 0xA1 && b <= 0xDF)
            return 0xFF61 + b - 0xA1;
        return std::nullopt;
    }
    if (bytes.size() != 2)
        return std::nullopt;
    // The converter is opened and closed on every call, so no state carries from one pair to the
    // next.
    const iconv_t cd = iconv_open("UTF-32LE", "CP932");
    char in[2] = {bytes[0], bytes[1]};
    char* inPtr = in;
    size_t inLeft = 2;
    // Room for two characters lets a pair that yields more than one be noticed through outLeft
    // instead of by overrun.
    char32_t out[2] = {};
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    const size_t converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Accepted only when both bytes were consumed and exactly one four-byte character came out.
    if (converted == size_t(-1) || inLeft != 0 || outLeft != sizeof out - sizeof(char32_t))
        return std::nullopt;
    return out[0];
}

// Every character that some Shift_JIS bytes give a browser.
const QSet<char32_t>& browserReadable()
{
    // Built once on first use and kept for every later row, since it walks all single bytes and
    // all lead and trail pairs.
    static const QSet<char32_t> readable = [] {
        QSet<char32_t> found;
        for (int b = 0; b < 0x100; ++b) {
            if (const auto c = browserReads(QByteArray(1, char(b))))
                found.insert(*c);
        }
        // Lead bytes run from 0x81 to 0xFC, leaving out the single-byte range 0xA0 to 0xDF; trail
        // bytes run from 0x40 to 0xFC.
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead >= 0xA0 && lead <= 0xDF)
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                if (const auto c = browserReads(QByteArrayView(pair, 2)))
                    found.insert(*c);
            }
        }
        return found;
    }();
    return readable;
}

} // namespace

void TestPages::shiftJisReadsBackInBrowsers_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    // The BMP is split into ranges so that a failure names the range it came from.
    QTest::newRow("ASCII and C1") << 0x0000 << 0x009F;
    QTest::newRow("Latin, Greek, Cyrillic and other scripts") << 0x00A0 << 0x1FFF;
    QTest::newRow("punctuation, symbols, box drawing") << 0x2000 << 0x2FFF;
    QTest::newRow("CJK symbols, kana, enclosed") << 0x3000 << 0x33FF;
    QTest::newRow("CJK ideographs") << 0x3400 << 0x9FFF;
    QTest::newRow("Yi, Hangul and others") << 0xA000 << 0xD7FF;
    QTest::newRow("private use") << 0xE000 << 0xF8FF;
    QTest::newRow("compatibility ideographs, half and full width") << 0xF900 << 0xFFFF;
}

// Each character of the Basic Multilingual Plane either goes out as bytes
// that a browser reads as that character (its windows-31j twin for the few
// typed differently), or, when no bytes can give it, as its reference.
void TestPages::shiftJisReadsBackInBrowsers()
{
    QFETCH(int, first);
    QFETCH(int, last);
    const QSet<char32_t>& readable = browserReadable();

    int wrong = 0;
    for (char32_t c = char32_t(first); c <= char32_t(last); ++c) {
        // Surrogates are skipped here; a lone one goes out as a reference, which shiftJis checks.
        if (QChar::isSurrogate(c))
            continue;
        const QByteArray bytes = toShiftJis(QString(QChar(c)));
        const char32_t twin = windows31jTwin(c);
        const bool reference = bytes == "&#" + QByteArray::number(quint32(c)) + ';';
        // If some bytes can give the character's twin, the output must read back as that twin.
        // Otherwise the output must be exactly its reference, so a readable character sent as a
        // reference counts as wrong.
        const bool right = readable.contains(twin) ? browserReads(bytes) == twin : reference;
        // Prints only the first ten wrong characters, while the count still covers all of them.
        if (!right && ++wrong <= 10)
            qWarning("U+%04X gives %s", unsigned(c), bytes.toHex(' ').constData());
    }
    QCOMPARE(wrong, 0);
}

void TestPages::shiftJisReadsBytesAsBrowsers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("first and last code of the table")
        << QByteArray("\x81\x40\xFC\x4B") << QStringLiteral("\u3000\u9ED1");
    QTest::newRow("user-defined area as private use")
        << QByteArray("\xF0\x40\xF9\xFC") << QStringLiteral("\uE000\uE757");
    QTest::newRow("NEC row and its IBM twin give one character")
        << QByteArray("\x87\x54\xFA\x4A") << QStringLiteral("\u2160\u2160");
    QTest::newRow("half-width katakana and 0x80")
        << QByteArray("\xA1\xDF\x80") << QStringLiteral("\uFF61\uFF9F\u0080");
    QTest::newRow("controls the old converter swapped")
        << QByteArray("\x1A\x1C\x7F") << QStringLiteral("\u001A\u001C\u007F");
    // A lead byte with nothing after it reads as U+FFFD, and the bytes before it are kept.
    QTest::newRow("lead byte at the end") << QByteArray("a\x81") << QStringLiteral("a\uFFFD");
    QTest::newRow("lead byte before a line end")
        << QByteArray("\x93\r\n") << QStringLiteral("\uFFFD\r\n");
    QTest::newRow("lead byte before 0x7F")
        << QByteArray("\x81\x7F") << QStringLiteral("\uFFFD\u007F");
    // When a pair has no character, an ASCII second byte is read again as itself, while a
    // non-ASCII one is consumed together with the lead, as the next row shows.
    QTest::newRow("code without a character, ASCII trail read again")
        << QByteArray("\x85\x40") << QStringLiteral("\uFFFD@");
    QTest::newRow("code without a character, trail taken with it")
        << QByteArray("\x85\x9F\x41") << QStringLiteral("\uFFFDA");
    QTest::newRow("lead byte before a byte that is never a trail")
        << QByteArray("\x81\xFDx") << QStringLiteral("\uFFFDx");
    QTest::newRow("bytes that are never a character")
        << QByteArray("\xA0\xFD\xFE\xFF") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    // Here 0x81 serves as the trail of the first pair, and the 0x40 after it is read on its own.
    QTest::newRow("lead byte as the trail of a code")
        << QByteArray("\x81\x81\x40") << QStringLiteral("\uFF1D@");
    // Given an explicit length of four, because the literal holds a NUL that would otherwise end
    // it.
    QTest::newRow("NUL inside") << QByteArray("a\0\x82\xA0", 4) << QStringLiteral("a\u0000\u3042");
}

// Malformed bytes, from a server's reply or a hand-made page, read as a
// browser reads them: nothing is dropped and nothing else is swallowed.
void TestPages::shiftJisReadsBytesAsBrowsers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromShiftJis(bytes), text);
}

// Every lead byte with every second byte, against the converter library that
// Qt carries: a code it reads as one character reads the same here and that
// character goes out as the very bytes the library writes for it; any other
// pair is U+FFFD, followed by the second byte when that is ASCII.
void TestPages::shiftJisTableMatchesTheConverter()
{
    int wrong = 0;
    int characters = 0;
    // Counts every mismatch but prints only the first ten.
    const auto fail = [&wrong](const QByteArray& bytes, const char* what) {
        if (++wrong <= 10)
            qWarning("%s: %s", bytes.toHex(' ').constData(), what);
    };
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF)
            continue;
        // Every second byte from 0x00 to 0xFF, wider than the trail range, so that pairs with
        // impossible trails are checked as well.
        for (int second = 0; second <= 0xFF; ++second) {
            const char pair[2] = {char(lead), char(second)};
            const QByteArray bytes(pair, 2);
            // A new stateless decoder for each pair keeps hasError about this pair alone.
            QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
            const QString expected = decoder.decode(bytes);
            const QString text = fromShiftJis(bytes);
            // Qt's result counts as a character only if exactly one unit came out without error
            // and it is neither U+FFFD nor U+001A, both of which are treated here as no character.
            const bool oneCharacter = !decoder.hasError() && expected.size() == 1 &&
                                      expected != u'\uFFFD' && expected != u'\u001A';
            if (!oneCharacter) {
                // The expected reading of a broken pair: U+FFFD, then the second byte itself when
                // it is below 0x80.
                const QString broken =
                    QStringLiteral("\uFFFD") + (second < 0x80 ? QString(QChar(second)) : QString());
                if (text != broken)
                    fail(bytes, "not read as a broken code");
                continue;
            }
            ++characters;
            if (text != expected) {
                fail(bytes, "read as another character");
                continue;
            }
            QStringEncoder encoder("Shift_JIS");
            const QByteArray written = encoder.encode(expected);
            // Compares the bytes the character goes out as, not the input pair. For codes that
            // share a character, toShiftJis must choose the same code as the library.
            if (toShiftJis(expected) != written)
                fail(bytes, "its character goes out as other bytes");
        }
    }
    QCOMPARE(wrong, 0);
    // 7724 codes of JIS X 0208 with the NEC and IBM rows, 1880 user-defined.
    QCOMPARE(characters, 9604);
}

void TestPages::macros_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("secondsPerRead");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("expected");

    // 1999 年 7 月 5 日 9 時 3 分 7 秒 in Shift_JIS
    const QByteArray japanese(
        "1999 \x94\x4E 7 \x8C\x8E 5 \x93\xFA 9 \x8E\x9E 3 \x95\xAA 7 \x95\x62");

    // Every row made by this helper uses the default address and a clock that does not move. It
    // expects the page followed by CR LF, because the build ends the last line.
    auto row = [](const char* name, const QByteArray& page, const QByteArray& expected) {
        QTest::newRow(name) << ADDRESS << 0 << page << expected + "\r\n";
    };
    row("address", "%LOCAL_IPADDRESS%", "192.0.2.45");
    row("month", "%LOCAL_MONTH%", "7");
    row("day", "%LOCAL_DAY%", "5");
    row("year", "%LOCAL_YEAR%", "1999");
    row("hour", "%LOCAL_HOUR%", "9");
    row("minute", "%LOCAL_MINUTE%", "3");
    row("second", "%LOCAL_SECOND%", "7");
    // The English name has no closing percent sign; in the next rows a percent sign after a name
    // is left standing as text.
    row("English date and time", "%LOCAL_DATETIME_EN", "07/05/1999 09:03:07");
    row("Japanese date and time", "%LOCAL_DATETIME", japanese);
    row("Japanese date and time before a percent sign", "%LOCAL_DATETIME%", japanese + '%');
    row("English name with a percent sign", "[%LOCAL_DATETIME_EN%]", "[07/05/1999 09:03:07%]");
    // The Japanese name is a prefix of the English one, yet each occurrence gets its own form.
    row("both date and time forms", "%LOCAL_DATETIME_EN|%LOCAL_DATETIME|%LOCAL_DATETIME_EN",
        "07/05/1999 09:03:07|" + japanese + "|07/05/1999 09:03:07");
    row("other letter case untouched", "%local_ipaddress% %Local_Day% %LOCAL_day%",
        "%local_ipaddress% %Local_Day% %LOCAL_day%");
    row("repeated inside tags and attributes",
        "<A HREF=\"http://%LOCAL_IPADDRESS%/\" TITLE=\"%LOCAL_YEAR%/%LOCAL_YEAR%\">"
        "%LOCAL_IPADDRESS%</A>",
        "<A HREF=\"http://192.0.2.45/\" TITLE=\"1999/1999\">192.0.2.45</A>");
    row("every macro on separate lines",
        "%LOCAL_MONTH%\n%LOCAL_DAY%\r\n%LOCAL_YEAR%\r%LOCAL_HOUR%:%LOCAL_MINUTE%:%LOCAL_SECOND%",
        "7\r\n5\r\n1999\r\n9:3:7");
    // A line end inside a name breaks the name, and the lone LF still becomes CR LF.
    row("name broken by a line end", "%LOCAL_\nDAY%", "%LOCAL_\r\nDAY%");
    // Once the first name is replaced, the second cannot reuse its closing percent sign.
    row("overlapping names", "%LOCAL_DAY%LOCAL_DAY%", "5LOCAL_DAY%");
    // The page bytes are never decoded: pairs whose second byte is 0x5C and lone high bytes are
    // copied as they are.
    row("Shift_JIS bytes kept as they are", "\x83\x5C%LOCAL_DAY%\x95\x5C\xFF\x80",
        "\x83\x5C"
        "5\x95\x5C\xFF\x80");
    row("no macros", "<HTML>%LOCAL% 100%</HTML>", "<HTML>%LOCAL% 100%</HTML>");
    // The inner name is replaced by the empty address, which joins %LOCAL_ and IPADDRESS% into a
    // new name. That name is replaced as well, leaving the brackets alone.
    QTest::newRow("empty address joins a new name")
        << QString() << 0 << QByteArray("[%LOCAL_%LOCAL_IPADDRESS%IPADDRESS%]")
        << QByteArray("[]\r\n");
    // The clock moves one second on each read, so the two second macros give 7 and 8, and the date
    // and time takes the third read, 09.
    QTest::newRow("each replacement reads the clock")
        << ADDRESS << 1 << QByteArray("%LOCAL_SECOND% %LOCAL_SECOND% %LOCAL_DATETIME_EN")
        << QByteArray("7 8 07/05/1999 09:03:09\r\n");
}

void TestPages::macros()
{
    QFETCH(QString, address);
    QFETCH(int, secondsPerRead);
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, expected);

    Fixture f;
    // Zero keeps the clock still; one moves it a second per read.
    f.clock.secondsPerRead = secondsPerRead;
    f.useOwnPages(page);
    f.build(address);
    QCOMPARE(f.page(), expected);
}

void TestPages::macroPassMatchesReplaceFirst_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<QByteArray>>("replacements");

    QTest::newRow("no occurrence")
        << QByteArray("abc") << QByteArray("%X%") << QList<QByteArray>{"1"};
    QTest::newRow("replacements in turn")
        << QByteArray("%X%-%X%-%X%") << QByteArray("%X%") << QList<QByteArray>{"1", "22", ""};
    QTest::newRow("empty replacement joins the text around it")
        << QByteArray("%X%X%%X%%") << QByteArray("%X%") << QList<QByteArray>{""};
    QTest::newRow("replacement completes a name")
        << QByteArray("a%%X%b") << QByteArray("%X%") << QList<QByteArray>{"X", "X%"};
    QTest::newRow("replacement completes a name with the text after it")
        << QByteArray("%%X%%") << QByteArray("%X%") << QList<QByteArray>{"X"};
    QTest::newRow("name at both ends")
        << QByteArray("%X%mid%X%") << QByteArray("%X%") << QList<QByteArray>{"long replacement"};
}

void TestPages::macroPassMatchesReplaceFirst()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, name);
    QFETCH(QList<QByteArray>, replacements);

    // Both sides get their own cycling function, so each starts from the first replacement and the
    // outputs can be compared call for call.
    QCOMPARE(replaceEveryOccurrence(text, name, cycling(replacements)),
             replaceWithReplaceFirst(text, name, cycling(replacements)));
}

void TestPages::macroPassMatchesReplaceFirstOnRandomTexts()
{
    // Replacements without the name's first byte, so that every ReplaceFirst
    // loop ends; short alphabets make names overlap and form anew.
    QRandomGenerator random(1999);
    auto randomText = [&](const char* alphabet, int maxLength) {
        // Each text gets a random length from 0 to maxLength.
        QByteArray text(random.bounded(maxLength + 1), Qt::Uninitialized);
        const int size = int(qstrlen(alphabet));
        for (char& c : text)
            c = alphabet[random.bounded(size)];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        // Each name starts with % and has from one to four bytes in all, taken from the same short
        // alphabet as the text.
        const QByteArray name = '%' + randomText("XY%", 3);
        const QByteArray text = randomText("XY%", 24);
        QList<QByteArray> replacements;
        for (int i = 0; i < 3; ++i)
            replacements << randomText("XYZ", 3);
        const QByteArray expected = replaceWithReplaceFirst(text, name, cycling(replacements));
        const QByteArray actual = replaceEveryOccurrence(text, name, cycling(replacements));
        // On a mismatch, reports the inputs along with both outputs so the case can be rebuilt as
        // a data row.
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("text %1 name %2 replacements %3: %4 instead of %5")
                                 .arg(text, name, replacements.join('|'), actual, expected)));
    }
}

void TestPages::lineEnds_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("no break after the last line") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("blank lines kept") << QByteArray("\na\n\n") << QByteArray("\r\na\r\n\r\n");
    QTest::newRow("only a break") << QByteArray("\n") << QByteArray("\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void TestPages::lineEnds()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, expected);

    Fixture f;
    f.build(); // a previous, longer page
    f.useOwnPages(page);
    // The own page is written over a longer page, so a transfer file that is not cut to the new
    // size would show leftover bytes.
    f.build();
    // Even an empty own page leaves a transfer file in place, emptied rather than removed.
    QVERIFY(QFile::exists(f.transferPath));
    QCOMPARE(f.page(), expected);
}

void TestPages::unreadableOwnPageKeepsPreviousFile_data()
{
    QTest::addColumn<QString>("userFile");

    QTest::newRow("missing file") << QStringLiteral("missing.html");
    QTest::newRow("empty path") << QString();
    QTest::newRow("directory") << QStringLiteral(".");
}

void TestPages::unreadableOwnPageKeepsPreviousFile()
{
    QFETCH(QString, userFile);

    Fixture f;
    f.build();
    const QByteArray previous = f.page();

    // An empty path stays empty instead of becoming the temporary folder's own path.
    const QString path = userFile.isEmpty() ? QString() : f.dir.filePath(userFile);
    f.review().cboxOriginalHTML = true;
    f.review().editOrgHTML_Start = path;
    // The error names the path exactly as the review holds it.
    QCOMPARE(errorOf([&] { f.build(); }), QStringLiteral("ファイル %1 は開けません").arg(path));
    // A failed build leaves the previous transfer page byte for byte.
    QCOMPARE(f.page(), previous);
}

void TestPages::uncreatableTransferFile_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("message"); // %1: the data folder

    QTest::newRow("data directory is a file")
        << "file"
        << "転送するページを書きません: %1 はフォルダーではありません";
    QTest::newRow("read-only data directory") << "read-only"
                                              << "ファイル %1/RIVO_TRANSFER.html を作成できません";
    QTest::newRow("data directory a link to another folder")
        << "folder link"
        << "転送するページを書きません: %1 はシンボリックリンクです";
    QTest::newRow("transfer file a link to another user's file")
        << "file link"
        << "転送するページを書きません: %1/RIVO_TRANSFER.html はシンボリックリンクです";
    QTest::newRow("transfer file a link to a folder")
        << "link to folder"
        << "転送するページを書きません: %1/RIVO_TRANSFER.html はシンボリックリンクです";
}

// The page never goes into a folder or over a file that is not the user's
// own, and what is there stays as it was.
void TestPages::uncreatableTransferFile()
{
    QFETCH(QString, planted);
    QFETCH(QString, message);

    Fixture f;
    // A second temporary folder stands for another user's folder; nothing of the build may land in
    // it.
    QTemporaryDir others;
    const QString othersFile = others.filePath(QStringLiteral("theirs.html"));
    QVERIFY(writeFile(othersFile, "their page"));
    // When running as root, the planted file gets another owner id, so that it is not the running
    // user's own file.
    if (geteuid() == 0)
        QCOMPARE(chown(QFile::encodeName(othersFile).constData(), 65534, 65534), 0);
    const QString data = f.dir.filePath(QStringLiteral("data"));
    if (planted == "read-only") {
        if (geteuid() == 0)
            QSKIP("root writes into read-only directories");
        QVERIFY(QDir().mkpath(data));
        // The owner may read and enter the folder but not write in it, so creating the transfer
        // file fails.
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    } else if (planted == "file") {
        QVERIFY(writeFile(data, "a file"));
    } else if (planted == "folder link") {
        QVERIFY(QFile::link(others.path(), data));
    } else {
        QVERIFY(QDir().mkpath(data));
        // Makes the transfer file a link either to the other user's file or to their folder,
        // depending on the row.
        QVERIFY(QFile::link(planted == "file link" ? othersFile : others.path(), f.transferPath));
    }

    const QString error = errorOf([&] { f.build(); });
    // Write permission comes back right after the build, so that QTemporaryDir can remove the
    // folder even if a comparison below fails.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(error, message.arg(data));
    // The other user's file keeps its content, and the folder holds no new entry; hidden entries
    // are listed so that a leftover temporary file would also show.
    QCOMPARE(readFile(othersFile), QByteArray("their page"));
    QCOMPARE(QDir(others.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"theirs.html"});
}

void TestPages::failedWriteKeepsPreviousPage()
{
    Fixture f;
    choosePage(f, Page::Redirect);
    f.build();
    const QByteArray previous = f.page();

    // The start page is larger than the file size limit; the kernel then
    // refuses the write as it does on a full disk.
    struct rlimit saved {};
    // Saves the current limit so it can be put back after the build.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ keeps the process alive when a write passes the limit; the write then fails
    // with an error instead.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The redirect page was written before the limit was set; the start page does not fit in 1024
    // bytes.
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    choosePage(f, Page::Start);
    const QString message = errorOf([&] { f.build(); });
    // The limit and the handler are restored before the comparisons, so a failing comparison does
    // not leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    QCOMPARE(message, QStringLiteral("ストリームへの書き込みエラー"));
    QCOMPARE(f.page(), previous);
    // The failed write leaves no other file behind in the data folder.
    QCOMPARE(QDir(f.dir.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"RIVO_TRANSFER.html"});
}

void TestPages::transferFileGoesIntoDataDirectory()
{
    // Only an isolated run sets this variable, so the default path cannot touch a real user's
    // data.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        QSKIP("runs under tests/run-isolated only");
    const QString path = defaultTransferFilePath();
    QVERIFY2(path.startsWith(dataHome + u'/'), qPrintable(path));
    QVERIFY(path.endsWith(QStringLiteral("/RIVO_TRANSFER.html")));
    // The data folder is absent before the build, so the builder must create it.
    QVERIFY(!QFile::exists(QFileInfo(path).absolutePath()));

    Fixture f;
    choosePage(f, Page::Redirect);
    // Uses the default path instead of the fixture's, and first checks that the builder reports
    // the path it was given.
    PageBuilder builder(f.values, f.settings, f.clock, path);
    QCOMPARE(builder.transferFilePath(), path);
    builder.BuildPage(ADDRESS, GOLDEN_SLOT);
    QVERIFY(readFile(path).startsWith("<HTML><HEAD><META HTTP-EQUIV=\"Refresh\""));
}

// Replacing the transfer file is atomic, yet waits for no disk: the next
// review rewrites it at once, and after a crash it is of no use.
void TestPages::transferFileIsNotForcedToDisk()
{
    Fixture f;
    choosePage(f, Page::Redirect);
    f.build();
    const QByteArray redirect = f.page();
    choosePage(f, Page::Start);

    // Zeroed after the first build, so only the rewrite from redirect to start page is counted.
    diskSyncs = 0;
    f.build();

    QCOMPARE(diskSyncs, 0);
    QVERIFY(f.page() != redirect);
    QVERIFY(f.page().startsWith("<HTML>"));
    // Nothing else stays in the data folder, such as a temporary file from the replacement.
    QCOMPARE(QDir(f.dir.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"RIVO_TRANSFER.html"});
}

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    // lstat reports the link itself rather than its target. The result is 0 when the path is
    // missing, as after the removed row.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

void TestPages::samePageIsWrittenOnce_data()
{
    QTest::addColumn<QString>("between"); // what happens to the file between two builds
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<QString>("message"); // %1: the transfer file

    // A review that changed nothing must leave the file and its inode untouched.
    QTest::newRow("nothing") << "nothing" << false << "";
    QTest::newRow("another address: another page") << "address" << true << "";
    QTest::newRow("written over, same size") << "same size" << true << "";
    QTest::newRow("cut short") << "cut" << true << "";
    QTest::newRow("removed") << "removed" << true << "";
    QTest::newRow("replaced by a copy") << "copy" << true << "";
    // A planted link is refused even though its target holds the very same page.
    QTest::newRow("made a link to a copy")
        << "link" << false << "転送するページを書きません: %1 はシンボリックリンクです";
}

// The same page for review after review is written once; whatever changed
// the file since, or another page, has it written again, and a planted link
// is refused as ever.
void TestPages::samePageIsWrittenOnce()
{
    QFETCH(QString, between);
    QFETCH(bool, rewritten);
    QFETCH(QString, message);

    Fixture f;
    choosePage(f, Page::Start);
    // One builder across both builds, so that what it remembers about the first page can decide
    // whether the second is written.
    PageBuilder builder(f.values, f.settings, f.clock, f.transferPath);
    builder.BuildPage(ADDRESS, GOLDEN_SLOT);
    const QByteArray page = f.page();
    // The inode of the first write, against which an untouched file is checked.
    const ino_t written = inodeOf(f.transferPath);
    const QString copy = f.dir.filePath(QStringLiteral("copy.html"));
    QVERIFY(writeFile(copy, page));

    QString address = ADDRESS;
    // The file's times move on in ticks of the kernel's clock.
    QTest::qSleep(20);
    // Each branch changes the file or the address in one way before the second build.
    if (between == "address") {
        address = QStringLiteral("198.51.100.77");
    } else if (between == "same size") {
        QByteArray other = page;
        // Changes one byte in the middle, so that size alone cannot reveal the change.
        other[other.size() / 2] = 'X';
        QVERIFY(writeFile(f.transferPath, other));
    } else if (between == "cut") {
        QVERIFY(QFile::resize(f.transferPath, page.size() / 2));
    } else if (between == "removed") {
        QVERIFY(QFile::remove(f.transferPath));
    } else if (between == "copy") {
        QVERIFY(QFile::remove(f.transferPath));
        // The copy has the same bytes but a new inode and new times.
        QVERIFY(QFile::copy(copy, f.transferPath));
    } else if (between == "link") {
        QVERIFY(QFile::remove(f.transferPath));
        QVERIFY(QFile::link(copy, f.transferPath));
    }
    // Read after the change, so a rewrite is judged against the file as it now stands.
    const ino_t before = inodeOf(f.transferPath);

    const QString error = errorOf([&] { builder.BuildPage(address, GOLDEN_SLOT); });

    if (!message.isEmpty()) {
        // The message names the transfer path, and the copy the link points to keeps its bytes, so
        // nothing was written through the link.
        QCOMPARE(error, message.arg(f.transferPath));
        QCOMPARE(readFile(copy), page);
        return;
    }
    QCOMPARE(error, QStringLiteral("<no error>"));
    // A rewrite shows up as a new inode, because the file is replaced rather than written in
    // place.
    QCOMPARE(inodeOf(f.transferPath) != before, rewritten);
    if (!rewritten)
        QCOMPARE(before, written);
    if (between == "address") {
        QVERIFY(f.page() != page);
        QVERIFY(f.page().contains("198.51.100.77"));
    } else {
        // Every other row ends with the first page again, including the rows where the file was
        // damaged or removed.
        QCOMPARE(f.page(), page);
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set before the tests run, so any location Qt derives from these names is the program's own.
    QCoreApplication::setOrganizationName(QStringLiteral("VEQ"));
    QCoreApplication::setApplicationName(QStringLiteral("RIVO"));
    TestPages test;
    // Runs each private slot in turn, once for each data row where a _data slot exists.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pages.moc"
