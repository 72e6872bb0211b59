#include "windowparts.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

WindowParts::WindowParts(QWidget* owner) : m_owned(owner == nullptr)
{
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    };

    timrCheck = named(new QTimer(owner), "timrCheck");
    // The next check comes one full interval after a change, not a few
    // percent earlier or later.
    timrCheck->setTimerType(Qt::PreciseTimer);

    pmnuTray = named(new QMenu(owner), "pmnuTray");
    pmnuTray_S = named(pmnuTray->addMenu(QStringLiteral("転送")), "pmnuTray_S");
    named(pmnuTray_S->menuAction(), "pmnuTray_S");
    pmnuTray_SS = named(pmnuTray_S->addAction(QStringLiteral("開始メッセージ")), "pmnuTray_SS");
    pmnuTray_SE = named(pmnuTray_S->addAction(QStringLiteral("終了メッセージ")), "pmnuTray_SE");
    pmnuTray_SM = named(pmnuTray_S->addAction(QStringLiteral("メッセージ")), "pmnuTray_SM");
    QMenu* options = named(pmnuTray->addMenu(QStringLiteral("オプション")), "pmnuTray_O");
    named(options->menuAction(), "pmnuTray_O");
    pmnuTray_OP = named(options->addAction(QStringLiteral("設定")), "pmnuTray_OP");
    pmnuTray_X = named(pmnuTray->addAction(QStringLiteral("終了")), "pmnuTray_X");

    pmnuSend = named(new QMenu(owner), "pmnuSend");
    pmnuSend_S = named(pmnuSend->addAction(QStringLiteral("開始メッセージ")), "pmnuSend_S");
    pmnuSend_E = named(pmnuSend->addAction(QStringLiteral("終了メッセージ")), "pmnuSend_E");

    pmnuHelp = named(new QMenu(owner), "pmnuHelp");
    pmnuHelp_N = named(pmnuHelp->addAction(QStringLiteral("この状況のヘルプ(&N)")), "pmnuHelp_N");
    QFont bold = pmnuHelp_N->font();
    bold.setBold(true);
    pmnuHelp_N->setFont(bold);
    pmnuHelp->setDefaultAction(pmnuHelp_N);
    named(pmnuHelp->addSeparator(), "N1");
    pmnuHelp_T = named(pmnuHelp->addAction(QStringLiteral("タイトル(&T)")), "pmnuHelp_T");
    pmnuHelp_S = named(pmnuHelp->addAction(QStringLiteral("トピックの検索(&S)")), "pmnuHelp_S");
    named(pmnuHelp->addSeparator(), "N4");
    pmnuHelp_H = named(pmnuHelp->addAction(QStringLiteral("ヘルプの使い方(&H)")), "pmnuHelp_H");
}

WindowParts::~WindowParts()
{
    if (!m_owned)
        return;
    delete pmnuHelp;
    delete pmnuSend;
    delete pmnuTray;
    delete timrCheck;
}
