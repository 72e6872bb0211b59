/*
 * Builds the built-in HTML pages, the redirect page and the start and end pages, from constant
 * tables of pieces. Each page is a list of sections. composePage walks them in order, skips the
 * pieces whose Only tag does not fit the page or the values, and appends either the piece's text
 * in the chosen language or the PageValues field its slot names. The start and end pages share the
 * head-and-banner table and the footer, and differ there only through START and END pieces. SERVER
 * pieces appear only when the values ask for server information.
 */
#include "builtinpages.h"

#include <QStringView>

#include <span>

namespace {

// What a piece of a page is: fixed text, or one of the values of the build.
enum class Slot {
    // Text marks a piece that carries its own words. Every other slot names one PageValues field,
    // and valueOf maps each one.
    Text,
    RefreshDelay,
    RedirectAddress,
    Title,
    Description,
    Keywords,
    Notice,
    DelayPhrase,
    AdminEmail,
    AdminName,
    HomePageUrl,
    VersionText,
};

// Which builds a piece belongs to, for the pieces that the start and the end
// page share.
enum class Only { Always, StartPage, EndPage, ServerInfo };

// A text piece reads `japanese` on the Japanese page and `english` on the
// English one; most pieces are markup that both pages share.
struct Piece {
    // The slot decides whether the two texts are used at all: for a value piece they are empty and
    // never read.
    Slot slot;
    QStringView japanese;
    QStringView english;
    // Checked by belongsTo for each piece, before the slot or text is looked at.
    Only only;
};

// The same text for both languages: markup, scripts and anything else that reads the same in each.
constexpr Piece text(QStringView t, Only only = Only::Always)
{
    return {Slot::Text, t, t, only};
}

constexpr Piece words(QStringView japanese, QStringView english, Only only = Only::Always)
{
    // Text that differs by language. The English side carries its own spaces where the sentence
    // goes on around a value, since Japanese needs none.
    return {Slot::Text, japanese, english, only};
}

constexpr Piece value(Slot slot, Only only = Only::Always)
{
    // A value piece holds no text of its own: composePage takes its content from the PageValues it
    // is given, so the tables stay constant.
    return {slot, {}, {}, only};
}

// Short names keep the table rows readable; they are only aliases of the Only values.
constexpr Only START = Only::StartPage;
constexpr Only END = Only::EndPage;
constexpr Only SERVER = Only::ServerInfo;

// Raw literals keep the pieces as they read, inner quotes and backslashes
// included.
constexpr Piece REDIRECT_PAGE[] = {
    text(u"<HTML>"),           text(u"<HEAD>"),  text(uR"P(<META HTTP-EQUIV="Refresh" CONTENT=")P"),
    value(Slot::RefreshDelay), text(u";URL="),   value(Slot::RedirectAddress),
    text(uR"P(">)P"),          text(u"</HEAD>"), text(u"</HTML>"),
};

// The shared opening of the start and end pages, up to the notice. Only the start page refreshes
// to the redirect address after the refresh delay, while the end page reloads itself every 60
// seconds. The description and keywords meta tags appear only with server information. The table
// ends with the notice cell still open, and the page's REST table closes it.
constexpr Piece HEAD_AND_BANNER[] = {
    words(u"<HTML>", uR"P(<HTML LANG="en">)P"),
    text(u"<HEAD>"),
    words(uR"P(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=Shift_JIS">)P",
          uR"P(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">)P"),
    text(uR"P(<META HTTP-EQUIV="refresh" CONTENT=")P", START),
    value(Slot::RefreshDelay, START),
    text(u";URL=", START),
    value(Slot::RedirectAddress, START),
    text(uR"P(">)P", START),
    text(uR"P(<META HTTP-EQUIV="refresh" CONTENT="60">)P", END),
    text(uR"P(<META NAME="description" CONTENT=")P", SERVER),
    value(Slot::Description, SERVER),
    text(uR"P(">)P", SERVER),
    text(uR"P(<META NAME="keywords" CONTENT=")P", SERVER),
    value(Slot::Keywords, SERVER),
    text(uR"P(">)P", SERVER),
    text(u"<TITLE>"),
    value(Slot::Title),
    text(u"</TITLE>"),
    text(uR"P(<STYLE TYPE="TEXT/CSS">)P"),
    text(u"<!--"),
    text(u"A:LINK{TEXT-DECORATION:NONE;COLOR:#FFAA00}", START),
    text(u"A:LINK{TEXT-DECORATION:NONE;COLOR:#00AAFF}", END),
    text(u"A:VISITED{TEXT-DECORATION:NONE;COLOR:#FF4444}", START),
    text(u"A:VISITED{TEXT-DECORATION:NONE;COLOR:#4444FF}", END),
    text(u"A:ACTIVE{TEXT-DECORATION:UNDERLINE;COLOR:#FF4444}", START),
    text(u"A:ACTIVE{TEXT-DECORATION:UNDERLINE;COLOR:#4444FF}", END),
    text(u"A:HOVER{TEXT-DECORATION:UNDERLINE;COLOR:#FF9999}", START),
    text(u"A:HOVER{TEXT-DECORATION:UNDERLINE;COLOR:#9999FF}", END),
    words(u"BODY{FONT-FAMILY:ＨＧｺﾞｼｯｸE-PRO;FONT-SIZE:9PT}",
          u"BODY{FONT-FAMILY:Arial,Helvetica,sans-serif;FONT-SIZE:9PT}"),
    text(u"TD{FONT-SIZE:11PT;LINE-HEIGHT:22PT}"),
    text(u"HR{COLOR:#000000}"),
    text(u"//-->"),
    text(u"</STYLE>"),
    text(u"</HEAD>"),
    text(
        uR"P(<BODY BGCOLOR="#FFEEDD" TEXT="#440000" LINK="#FFAA00" VLINK="#FF4444" ALINK="#FF4444">)P",
        START),
    text(
        uR"P(<BODY BGCOLOR="#DDEEFF" TEXT="#000044" LINK="#00AAFF" VLINK="#4444FF" ALINK="#4444FF">)P",
        END),
    text(
        uR"P(<TABLE CELLPADDING=5 WIDTH="100%"><TR><TD BGCOLOR="#000000"><B><FONT COLOR="#ffffff" SIZE=5 TYPE="TEXT/CSS" STYLE="FONT-SIZE:22PT">)P"),
    text(uR"P(<MARQUEE BEHAVIOR="SLIDE" LOOP=1 SCROLLAMOUNT=16 SCROLLDELAY=50>)P"),
    value(Slot::Title),
    text(u"</MARQUEE>"),
    text(u"</FONT></B></TD></TR></TABLE><HR>"),
    text(uR"P(<SCRIPT LANGUAGE="JavaScript">)P"),
    text(u"<!--\n"),
    text(uR"P(function fFormat(i){if(i<10)return ("0"+i); else return i;})P"),
    text(u"lastDate = document.lastModified;"),
    text(u"nowDate = new Date();"),
    text(uR"P(document.write( "<DIV ALIGN=\"RIGHT\">" );)P"),
    words(
        uR"P(document.write( "<FONT TYPE=\"TEXT/CSS\" STYLE=\"FONT-FAMILY:ＨＧｺﾞｼｯｸE-PRO; FONT-SIZE:9PT\">" );)P",
        uR"P(document.write( "<FONT TYPE=\"TEXT/CSS\" STYLE=\"FONT-FAMILY:Arial,Helvetica,sans-serif; FONT-SIZE:9PT\">" );)P"),
    text(uR"P(document.write( "Last Modified: " + lastDate + "<BR>" );)P"),
    text(
        uR"P(document.write( "Current Date: " + fFormat( nowDate.getMonth() + 1 ) + "/" + fFormat( nowDate.getDate() ) + "/" + fFormat( nowDate.getYear() ) + " " + fFormat( nowDate.getHours() ) + ":" + fFormat( nowDate.getMinutes() ) + ":" + fFormat( nowDate.getSeconds() ) );)P"),
    text(uR"P(document.write( "</DIV>" );)P"),
    text(uR"P(document.write( "</FONT>" );)P", START),
    text(uR"P(document.write( "</FONT>" ); )P", END),
    text(u"//-->"),
    text(u"</SCRIPT>"),
    text(u"<BR>"),
    text(u"<TABLE CELLPADDING=4><TR>"),
    text(uR"P(<TD BGCOLOR="#CCBBAA" ROWSPAN=4 VALIGN="TOP" WIDTH="20%">)P", START),
    text(uR"P(<TD BGCOLOR="#AABBCC" ROWSPAN=6 VALIGN="TOP" WIDTH="20%">)P", END),
    text(
        uR"P(<TABLE WIDTH="100%"><TR><TD ALIGN="CENTER" BGCOLOR="#998877"><B><FONT COLOR="#FFFFFF" SIZE=+1>)P",
        START),
    text(
        uR"P(<TABLE WIDTH="100%"><TR><TD ALIGN="CENTER" BGCOLOR="#778899"><B><FONT COLOR="#FFFFFF" SIZE=+1>)P",
        END),
    words(u"★お知らせ★", u"★Notice★"),
    text(u"</FONT></B></TD></TR></TABLE><BR>"),
    value(Slot::Notice),
};

// Markup around the heading of a box on the start and end pages.
constexpr QStringView HEADING_START = uR"P(<B><FONT COLOR="#FFFFFF" SIZE=+1>)P";
// Closes what HEADING_START opens, so the two must be changed together.
constexpr QStringView HEADING_END = u"</FONT></B>";

// Continues beside the open notice cell, whose ROWSPAN of 4 on the start page matches the four
// rows added here: two headings, each followed by its text. DelayPhrase completes the first
// sentence: "You will be taken to the server" followed by the phrase and ". Please wait a moment."
// The last paragraph links the administrator's name to a mailto address.
constexpr Piece START_PAGE_REST[] = {
    text(uR"P(</TD><TD BGCOLOR="#AA6666">)P"),
    text(HEADING_START),
    words(u"この画面について", u"About this page"),
    text(HEADING_END),
    text(u"</TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD VALIGN="TOP">)P"),
    words(u"この画面は、ダイヤルアップサーバーに接続している間に表示されるページです。接続は",
          u"This page is shown while the connection to the dial-up server is being made. You "
          u"will be taken to the server"),
    value(Slot::DelayPhrase),
    words(u"に開始されます。しばらくお待ちください。", u". Please wait a moment."),
    text(u"<BR><BR>"),
    text(u"</TD><TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD BGCOLOR="#AA6666">)P"),
    text(HEADING_START),
    words(u"サーバーに接続できない場合", u"If you cannot reach the server"),
    text(HEADING_END),
    text(u"</TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD VALIGN="TOP">)P"),
    words(
        uR"P(このまましばらく待ってもサーバーに接続できない場合は、<A HREF="JavaScript:location.reload();">ここ</A>を押してみてください。それでも解決しない場合は、次の可能性があります。)P",
        uR"P(If you still cannot reach the server after waiting a while, <A HREF="JavaScript:location.reload();">click here</A>. If that does not help, one of the following may be the case.)P"),
    text(uR"P(<UL TYPE="DISC">)P"),
    words(u"<LI>サーバー管理者がサーバーへの転送の終了を指示し忘れた。</LI>",
          u"<LI>The server's administrator forgot to announce that the server has stopped.</LI>"),
    words(u"<LI>サーバーマシンで HTTPd が起動していない。</LI>",
          u"<LI>No HTTP server is running on the server machine.</LI>"),
    words(u"<LI>サーバーマシンが起動していないか、ネットワークに接続されていない。</LI>",
          u"<LI>The server machine is not running or not connected to the network.</LI>"),
    words(u"<LI>その他何らかの理由でサーバー管理者が転送を拒否している。</LI>",
          u"<LI>The server's administrator is keeping visitors away for some other reason.</LI>"),
    text(u"</UL>"),
    words(u"いずれの場合でも、システム管理者が転送を許可しない限りサーバーの利用はできません。多"
          u"くの場合は一時的なものですが、このまま次回にサーバーマシンがネットワークに接続するま"
          u"で、このページは更新されません。",
          u"In any of these cases the server cannot be used until its administrator lets "
          u"visitors in again. Mostly this is temporary, but this page will not change until the "
          u"server machine connects to the network the next time. "),
    words(u"このことを", u"Please tell "),
    text(uR"P(<A HREF="mailto:)P"),
    value(Slot::AdminEmail),
    text(uR"P(">)P"),
    value(Slot::AdminName),
    text(u"</A>"),
    words(u"に連絡するか、サーバーが使用可能になるまでお待ちください。",
          u" about it, or wait until the server is available."),
};

// The end page's six rows, three headings each followed by its text, match its notice cell's
// ROWSPAN of 6. No piece here has a value slot, so this part depends only on the language.
constexpr Piece END_PAGE_REST[] = {
    text(uR"P(</TD><TD BGCOLOR="#6666AA">)P"),
    text(HEADING_START),
    words(u"この画面について", u"About this page"),
    text(HEADING_END),
    text(u"</TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD VALIGN="TOP">)P"),
    words(u"この画面は、ダイヤルアップサーバーが終了しているときに表示されるページです。",
          u"This page is shown while the dial-up server is stopped."),
    text(u"<BR><BR>"),
    text(u"</TD><TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD BGCOLOR="#6666AA">)P"),
    text(HEADING_START),
    words(u"この画面が表示される理由", u"Why you see this page"),
    text(HEADING_END),
    text(u"</TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD VALIGN="TOP">)P"),
    words(u"ダイヤルアップサーバーに接続できるはずの時間帯であっても、この画面が表示されている場"
          u"合、左の「お知らせ」に、理由が記されていることがあります。特に情報がない場合、次の可"
          u"能性があります。",
          u"If you see this page at a time when the dial-up server should be reachable, the "
          u"\"Notice\" on the left may give the reason. Where it gives none, one of the "
          u"following may be the case."),
    text(uR"P(<UL TYPE="DISC">)P"),
    words(u"<LI>サーバー管理者がサーバーへの転送の開始を指示し忘れた。</LI>",
          u"<LI>The server's administrator forgot to announce that the server has started.</LI>"),
    words(u"<LI>サーバーマシンが起動していないか、ネットワークに接続されていない。</LI>",
          u"<LI>The server machine is not running or not connected to the network.</LI>"),
    words(u"<LI>その他何らかの理由でサーバー管理者が転送を拒否している。</LI>",
          u"<LI>The server's administrator is keeping visitors away for some other reason.</LI>"),
    text(u"</UL>"),
    words(u"いずれの場合でも、システム管理者が転送を許可しない限りサーバーの利用はできません。サ"
          u"ーバーが使用可能になるまでお待ちください。",
          u"In any of these cases the server cannot be used until its administrator lets "
          u"visitors in again. Please wait until the server is available."),
    text(u"</TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD BGCOLOR="#6666AA">)P"),
    text(HEADING_START),
    words(u"ブラウザーのキャッシュについて", u"About your browser's cache"),
    text(HEADING_END),
    text(u"</TD>"),
    text(u"</TR><TR>"),
    text(uR"P(<TD VALIGN="TOP">)P"),
    words(u"ネットワークのトラフィックを減少させるため、ブラウザーは、一度読み込んだページを保存"
          u"しておき、以後、再びそのページにアクセスするときには、保存しておいたものを使う場合が"
          u"あります。この機能がオンになっている場合、リアルタイムな情報が必要な、このようなペー"
          u"ジでは、間違った過去の情報が送られてしまうことがあります。ページの右上の最終更新時刻"
          u"が、現在の時刻よりもかなり前の場合、ページを更新するとサーバーに接続できるようになる"
          u"かも知れません。",
          u"To reduce network traffic, a browser may keep the pages it has loaded and show the "
          u"kept copy when you visit a page again. For a page like this one, whose news must be "
          u"current, the kept copy may be out of date. If the last modified time at the top "
          u"right of this page is well before the current time, reloading the page may take you "
          u"to the server."),
};

// Closes the last cell and the layout table that the head-and-banner table opened, then links
// HomePageUrl, with the fixed word before VersionText as the link text.
constexpr Piece FOOTER[] = {
    text(u"</TD>"),
    text(u"</TR></TABLE>"),
    text(
        uR"P(</FONT><BR><BR><HR><DIV ALIGN="CENTER"><B><FONT TYPE="TEXT/CSS" STYLE="FONT-FAMILY:Arial">)P"),
    text(uR"P(<A HREF=")P"),
    value(Slot::HomePageUrl),
    text(uR"P(">RIVO )P"),
    value(Slot::VersionText),
    text(u"</A>"),
    text(u"</FONT></DIV>"),
    text(u"</BODY>"),
    text(u"</HTML>"),
};

// Returns a view into v, so it is valid only while v lives; composePage copies it into the page at
// once. Text has no field and gives an empty view, though composePage never asks for it.
QStringView valueOf(Slot slot, const PageValues& v)
{
    switch (slot) {
    case Slot::Text:
        break;
    case Slot::RefreshDelay:
        return v.refreshDelay;
    case Slot::RedirectAddress:
        return v.redirectAddress;
    case Slot::Title:
        return v.title;
    case Slot::Description:
        return v.description;
    case Slot::Keywords:
        return v.keywords;
    case Slot::Notice:
        return v.notice;
    case Slot::DelayPhrase:
        return v.delayPhrase;
    case Slot::AdminEmail:
        return v.adminEmail;
    case Slot::AdminName:
        return v.adminName;
    case Slot::HomePageUrl:
        return v.homePageUrl;
    case Slot::VersionText:
        return v.versionText;
    }
    return {};
}

// StartPage and EndPage depend only on the page being built, and ServerInfo only on v.serverInfo,
// whatever the page.
bool belongsTo(Only only, BuiltInPage page, const PageValues& v)
{
    switch (only) {
    case Only::Always:
        return true;
    case Only::StartPage:
        return page == BuiltInPage::Start;
    case Only::EndPage:
        return page == BuiltInPage::End;
    case Only::ServerInfo:
        return v.serverInfo;
    }
    return false;
}

using Section = std::span<const Piece>;

// The redirect page is one section whose pieces all belong to every build and have the same text
// in both languages, so both languages give the same page.
constexpr Section REDIRECT_SECTIONS[] = {REDIRECT_PAGE};
// Start and end pages share their first and last sections; only the middle one differs.
constexpr Section START_SECTIONS[] = {HEAD_AND_BANNER, START_PAGE_REST, FOOTER};
constexpr Section END_SECTIONS[] = {HEAD_AND_BANNER, END_PAGE_REST, FOOTER};

// A page the switch does not know gets no sections, and composePage then returns an empty string.
std::span<const Section> sectionsOf(BuiltInPage page)
{
    switch (page) {
    case BuiltInPage::Redirect:
        return REDIRECT_SECTIONS;
    case BuiltInPage::Start:
        return START_SECTIONS;
    case BuiltInPage::End:
        return END_SECTIONS;
    }
    return {};
}

} // namespace

QString composePage(BuiltInPage page, const PageValues& values)
{
    // Every language other than English gets the Japanese text.
    const bool english = values.language == PageLanguage::English;
    QString out;
    // The reserve only saves early reallocations; a longer page simply grows.
    out.reserve(4096);
    for (Section section : sectionsOf(page)) {
        for (const Piece& piece : section) {
            // For example, the end page with serverInfo false skips the start page's refresh to
            // the redirect address and the description and keywords tags, and keeps the 60-second
            // reload.
            if (!belongsTo(piece.only, page, values))
                continue;
            // With refreshDelay "5" and redirectAddress A, the redirect page's meta tag reads
            // CONTENT="5;URL=A">, the two values falling between the fixed pieces around them.
            if (piece.slot != Slot::Text)
                out += valueOf(piece.slot, values);
            else
                out += english ? piece.english : piece.japanese;
        }
    }
    return out;
}
