#!/usr/bin/env python3
"""Writes the expected start, end and redirect pages for the golden-file tests,
and the English start and end pages.

The pieces below are typed out by hand, one quoted piece per line, exactly as
the page texts read; everything between the first and the last double quote of
a line is the piece. The fixed review and settings match test_pages'
goldenReview(). Run it from this directory; it never runs program code.
"""


def pieces(block):
    out = []
    for line in block.strip("\n").split("\n"):
        first, last = line.index('"'), line.rindex('"')
        out.append(line[first + 1:last])
    return out


# The fixed review and settings of the golden files.
ADDRESS = "192.0.2.45"
REFRESH_DELAY = "5"
REDIRECT_ADDRESS = "http://" + ADDRESS + "/" + "index.html"
TITLE = "ダイヤルアップサーバー"
DESCRIPTION = "ダイヤルアップによるサーバーです。"
KEYWORDS = "ダイヤル,ダイアル,アップ,サーバー"
START_NOTICE = "ただいま運転中です。<B>\"ようこそ\"</B> & お楽しみください。"
END_NOTICE = "テレホタイムにだけ運転しています。<br>\r\nテレホタイムにお越しください。"
DELAY_PHRASE = " " + "5" + " 秒後"
EMAIL = "admin@example.jp"
NAME = "管理者"
HOME_PAGE = "https://rivo.example.org/"
VERSION = "Release 4"
# The English pages: the same review in English, its start notice off.
START_NOTICE_EN = "Connecting to the server."
DELAY_PHRASE_EN = " in " + "5" + " seconds"

REDIRECT = "".join(pieces('''
"<HTML>"
"<HEAD>"
''') + [pieces('''
"<META HTTP-EQUIV="Refresh" CONTENT=""
''')[0] + REFRESH_DELAY + ";URL=" + REDIRECT_ADDRESS + '">'] + pieces('''
"</HEAD>"
"</HTML>"
'''))


def head(start, english=False):
    refresh = (
        '<META HTTP-EQUIV="refresh" CONTENT="' + REFRESH_DELAY + ";URL=" + REDIRECT_ADDRESS + '">'
        if start else pieces('''
"<META HTTP-EQUIV="refresh" CONTENT="60">"
''')[0])
    colours = pieces('''
"A:LINK{TEXT-DECORATION:NONE;COLOR:#FFAA00}"
"A:VISITED{TEXT-DECORATION:NONE;COLOR:#FF4444}"
"A:ACTIVE{TEXT-DECORATION:UNDERLINE;COLOR:#FF4444}"
"A:HOVER{TEXT-DECORATION:UNDERLINE;COLOR:#FF9999}"
''' if start else '''
"A:LINK{TEXT-DECORATION:NONE;COLOR:#00AAFF}"
"A:VISITED{TEXT-DECORATION:NONE;COLOR:#4444FF}"
"A:ACTIVE{TEXT-DECORATION:UNDERLINE;COLOR:#4444FF}"
"A:HOVER{TEXT-DECORATION:UNDERLINE;COLOR:#9999FF}"
''')
    body = pieces('''
"<BODY BGCOLOR="#FFEEDD" TEXT="#440000" LINK="#FFAA00" VLINK="#FF4444" ALINK="#FF4444">"
''' if start else '''
"<BODY BGCOLOR="#DDEEFF" TEXT="#000044" LINK="#00AAFF" VLINK="#4444FF" ALINK="#4444FF">"
''')
    piece38 = 'document.write( "</FONT>" );' + ("" if start else " ")
    column = pieces('''
"<TD BGCOLOR="#CCBBAA" ROWSPAN=4 VALIGN="TOP" WIDTH="20%">"
"<TABLE WIDTH="100%"><TR><TD ALIGN="CENTER" BGCOLOR="#998877"><B><FONT COLOR="#FFFFFF" SIZE=+1>★お知らせ★</FONT></B></TD></TR></TABLE><BR>"
''' if start else '''
"<TD BGCOLOR="#AABBCC" ROWSPAN=6 VALIGN="TOP" WIDTH="20%">"
"<TABLE WIDTH="100%"><TR><TD ALIGN="CENTER" BGCOLOR="#778899"><B><FONT COLOR="#FFFFFF" SIZE=+1>★お知らせ★</FONT></B></TD></TR></TABLE><BR>"
''')
    if english:
        column = [column[0], column[1].replace("★お知らせ★", "★Notice★")]
    top = pieces('''
"<HTML LANG="en">"
"<HEAD>"
"<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">"
''' if english else '''
"<HTML>"
"<HEAD>"
"<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=Shift_JIS">"
''')
    font = "Arial,Helvetica,sans-serif" if english else "ＨＧｺﾞｼｯｸE-PRO"
    notice = (START_NOTICE_EN if english else START_NOTICE) if start else END_NOTICE
    return (
        top
        + [refresh]
        + ['<META NAME="description" CONTENT="' + DESCRIPTION + '">']
        + ['<META NAME="keywords" CONTENT="' + KEYWORDS + '">']
        + pieces('''
"<TITLE>"
''') + [TITLE] + pieces('''
"</TITLE>"
"<STYLE TYPE="TEXT/CSS">"
"<!--"
''') + colours + ["BODY{FONT-FAMILY:" + font + ";FONT-SIZE:9PT}"] + pieces('''
"TD{FONT-SIZE:11PT;LINE-HEIGHT:22PT}"
"HR{COLOR:#000000}"
"//-->"
"</STYLE>"
"</HEAD>"
''') + body + pieces('''
"<TABLE CELLPADDING=5 WIDTH="100%"><TR><TD BGCOLOR="#000000"><B><FONT COLOR="#ffffff" SIZE=5 TYPE="TEXT/CSS" STYLE="FONT-SIZE:22PT">"
"<MARQUEE BEHAVIOR="SLIDE" LOOP=1 SCROLLAMOUNT=16 SCROLLDELAY=50>"
''') + [TITLE] + pieces('''
"</MARQUEE>"
"</FONT></B></TD></TR></TABLE><HR>"
"<SCRIPT LANGUAGE="JavaScript">"
''') + ["<!--\n"] + pieces('''
"function fFormat(i){if(i<10)return ("0"+i); else return i;}"
"lastDate = document.lastModified;"
"nowDate = new Date();"
"document.write( "<DIV ALIGN=\\"RIGHT\\">" );"
''') + ['document.write( "<FONT TYPE=\\"TEXT/CSS\\" STYLE=\\"FONT-FAMILY:' + font
         + '; FONT-SIZE:9PT\\">" );'] + pieces('''
"document.write( "Last Modified: " + lastDate + "<BR>" );"
"document.write( "Current Date: " + fFormat( nowDate.getMonth() + 1 ) + "/" + fFormat( nowDate.getDate() ) + "/" + fFormat( nowDate.getYear() ) + " " + fFormat( nowDate.getHours() ) + ":" + fFormat( nowDate.getMinutes() ) + ":" + fFormat( nowDate.getSeconds() ) );"
"document.write( "</DIV>" );"
''') + [piece38] + pieces('''
"//-->"
"</SCRIPT>"
"<BR>"
"<TABLE CELLPADDING=4><TR>"
''') + column + [notice])


