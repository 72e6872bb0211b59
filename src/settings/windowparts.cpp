/*
 * Builds the settings window's check timer and its three popup menus (tray, send and help) with
 * their actions, and gives each object the object name of the member that points to it. With an
 * owner widget, the timer and top-level menus are its children and go with it; without one, the
 * destructor deletes them. Submenus and actions are children of the menu that made them and are
 * deleted with it.
 */
#include "windowparts.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

WindowParts::WindowParts(QWidget* owner) : m_owned(owner == nullptr)
{
    // Sets the name and hands back the same pointer, so making an object and naming it fit in one
    // assignment; Latin-1 is enough for the ASCII names passed here.
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    };

    timrCheck = named(new QTimer(owner), "timrCheck");
    // The next check comes one full interval after a change, not a few
    // percent earlier or later.
    timrCheck->setTimerType(Qt::PreciseTimer);

    pmnuTray = named(new QMenu(owner), "pmnuTray");
    pmnuTray_S =
        named(pmnuTray->addMenu(QCoreApplication::translate("FormMain", "転送")), "pmnuTray_S");
    // The submenu and the action that opens it in the tray menu are two objects, and both get the
    // same name.
    named(pmnuTray_S->menuAction(), "pmnuTray_S");
    pmnuTray_SS =
        named(pmnuTray_S->addAction(QCoreApplication::translate("FormMain", "開始メッセージ")),
              "pmnuTray_SS");
    pmnuTray_SE =
        named(pmnuTray_S->addAction(QCoreApplication::translate("FormMain", "終了メッセージ")),
              "pmnuTray_SE");
    pmnuTray_SM =
        named(pmnuTray_S->addAction(QCoreApplication::translate("FormMain", "メッセージ")),
              "pmnuTray_SM");
    // Kept only in a local: no member points to the options submenu, and it lives on as a child of
    // the tray menu.
    QMenu* options = named(pmnuTray->addMenu(QCoreApplication::translate("FormMain", "オプション")),
                           "pmnuTray_O");
    named(options->menuAction(), "pmnuTray_O");
    pmnuTray_OP =
        named(options->addAction(QCoreApplication::translate("FormMain", "設定")), "pmnuTray_OP");
    pmnuTray_X =
        named(pmnuTray->addAction(QCoreApplication::translate("FormMain", "終了")), "pmnuTray_X");

    pmnuSend = named(new QMenu(owner), "pmnuSend");
    pmnuSend_S =
        named(pmnuSend->addAction(QCoreApplication::translate("FormMain", "開始メッセージ")),
              "pmnuSend_S");
    pmnuSend_E =
        named(pmnuSend->addAction(QCoreApplication::translate("FormMain", "終了メッセージ")),
              "pmnuSend_E");

    pmnuHelp = named(new QMenu(owner), "pmnuHelp");
    pmnuHelp_N =
        named(pmnuHelp->addAction(QCoreApplication::translate("FormMain", "この状況のヘルプ(&N)")),
              "pmnuHelp_N");
    // The action's own font is copied, so only the weight changes.
    QFont bold = pmnuHelp_N->font();
    bold.setBold(true);
    pmnuHelp_N->setFont(bold);
    pmnuHelp->setDefaultAction(pmnuHelp_N);
    // Separators are actions too, so they are named like the items.
    named(pmnuHelp->addSeparator(), "N1");
    pmnuHelp_T = named(pmnuHelp->addAction(QCoreApplication::translate("FormMain", "タイトル(&T)")),
                       "pmnuHelp_T");
    pmnuHelp_S =
        named(pmnuHelp->addAction(QCoreApplication::translate("FormMain", "トピックの検索(&S)")),
              "pmnuHelp_S");
    named(pmnuHelp->addSeparator(), "N4");
    pmnuHelp_H =
        named(pmnuHelp->addAction(QCoreApplication::translate("FormMain", "ヘルプの使い方(&H)")),
              "pmnuHelp_H");
}

WindowParts::~WindowParts()
{
    // With an owner, the owner deletes the parts as its children, so deleting them here as well
    // would free them twice.
    if (!m_owned)
        return;
    // Deleting a menu deletes its submenus and actions, so only the four top-level objects are
    // deleted here.
    delete pmnuHelp;
    delete pmnuSend;
    delete pmnuTray;
    delete timrCheck;
}
