#pragma once

class QAction;
class QMenu;
class QTimer;
class QWidget;

// The parts of the settings window that work without it: the connection
// check's timer and the popup menus. The program makes them at start and
// hands them to the window when it first opens; a window made on its own
// makes its own.
class WindowParts {
public:
    // With an owner, the parts are its children; without, they are this
    // object's own.
    explicit WindowParts(QWidget* owner = nullptr);
    ~WindowParts();
    WindowParts(const WindowParts&) = delete;
    WindowParts& operator=(const WindowParts&) = delete;

    QTimer* timrCheck = nullptr;
    QMenu* pmnuTray = nullptr;
    QMenu* pmnuTray_S = nullptr;
    QAction* pmnuTray_SS = nullptr;
    QAction* pmnuTray_SE = nullptr;
    QAction* pmnuTray_SM = nullptr;
    QAction* pmnuTray_OP = nullptr;
    QAction* pmnuTray_X = nullptr;
    QMenu* pmnuSend = nullptr;
    QAction* pmnuSend_S = nullptr;
    QAction* pmnuSend_E = nullptr;
    QMenu* pmnuHelp = nullptr;
    QAction* pmnuHelp_N = nullptr;
    QAction* pmnuHelp_T = nullptr;
    QAction* pmnuHelp_S = nullptr;
    QAction* pmnuHelp_H = nullptr;

private:
    bool m_owned;
};