START_BODY = pieces('''
"</TD><TD BGCOLOR="#AA6666">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>この画面について</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"この画面は、ダイヤルアップサーバーに接続している間に表示されるページです。接続は"
''') + [DELAY_PHRASE] + pieces('''
"に開始されます。しばらくお待ちください。<BR><BR>"
"</TD><TD>"
"</TR><TR>"
"<TD BGCOLOR="#AA6666">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>サーバーに接続できない場合</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"このまましばらく待ってもサーバーに接続できない場合は、<A HREF="JavaScript:location.reload();">ここ</A>を押してみてください。それでも解決しない場合は、次の可能性があります。"
"<UL TYPE="DISC">"
"<LI>サーバー管理者がサーバーへの転送の終了を指示し忘れた。</LI>"
"<LI>サーバーマシンで HTTPd が起動していない。</LI>"
"<LI>サーバーマシンが起動していないか、ネットワークに接続されていない。</LI>"
"<LI>その他何らかの理由でサーバー管理者が転送を拒否している。</LI>"
"</UL>"
"いずれの場合でも、システム管理者が転送を許可しない限りサーバーの利用はできません。多くの場合は一時的なものですが、このまま次回にサーバーマシンがネットワークに接続するまで、このページは更新されません。"
"このことを<A HREF="mailto:"
''') + [EMAIL, '">', NAME] + pieces('''
"</A>に連絡するか、サーバーが使用可能になるまでお待ちください。"
''')

