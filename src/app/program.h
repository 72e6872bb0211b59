#pragma once

#include "connectionmonitor.h"
#include "desktopnotifier.h"
#include "failurewatch.h"
#include "formconnectiontest.h"
#include "helpengine.h"
#include "instantcheck.h"
#include "logfile.h"
#include "loggedcontrols.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "retryschedule.h"
#include "selectedaddresssource.h"
#include "settingswindow.h"
#include "statusboard.h"
#include "transfer.h"
#include "trayicon.h"

#include <QStringList>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class Clock;
class DialUp;
class FileChooser;
class MessageBoxes;
class UrlOpener;

// What the program meets outside itself: the clock, the dial-up link, modal
// boxes and dialogs, the browser. main() gives the real ones, tests their own.
struct OutsideWorld {
    const Clock& clock;
    DialUp& dialUp;
    MessageBoxes& boxes;
    FileChooser& files;
    UrlOpener& urlOpener;
    // No settings were ever saved: the window opens at start to be filled in.
    bool firstRun = false;
    std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
    // The language of the texts, which the help pages follow.
    UiLanguage language = UiLanguage::Japanese;
};

// Whether the settings file is missing or empty, as before the first save.
bool settingsFileIsBlank();

// The running program: its shared values and every part of it, created in
// dependency order and wired together.
class Program {
public:
    Program(QStringList arguments, OutsideWorld world);

    // Runs once at start: loads the settings, adds the tray icon and records
    // the command line's request.
    void FormCreate();

    SettingsWindow& settingsWindow() { return m_window; }
    const ProgramValues& values() const { return m_values; }

    // What `rivo --status` prints about this copy.
    QString statusText() const { return m_status.statusText(); }
    // `rivo /st` and `rivo /et` of a later start: as the send menu's choice.
    void requestSend(MessageKind kind);
    // A signal to end: the session of a running send is dropped, then the
    // program ends as 終了 ends it.
    void terminate();

private:
    void FormClose();
    void connectWindow();
    void addLogEntries();
    void openWindowWithHint(const QString& hint);
    void openLog();
    void openConnectionTest();
    void showChangeDetection();

    QStringList m_arguments;
    OutsideWorld m_world;
    ProgramValues m_values;
    SettingsWindow m_window;
    LogFile m_log;
    LoggedControls m_controls;
    DesktopNotifier m_desktopNotifier;
    TrayIcon m_tray;
    PageBuilder m_pageBuilder;
    SelectedAddressSource m_addressSource;
    Transfer m_transfer;
    ConnectionMonitor m_monitor;
    InstantCheck m_instantCheck;
    RetrySchedule m_retry;
    FailureWatch m_failures;
    HelpEngine m_help;
    StatusBoard m_status;
    // Made with the window's first test; a child of the window.
    std::unique_ptr<FormConnectionTest> m_connectionTest;
};
