#pragma once

#include "addresssource.h"

#include <QHostAddress>
#include <QList>
#include <functional>
#include <optional>
#include <vector>

class LinkChangeWatcher;

// One address of an interface, with what the kernel says of it.
struct InterfaceAddress {
    QHostAddress address;
    bool temporary = false;  // an IPv6 privacy address that changes by itself
    bool deprecated = false; // still valid but no longer to be used for new connections
};

// An interface as the address source sees it.
struct InterfaceState {
    QString name;
    bool up = false;
    bool running = false;
    QList<InterfaceAddress> addresses;
};

using InterfaceStates = std::function<std::vector<InterfaceState>()>;

// The interfaces of the network namespace this process lives in.
std::vector<InterfaceState> systemInterfaceStates();

// The address the interface publishes: the first global IPv4 address, or with
// ipv6 the first global IPv6 address that is neither temporary nor deprecated.
// None while the interface is not up and running.
std::optional<QString> publishedAddress(const InterfaceState& interface, bool ipv6);

// The address of one named network interface, as a server that gets its
// address by DHCP or on a line without dial-up has it. Changes of the link or
// its addresses come from the kernel at once.
class InterfaceAddressSource : public AddressSource {
    Q_OBJECT

public:
    InterfaceAddressSource(QString interfaceName, bool ipv6,
                           InterfaceStates states = systemInterfaceStates,
                           QObject* parent = nullptr);
    ~InterfaceAddressSource() override;

    std::optional<QString> currentAddress() override;
    QString whyNoAddress() const override { return m_problem; }
    QString addressNote() const override { return m_note; }
    bool reportsChangesAtOnce() const override;

private:
    QString m_interfaceName;
    bool m_ipv6;
    InterfaceStates m_states;
    LinkChangeWatcher* m_watcher;
    QString m_problem;
    QString m_note;
};
