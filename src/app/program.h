#pragma once

#include "clock.h"
#include "connectionmonitor.h"
#include "formmain.h"
#include "helpengine.h"
#include "linuxdialup.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "transfer.h"
#include "trayicon.h"

#include <QStringList>

// The running program: its shared values and every part of it, created in
// dependency order and wired together.
class Program {
public:
    explicit Program(QStringList arguments);

    MessageBoxes& messageBoxes() { return m_boxes; }

    // Runs once while the settings window is created: loads the settings,
    // adds the tray icon and records the command line's request.
    void FormCreate();

private:
    void FormClose();
    void connectWindow();

    QStringList m_arguments;
    ProgramValues m_values;
    SystemClock m_clock;
    QtMessageBoxes m_boxes;
    QtFileChooser m_files;
    LinuxDialUp m_dialUp;
    FormMain m_formMain;
    TrayIcon m_tray;
    PageBuilder m_pageBuilder;
    Transfer m_transfer;
    ConnectionMonitor m_monitor;
    DesktopUrlOpener m_urlOpener;
    HelpEngine m_help;
};
