#pragma once

#include "trayiconupdater.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

// The program's own icon, also the application's and the settings window's.
QIcon idleIcon();
// The same drawing in yellow, shown while a send is in progress.
QIcon activeIcon();
// The idle drawing with a red mark, shown while a review's last upload failed.
QIcon failedIcon();

enum class TrayAction { ShowSettings, OpenTrayMenu, Nothing };

// What a mouse event on the icon asks for. A left press shows the settings
// window and a right press opens the tray menu; the double click that may
// follow a press does nothing, so a double click acts once.
TrayAction trayActionFor(QSystemTrayIcon::ActivationReason reason);

// The program's icon in the notification area. Without a notification area
// the program runs with no icon: every call does nothing, and notifications
// go the other way they are given.
class TrayIcon : public QObject, public TrayIconUpdater {
    Q_OBJECT

public:
    using Available = std::function<bool()>;
    using Notify = std::function<void(const QString& title, const QString& text)>;

    // `notifyWithoutTray` shows a notification where the icon cannot.
    TrayIcon(std::function<void()> showSettings, std::function<void()> openTrayMenu,
             Available trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
             Notify notifyWithoutTray = {}, QObject* parent = nullptr);

    void UpdateTrayIcon(int operation, const QString& tip, bool active) override;
    void showFailure(bool failed) override;
    void notify(const QString& title, const QString& text) override;

    // The icon shown now; null without a notification area.
    QIcon shownIcon() const;

    void TrayIconNotify(QSystemTrayIcon::ActivationReason reason);

private:
    void fill(bool active, const QString& tip);
    void showIcon();

    std::function<void()> m_showSettings;
    std::function<void()> m_openTrayMenu;
    Available m_trayAvailable;
    Notify m_notifyWithoutTray;
    QIcon m_idle;
    QIcon m_active;
    QIcon m_failedIcon;
    bool m_shownActive = false;
    bool m_failed = false;
    QSystemTrayIcon* m_icon = nullptr;
};
