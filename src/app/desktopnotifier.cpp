#include "desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");

// The service's own time, which the desktop's settings may set.
constexpr int DEFAULT_EXPIRY = -1;

} // namespace

DesktopNotifier::DesktopNotifier(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

QDBusConnection& DesktopNotifier::bus()
{
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    return *m_bus;
}

void DesktopNotifier::notify(const QString& title, const QString& text)
{
    if (!bus().isConnected())
        return;
    if (m_bodyMarkup) {
        send({title, text});
        return;
    }
    m_waiting << Notice{title, text};
    askCapabilities();
}

// A service that reads markup would take a "<" or "&" of a review name as
// the start of a tag; one that does not shows the text as it is.
void DesktopNotifier::askCapabilities()
{
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_askingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            // No service now: these notices are dropped, and the next one
            // asks again, when a service may have started.
            m_waiting.clear();
            return;
        }
        m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        const QList<Notice> waiting = std::exchange(m_waiting, {});
        for (const Notice& notice : waiting)
            send(notice);
    });
}

void DesktopNotifier::send(const Notice& notice)
{
    const QString body = *m_bodyMarkup ? notice.text.toHtmlEscaped() : notice.text;
    QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("rivo")}};
    call << QStringLiteral("RIVO") << m_lastId << QStringLiteral("rivo") << notice.title << body
         << QStringList() << hints << DEFAULT_EXPIRY;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            return;
        m_lastId = reply.value();
        emit shown(m_lastId);
    });
}
