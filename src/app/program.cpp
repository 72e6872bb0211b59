#include "program.h"

#include "commandline.h"
#include "formmain.h"
#include "messageboxes.h"
#include "popupmenu.h"
#include "rivoerror.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace {

// Gives the program's windows its icon just before the first of them is
// made. Set at start, the icon would also go to the tray icon's own hidden
// window, drawn at four sizes before the tray icon shows.
class WindowIconOnFirstDialog : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && qobject_cast<QDialog*>(watched)) {
            QApplication::setWindowIcon(idleIcon());
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

Program::Program(QStringList arguments, OutsideWorld world)
    : m_arguments(std::move(arguments)), m_world(world),
      m_window(m_values, world.boxes, world.files), m_log(LogFile::defaultPath(), world.clock),
      m_controls(m_window, m_log, world.clock),
      m_tray([this] { m_window.open(); },
             [this] { popupMenu(m_window.parts().pmnuTray, MenuAlignment::Centre); },
             world.trayAvailable,
             [this](const QString& title, const QString& text) {
                 m_desktopNotifier.notify(title, text);
             }),
      m_pageBuilder(m_values, m_window, world.clock, defaultTransferFilePath()),
      m_addressSource(world.dialUp, makeSystemAddressSource),
      m_transfer(m_values, m_window, m_controls, m_tray, world.boxes, m_addressSource,
                 m_pageBuilder),
      m_monitor(m_values, m_window, m_controls, m_addressSource, world.clock,
                {.startTransfer = [this] { m_transfer.StartTransfer(0); },
                 .sendInProgress = [this] { return m_transfer.inProgress(); },
                 .popupSendMenu =
                     [this] { popupMenu(m_window.parts().pmnuSend, MenuAlignment::TopLeft); }}),
      m_instantCheck({.enabled = [this] { return m_window.ras(); },
                      .sendInProgress = [this] { return m_transfer.inProgress(); },
                      .check = [this] { m_monitor.timrCheckTimer(); }}),
      m_retry(m_values, m_window, m_controls, m_tray, m_transfer, world.clock,
              {.check = [this] { m_monitor.timrCheckTimer(); }}),
      m_failures(m_window, m_transfer, m_tray),
      m_help(world.urlOpener, world.boxes, HelpEngine::defaultHelpDirectory(), world.language),
      m_status(
          QT_TRANSLATE_NOOP("StatusBoard", "デスクトップ"), m_values, m_window, m_transfer,
          world.clock,
          [this]() -> std::optional<QDateTime> {
              const QTimer* timer = m_window.parts().timrCheck;
              if (!timer->isActive())
                  return std::nullopt;
              return m_world.clock.now().addMSecs(timer->remainingTime());
          },
          [this] {
              return StatusBoard::SourceState{addressSourceText(m_addressSource.choice()),
                                              m_addressSource.reportsChangesAtOnce(),
                                              m_addressSource.lastChangeSeen()};
          },
          [this]() -> std::optional<NextRetry> {
              if (!m_retry.retryPending())
                  return std::nullopt;
              return NextRetry{m_retry.retryAt(), m_retry.attempt()};
          })
{
    QCoreApplication::instance()->installEventFilter(
        new WindowIconOnFirstDialog(QCoreApplication::instance()));
    connectWindow();
    addLogEntries();
}

void Program::openWindowWithHint(const QString& hint)
{
    m_window.open();
    m_window.showTransferState(hint);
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
    QMenu* tray = m_window.parts().pmnuTray;
    auto* fromTray = new QAction(QCoreApplication::translate("Program", "ログを開く(&L)"), tray);
    tray->insertAction(m_window.parts().pmnuTray_X, fromTray);
    QObject::connect(fromTray, &QAction::triggered, &m_window, [this] { openLog(); });
    QMenu* help = m_window.parts().pmnuHelp;
    help->addSeparator();
    QAction* fromWindow = help->addAction(QCoreApplication::translate("Program", "ログを開く(&L)"));
    QObject::connect(fromWindow, &QAction::triggered, &m_window, [this] { openLog(); });
}

void Program::openLog()
{
    if (!QFile::exists(m_log.path())) {
        m_world.boxes.showMessage(QCoreApplication::translate("Program", "ログはまだありません。"));
        return;
    }
    if (!m_world.urlOpener.openUrl(QUrl::fromLocalFile(m_log.path())))
        m_world.boxes.showMessage(
            QCoreApplication::translate("Program", "%1 を開けません。").arg(m_log.path()));
}

// The test takes the review as the page shows it, before OK: the user
// checks what was just typed.
void Program::openConnectionTest()
{
    FormMain& form = m_window.window();
    if (!m_connectionTest)
        m_connectionTest = std::make_unique<FormConnectionTest>(&form);
    m_connectionTest->showFor(form.shownReviewName(), form.shownReviewValues());
}

void Program::showChangeDetection()
{
    m_window.showChangeDetection(changeDetectionText(m_addressSource.reportsChangesAtOnce(),
                                                     m_addressSource.lastChangeSeen()));
}

void Program::FormCreate()
{
    // A store that cannot be read must not leave the program without its
    // icon: the error is shown and the start goes on with what was read.
    try {
        m_window.load();
    } catch (const RivoError& error) {
        m_world.boxes.showMessage(error.message());
    }
    m_tray.UpdateTrayIcon(TrayAdd, NOT_SENT_TEXT(), false);
    // The program must never start out of reach: without a notification
    // area the window is the only way in.
    if (m_world.firstRun)
        openWindowWithHint(QCoreApplication::translate(
            "Program", "はじめに: リモートのページでFTPサーバー、アカウント、"
                       "パスワードを入れて OK を押してください。"));
    else if (!m_world.trayAvailable())
        openWindowWithHint(QCoreApplication::translate(
            "Program", "通知領域がないため、設定ウィンドウを開きました。"));
    if (const auto kind = requestedMessage(m_arguments)) {
        m_values.sendKind = *kind;
        m_values.sendRequested = true;
    }
    // The first check comes at once, as in the copy without a display, for
    // every source: an address that changed while the program was not
    // running is published now, not an interval later.
    if (m_window.ras())
        m_monitor.timrCheckTimer();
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
    m_transfer.closeSessions();
    m_window.exit();
}

void Program::FormClose()
{
    m_tray.UpdateTrayIcon(TrayRemove, QString(), false);
    QApplication::quit();
}

void Program::connectWindow()
{
    SettingsWindow* window = &m_window;
    const WindowParts& parts = m_window.parts();
    QObject::connect(window, &SettingsWindow::formClosing, window, [this] { FormClose(); });
    QObject::connect(parts.timrCheck, &QTimer::timeout, window,
                     [this] { m_monitor.timrCheckTimer(); });
    // A new choice of address source takes effect where the check interval
    // does: when the settings are loaded, stored or discarded.
    QObject::connect(window, &SettingsWindow::controlStatesUpdated, window, [this, window] {
        m_addressSource.choose(window->addressSourceChoice());
        showChangeDetection();
    });
    QObject::connect(&m_addressSource, &AddressSource::changed, &m_instantCheck,
                     &InstantCheck::sourceChanged);
    QObject::connect(&m_addressSource, &AddressSource::noted, window, [this](const QString& line) {
        m_controls.appendTrace(line);
        // A source notes when it learns whether it hears of changes itself.
        showChangeDetection();
    });
    QObject::connect(&m_addressSource, &AddressSource::changed, window,
                     [this] { showChangeDetection(); });
    showChangeDetection();
    QObject::connect(window, &SettingsWindow::bttnSendClicked, window,
                     [this] { m_monitor.bttnSendClick(); });
    QObject::connect(window, &SettingsWindow::bttnHelpClicked, window,
                     [parts = &parts] { popupMenu(parts->pmnuHelp, MenuAlignment::TopLeft); });
    QObject::connect(window, &SettingsWindow::bttnTestConnectionClicked, window,
                     [this] { openConnectionTest(); });
    QObject::connect(&m_status, &StatusBoard::outcomesChanged, window,
                     [this, window] { window->showReviewOutcomes(m_status.outcomes()); });

    const auto onTriggered = [window](QAction* action, auto handler) {
        QObject::connect(action, &QAction::triggered, window, handler);
    };
    onTriggered(parts.pmnuSend_S, [this] { m_monitor.pmnuSend_SClick(); });
    onTriggered(parts.pmnuSend_E, [this] { m_monitor.pmnuSend_EClick(); });
    onTriggered(parts.pmnuTray_SS, [this] { m_monitor.pmnuSend_SClick(); });
    onTriggered(parts.pmnuTray_SE, [this] { m_monitor.pmnuSend_EClick(); });
    onTriggered(parts.pmnuTray_OP, [window] { window->open(); });
    onTriggered(parts.pmnuTray_X, [window] { window->exit(); });
    onTriggered(parts.pmnuHelp_N, [this, window] { m_help.openForPage(window->shownPageIndex()); });
    onTriggered(parts.pmnuHelp_T, [this] { m_help.openContents(); });
    onTriggered(parts.pmnuHelp_S, [this] { m_help.openSearch(); });
    onTriggered(parts.pmnuHelp_H, [this] { m_help.openHelpOnHelp(); });
}