END_BODY = pieces('''
"</TD><TD BGCOLOR="#6666AA">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>この画面について</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"この画面は、ダイヤルアップサーバーが終了しているときに表示されるページです。<BR><BR>"
"</TD><TD>"
"</TR><TR>"
"<TD BGCOLOR="#6666AA">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>この画面が表示される理由</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"ダイヤルアップサーバーに接続できるはずの時間帯であっても、この画面が表示されている場合、左の「お知らせ」に、理由が記されていることがあります。特に情報がない場合、次の可能性があります。"
"<UL TYPE="DISC">"
"<LI>サーバー管理者がサーバーへの転送の開始を指示し忘れた。</LI>"
"<LI>サーバーマシンが起動していないか、ネットワークに接続されていない。</LI>"
"<LI>その他何らかの理由でサーバー管理者が転送を拒否している。</LI>"
"</UL>"
"いずれの場合でも、システム管理者が転送を許可しない限りサーバーの利用はできません。サーバーが使用可能になるまでお待ちください。"
"</TD>"
"</TR><TR>"
"<TD BGCOLOR="#6666AA">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>ブラウザーのキャッシュについて</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"ネットワークのトラフィックを減少させるため、ブラウザーは、一度読み込んだページを保存しておき、以後、再びそのページにアクセスするときには、保存しておいたものを使う場合があります。この機能がオンになっている場合、リアルタイムな情報が必要な、このようなページでは、間違った過去の情報が送られてしまうことがあります。ページの右上の最終更新時刻が、現在の時刻よりもかなり前の場合、ページを更新するとサーバーに接続できるようになるかも知れません。"
''')

START_BODY_EN = pieces('''
"</TD><TD BGCOLOR="#AA6666">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>About this page</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"This page is shown while the connection to the dial-up server is being made. You will be taken to the server"
''') + [DELAY_PHRASE_EN] + pieces('''
". Please wait a moment.<BR><BR>"
"</TD><TD>"
"</TR><TR>"
"<TD BGCOLOR="#AA6666">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>If you cannot reach the server</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"If you still cannot reach the server after waiting a while, <A HREF="JavaScript:location.reload();">click here</A>. If that does not help, one of the following may be the case."
"<UL TYPE="DISC">"
"<LI>The server's administrator forgot to announce that the server has stopped.</LI>"
"<LI>No HTTP server is running on the server machine.</LI>"
"<LI>The server machine is not running or not connected to the network.</LI>"
"<LI>The server's administrator is keeping visitors away for some other reason.</LI>"
"</UL>"
"In any of these cases the server cannot be used until its administrator lets visitors in again. Mostly this is temporary, but this page will not change until the server machine connects to the network the next time. "
"Please tell <A HREF="mailto:"
''') + [EMAIL, '">', NAME] + pieces('''
"</A> about it, or wait until the server is available."
''')

END_BODY_EN = pieces('''
"</TD><TD BGCOLOR="#6666AA">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>About this page</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"This page is shown while the dial-up server is stopped.<BR><BR>"
"</TD><TD>"
"</TR><TR>"
"<TD BGCOLOR="#6666AA">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>Why you see this page</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"If you see this page at a time when the dial-up server should be reachable, the "Notice" on the left may give the reason. Where it gives none, one of the following may be the case."
"<UL TYPE="DISC">"
"<LI>The server's administrator forgot to announce that the server has started.</LI>"
"<LI>The server machine is not running or not connected to the network.</LI>"
"<LI>The server's administrator is keeping visitors away for some other reason.</LI>"
"</UL>"
"In any of these cases the server cannot be used until its administrator lets visitors in again. Please wait until the server is available."
"</TD>"
"</TR><TR>"
"<TD BGCOLOR="#6666AA">"
"<B><FONT COLOR="#FFFFFF" SIZE=+1>About your browser's cache</FONT></B>"
"</TD>"
"</TR><TR>"
"<TD VALIGN="TOP">"
"To reduce network traffic, a browser may keep the pages it has loaded and show the kept copy when you visit a page again. For a page like this one, whose news must be current, the kept copy may be out of date. If the last modified time at the top right of this page is well before the current time, reloading the page may take you to the server."
''')

FOOTER = pieces('''
"</TD>"
"</TR></TABLE>"
"</FONT><BR><BR><HR><DIV ALIGN="CENTER"><B><FONT TYPE="TEXT/CSS" STYLE="FONT-FAMILY:Arial">"
"<A HREF=""
''') + [HOME_PAGE, '">RIVO ', VERSION, "</A>"] + pieces('''
"</FONT></DIV>"
"</BODY>"
"</HTML>"
''')


def crlf_lines(text):
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return "".join(line + "\r\n" for line in lines)


def write(name, text, encoding="cp932"):
    with open(name, "wb") as f:
        f.write(crlf_lines(text).encode(encoding))


write("redirect.html", REDIRECT)
write("start.html", "".join(head(True) + START_BODY + FOOTER))
write("end.html", "".join(head(False) + END_BODY + FOOTER))
write("start-en.html", "".join(head(True, True) + START_BODY_EN + FOOTER), "utf-8")
write("end-en.html", "".join(head(False, True) + END_BODY_EN + FOOTER), "utf-8")
