#include "serverreview.h"

ServerReview ServerReview::defaults()
{
    ServerReview r;
    r.editRemote = QStringLiteral("FTPサーバーのアドレス");
    r.editAccount = QStringLiteral("アカウント名");
    r.editPassword = QStringLiteral("(secret)");
    r.editDirectory = QStringLiteral("HTMLファイルを転送するDIR");
    r.editFile = QStringLiteral("転送するHTMLファイル名");
    r.cboxTiming = false;
    r.editTiming = QStringLiteral("0");
    r.cboxOriginalHTML = false;
    r.dropProtocol = 0;
    r.cboxStartText = false;
    r.cboxEndText = true;
    r.memoEndText =
        QStringLiteral("テレホタイムにだけ運転しています。<br>\r\nテレホタイムにお越しください。");
    r.cboxServer = false;
    r.editServerName = QStringLiteral("ダイヤルアップサーバー");
    r.memoDescription = QStringLiteral("ダイヤルアップによるサーバーです。");
    r.memoKeyword = QStringLiteral("ダイヤル,ダイアル,アップ,サーバー");
    return r;
}

ServerReview ServerReview::newReviewDefaults()
{
    ServerReview r = defaults();
    r.dropDataConnection = 2;
    r.dropTransferMode = 1;
    return r;
}
