#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// Desktop notifications through the freedesktop notification service on the
// session bus, for desktops whose notification area cannot show them (or
// that have none). Calls never wait for the service: a missing bus or
// service leaves the notification unshown and the program as it was.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    // Without a bus of its own the notifier uses the session bus, joined at
    // the first notification: a program that never needs one never joins.
    explicit DesktopNotifier(std::optional<QDBusConnection> bus = std::nullopt,
                             QObject* parent = nullptr);

    // The notification replaces the one this notifier showed before, so that
    // a recovery takes the place of the failure it ends.
    void notify(const QString& title, const QString& text);

signals:
    // The service took a notification and gave it this id.
    void shown(uint id);

private:
    struct Notice {
        QString title;
        QString text;
    };

    void askCapabilities();
    void send(const Notice& notice);

    QDBusConnection& bus();

    std::optional<QDBusConnection> m_bus;
    std::optional<bool> m_bodyMarkup; // unknown until the service says
    bool m_askingCapabilities = false;
    QList<Notice> m_waiting; // notices that wait for the capabilities
    uint m_lastId = 0;
};
