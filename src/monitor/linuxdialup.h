#pragma once

#include "dialup.h"

#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

// One network interface as the machine lists it.
struct NetworkInterface {
    QString name;
    unsigned int flags = 0; // IFF_* of <net/if.h>
    QString ipv4;           // its first IPv4 address in dotted form, empty when it has none
};

// Lists the machine's network interfaces, or nothing when they cannot be
// enumerated.
using InterfaceSource = std::function<std::optional<std::vector<NetworkInterface>>()>;

// The interfaces of the network namespace this process lives in, by getifaddrs(3).
std::optional<std::vector<NetworkInterface>> systemInterfaces();

// The process number in the text of a pid file, or none when the text holds
// no positive number.
std::optional<pid_t> pidFromPidFile(const QByteArray& content);

// A dial-up link is a point-to-point interface named "ppp…" that is up: pppd
// creates it for a call and removes it when the call ends.
bool isDialUpLink(const NetworkInterface& interface);

// The dial-up connection in use is a link that is also RUNNING (it has a live
// carrier: pppd holds it, where a link left behind by a dead process shows
// NO-CARRIER) and has its IPv4 address, so IPCP has finished.
bool isConnectedDialUpLink(const NetworkInterface& interface);

// The dial-up layer of Linux: the connection is the one connected ppp
// interface, and a hang-up asks its pppd to end the call with SIGTERM, through
// the pid file that pppd keeps as <pid directory>/<interface>.pid.
class LinuxDialUp : public DialUp {
public:
    explicit LinuxDialUp(InterfaceSource source = systemInterfaces,
                         QString pidDirectory = QStringLiteral("/run"));

    // The name of the connected interface; none when there is none, when
    // there are two or more, or when the interfaces cannot be listed.
    std::optional<QString> FindDialUpConnection() const override;
    QString GetDialUpAddress() const override;

    // Hangs up every dial-up link, also when two or more are up and also one
    // that is still negotiating its address. A pid file that is missing, holds
    // no process number or names a process that is gone is noted with "! ".
    bool HangUpAll(const std::function<void(const QString&)>& note) override;

private:
    std::optional<NetworkInterface> connectedInterface() const;
    void hangUp(const QString& interfaceName,
                const std::function<void(const QString&)>& note) const;

    InterfaceSource m_source;
    QString m_pidDirectory;
};
