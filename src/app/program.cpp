#include "program.h"

#include "commandline.h"
#include "messageboxes.h"
#include "popupmenu.h"
#include "rivoerror.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QUrl>

Program::Program(QStringList arguments, OutsideWorld world)
    : m_arguments(std::move(arguments)), m_world(world),
      m_formMain(m_values, world.boxes, world.files), m_log(LogFile::defaultPath(), world.clock),
      m_controls(m_formMain, m_log, world.clock),
      m_tray([this] { m_formMain.pmnuTray_OPClick(); },
             [this] { popupMenu(m_formMain.pmnuTray(), MenuAlignment::Centre); },
             world.trayAvailable),
      m_pageBuilder(m_values, m_formMain, world.clock, defaultTransferFilePath()),
      m_addressSource(world.dialUp, makeSystemAddressSource),
      m_transfer(m_values, m_formMain, m_controls, m_tray, world.boxes, m_addressSource,
                 m_pageBuilder),
      m_monitor(
          m_values, m_formMain, m_controls, m_addressSource, world.clock,
          {.startTransfer = [this] { m_transfer.StartTransfer(0); },
           .sendInProgress = [this] { return m_transfer.inProgress(); },
           .popupSendMenu = [this] { popupMenu(m_formMain.pmnuSend(), MenuAlignment::TopLeft); }}),
      m_instantCheck({.enabled = [this] { return m_formMain.ras(); },
                      .sendInProgress = [this] { return m_transfer.inProgress(); },
                      .check = [this] { m_monitor.timrCheckTimer(); }}),
      m_retry(m_values, m_formMain, m_controls, m_tray, m_transfer, world.clock,
              {.check = [this] { m_monitor.timrCheckTimer(); }}),
      m_failures(m_formMain, m_transfer, m_tray),
      m_help(world.urlOpener, world.boxes, HelpEngine::defaultHelpDirectory()),
      m_status(
          QStringLiteral("デスクトップ"), m_values, m_formMain, m_transfer, world.clock,
          [this]() -> std::optional<QDateTime> {
              const QTimer* timer = m_formMain.timrCheck();
              if (!timer->isActive())
                  return std::nullopt;
              return m_world.clock.now().addMSecs(timer->remainingTime());
          },
          [this] { return addressSourceText(m_addressSource.choice()); })
{
    QApplication::setWindowIcon(idleIcon());
    m_formMain.setWindowIcon(idleIcon());
    connectWindow();
    addLogEntries();
}

void Program::openWindowWithHint(const QString& hint)
{
    m_formMain.pmnuTray_OPClick();
    m_formMain.showTransferState(hint);
    m_controls.appendTrace(hint);
}

bool settingsFileIsBlank()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VEQ"),
                             QStringLiteral("RIVO"));
    return QFileInfo(settings.fileName()).size() == 0;
}

// The log is opened from the tray menu, above 終了, and from the window's
// help menu.
void Program::addLogEntries()
{
    QMenu* tray = m_formMain.pmnuTray();
    auto* fromTray = new QAction(QStringLiteral("ログを開く(&L)"), tray);
    tray->insertAction(m_formMain.pmnuTray_X(), fromTray);
    QObject::connect(fromTray, &QAction::triggered, &m_formMain, [this] { openLog(); });
    QMenu* help = m_formMain.pmnuHelp();
    help->addSeparator();
    QAction* fromWindow = help->addAction(QStringLiteral("ログを開く(&L)"));
    QObject::connect(fromWindow, &QAction::triggered, &m_formMain, [this] { openLog(); });
}

void Program::openLog()
{
    if (!QFile::exists(m_log.path())) {
        m_world.boxes.showMessage(QStringLiteral("ログはまだありません。"));
        return;
    }
    if (!m_world.urlOpener.openUrl(QUrl::fromLocalFile(m_log.path())))
        m_world.boxes.showMessage(QStringLiteral("%1 を開けません。").arg(m_log.path()));
}

void Program::FormCreate()
{
    // A store that cannot be read must not leave the program without its
    // icon: the error is shown and the start goes on with what was read.
    try {
        m_formMain.LoadSettings();
    } catch (const RivoError& error) {
        m_world.boxes.showMessage(error.message());
    }
    m_tray.UpdateTrayIcon(TrayAdd, NOT_SENT_TEXT, false);
    // The program must never start out of reach: without a notification
    // area the window is the only way in.
    if (m_world.firstRun)
        openWindowWithHint(QStringLiteral("はじめに: リモートのページでFTPサーバー、アカウント、"
                                          "パスワードを入れて OK を押してください。"));
    else if (!m_world.trayAvailable())
        openWindowWithHint(QStringLiteral("通知領域がないため、設定ウィンドウを開きました。"));
    if (const auto kind = requestedMessage(m_arguments)) {
        m_values.sendKind = *kind;
        m_values.sendRequested = true;
    }
}

void Program::requestSend(MessageKind kind)
{
    if (kind == MessageKind::StartMessage)
        m_monitor.pmnuSend_SClick();
    else
        m_monitor.pmnuSend_EClick();
}

void Program::terminate()
{
    m_transfer.ftpcTransfer().abort();
    m_formMain.bttnExitClick();
}

void Program::FormClose()
{
    m_tray.UpdateTrayIcon(TrayRemove, QString(), false);
    QApplication::quit();
}

void Program::connectWindow()
{
    FormMain* form = &m_formMain;
    QObject::connect(form, &FormMain::formClosing, form, [this] { FormClose(); });
    QObject::connect(form->timrCheck(), &QTimer::timeout, form,
                     [this] { m_monitor.timrCheckTimer(); });
    // A new choice of address source takes effect where the check interval
    // does: when the settings are loaded, stored or discarded.
    QObject::connect(form, &FormMain::controlStatesUpdated, form,
                     [this, form] { m_addressSource.choose(form->addressSourceChoice()); });
    QObject::connect(&m_addressSource, &AddressSource::changed, &m_instantCheck,
                     &InstantCheck::sourceChanged);
    QObject::connect(form, &FormMain::bttnSendClicked, form, [this] { m_monitor.bttnSendClick(); });
    QObject::connect(form, &FormMain::bttnHelpClicked, form,
                     [form] { popupMenu(form->pmnuHelp(), MenuAlignment::TopLeft); });

    const auto onTriggered = [form](QAction* action, auto handler) {
        QObject::connect(action, &QAction::triggered, form, handler);
    };
    onTriggered(form->pmnuSend_S(), [this] { m_monitor.pmnuSend_SClick(); });
    onTriggered(form->pmnuSend_E(), [this] { m_monitor.pmnuSend_EClick(); });
    onTriggered(form->pmnuTray_SS(), [this] { m_monitor.pmnuSend_SClick(); });
    onTriggered(form->pmnuTray_SE(), [this] { m_monitor.pmnuSend_EClick(); });
    onTriggered(form->pmnuTray_OP(), [form] { form->pmnuTray_OPClick(); });
    onTriggered(form->pmnuTray_X(), [form] { form->bttnExitClick(); });
    onTriggered(form->pmnuHelp_N(), [this, form] { m_help.openForPage(form->shownPageIndex()); });
    onTriggered(form->pmnuHelp_T(), [this] { m_help.openContents(); });
    onTriggered(form->pmnuHelp_S(), [this] { m_help.openSearch(); });
    onTriggered(form->pmnuHelp_H(), [this] { m_help.openHelpOnHelp(); });
}
