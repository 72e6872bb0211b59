/*
 * Lists the machine's network interfaces, picks out the ppp dial-up links among them and hangs
 * them up. systemInterfaces folds the per-address entries of getifaddrs into one record per
 * interface, and isDialUpLink and isConnectedDialUpLink classify those records. Every public call
 * of LinuxDialUp lists the interfaces anew through m_source; no state is kept between calls. A
 * hang-up reads <pid directory>/<interface>.pid, turns its text into a process number and sends
 * that process SIGTERM, reporting each failure through the caller's note.
 */
#include "linuxdialup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ifaddrs.h>
#include <limits>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// pppd writes its process number and a line end: a few bytes are all a pid file holds.
constexpr qint64 PID_FILE_LIMIT = 32;

} // namespace

std::optional<pid_t> pidFromPidFile(const QByteArray& content)
{
    bool ok = false;
    // trimmed() drops the line end pppd writes, so "1234\n" gives 1234, while text such as "abc"
    // leaves ok false.
    const long long value = content.trimmed().toLongLong(&ok);
    // 0 and negative numbers would signal a process group or every process:
    // they never name one pppd.
    if (!ok || value <= 0 || value > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(value);
}

std::optional<std::vector<NetworkInterface>> systemInterfaces()
{
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return std::nullopt;
    // The list is freed by freeifaddrs on every return path below.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, freeifaddrs);

    // getifaddrs gives one entry per interface and address; fold them into one
    // record per interface.
    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        auto found =
            std::find_if(interfaces.begin(), interfaces.end(),
                         [&](const NetworkInterface& known) { return known.name == name; });
        // The first entry of a name creates the record with that entry's flags; later entries of
        // the same name can only add an address.
        if (found == interfaces.end())
            found =
                interfaces.insert(interfaces.end(), NetworkInterface{name, entry->ifa_flags, {}});
        // An entry without an address still creates its record, and only the first IPv4 address
        // found is kept.
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
            found->ipv4.isEmpty()) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
                found->ipv4 = QString::fromLatin1(text);
        }
    }
    return interfaces;
}

bool isDialUpLink(const NetworkInterface& interface)
{
    return interface.name.startsWith(QLatin1String("ppp")) && (interface.flags & IFF_UP) &&
           (interface.flags & IFF_POINTOPOINT);
}

bool isConnectedDialUpLink(const NetworkInterface& interface)
{
    return isDialUpLink(interface) && (interface.flags & IFF_RUNNING) && !interface.ipv4.isEmpty();
}

LinuxDialUp::LinuxDialUp(InterfaceSource source, QString pidDirectory)
    : m_source(std::move(source)), m_pidDirectory(std::move(pidDirectory))
{
}

std::optional<QString> LinuxDialUp::FindDialUpConnection() const
{
    const auto connection = connectedInterface();
    if (!connection)
        return std::nullopt;
    return connection->name;
}

QString LinuxDialUp::GetDialUpAddress() const
{
    const auto connection = connectedInterface();
    return connection ? connection->ipv4 : QString();
}

std::optional<NetworkInterface> LinuxDialUp::connectedInterface() const
{
    const auto interfaces = m_source();
    if (!interfaces)
        return std::nullopt;
    std::optional<NetworkInterface> connection;
    for (const NetworkInterface& interface : *interfaces) {
        if (!isConnectedDialUpLink(interface))
            continue;
        // Two connected links give no answer rather than one of them: with ppp0 and ppp1 both
        // connected, this returns none.
        if (connection)
            return std::nullopt;
        connection = interface;
    }
    return connection;
}

bool LinuxDialUp::HangUpAll(const std::function<void(const QString&)>& note)
{
    const auto interfaces = m_source();
    // False means only that the interfaces could not be listed; the trouble of a single hang-up
    // goes to note instead.
    if (!interfaces)
        return false;
    for (const NetworkInterface& interface : *interfaces) {
        // isDialUpLink and not the connected test, so a link still negotiating its address is hung
        // up too.
        if (isDialUpLink(interface))
            hangUp(interface.name, note);
    }
    return true;
}

void LinuxDialUp::hangUp(const QString& interfaceName,
                         const std::function<void(const QString&)>& note) const
{
    // With the default directory, ppp0 gives "/run/ppp0.pid".
    const QString pidPath = QDir(m_pidDirectory).filePath(interfaceName + QLatin1String(".pid"));
    QFile pidFile(pidPath);
    if (!pidFile.open(QIODevice::ReadOnly)) {
        note(QCoreApplication::translate("LinuxDialUp", "! %1 を切断できません。%2 を読めません。")
                 .arg(interfaceName, pidPath));
        return;
    }
    // At most PID_FILE_LIMIT bytes are read, however large the file is.
    const auto pid = pidFromPidFile(pidFile.read(PID_FILE_LIMIT));
    if (!pid) {
        note(QCoreApplication::translate("LinuxDialUp",
                                         "! %1 を切断できません。%2 にプロセス番号がありません。")
                 .arg(interfaceName, pidPath));
        return;
    }
    // A successful kill sends no note: it only means the signal was delivered.
    if (kill(*pid, SIGTERM) == 0)
        return;
    // errno is saved at once, before the translate and arg calls below can change it.
    const int error = errno;
    if (error == ESRCH) {
        note(QCoreApplication::translate(
                 "LinuxDialUp", "! %1 を切断できません。%2 のプロセス %3 はもうありません。")
                 .arg(interfaceName, pidPath)
                 .arg(*pid));
    } else {
        note(QCoreApplication::translate(
                 "LinuxDialUp", "! %1 を切断できません。プロセス %2 に終了を求められません（%3）。")
                 .arg(interfaceName)
                 .arg(*pid)
                 .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
}
