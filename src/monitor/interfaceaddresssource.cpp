/*
 * Finds the address one named network interface publishes, or says why there is none.
 * systemInterfaceStates snapshots the system's interfaces, and publishedAddress picks the address
 * from one snapshot entry. InterfaceAddressSource takes a fresh snapshot on every currentAddress
 * call. It leaves its explanation in m_problem and m_note, which stay until the next call. A
 * LinkChangeWatcher for the same name turns kernel reports into the changed signal.
 */
#include "interfaceaddresssource.h"

#include "addressanswer.h"
#include "linkchangewatcher.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>

std::vector<InterfaceState> systemInterfaceStates()
{
    std::vector<InterfaceState> states;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        InterfaceState state{interface.name(),
                             interface.flags().testFlag(QNetworkInterface::IsUp),
                             interface.flags().testFlag(QNetworkInterface::IsRunning),
                             {}};
        // An address counts as deprecated once its preferred lifetime has expired.
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            state.addresses.append(
                {entry.ip(), entry.isTemporary(), entry.preferredLifetime().hasExpired()});
        states.push_back(std::move(state));
    }
    return states;
}

std::optional<QString> publishedAddress(const InterfaceState& interface, bool ipv6)
{
    if (!interface.up || !interface.running)
        return std::nullopt;
    const auto protocol = ipv6 ? QAbstractSocket::IPv6Protocol : QAbstractSocket::IPv4Protocol;
    for (const InterfaceAddress& entry : interface.addresses) {
        const QHostAddress& address = entry.address;
        // isGlobal still accepts private and unique local ranges, so such addresses can be
        // returned; currentAddress adds a note for them.
        if (address.protocol() != protocol || !address.isGlobal() || address.isLinkLocal())
            continue;
        if (ipv6 && (entry.temporary || entry.deprecated))
            continue;
        // The first address that passes wins, in the snapshot's order.
        return address.toString();
    }
    return std::nullopt;
}

InterfaceAddressSource::InterfaceAddressSource(QString interfaceName, bool ipv6,
                                               InterfaceStates states, QObject* parent)
    : AddressSource(parent), m_interfaceName(std::move(interfaceName)), m_ipv6(ipv6),
      m_states(std::move(states)), m_watcher(new LinkChangeWatcher(m_interfaceName, this))
{
    connect(m_watcher, &LinkChangeWatcher::linkChanged, this, &AddressSource::changed);
}

InterfaceAddressSource::~InterfaceAddressSource() = default;

bool InterfaceAddressSource::reportsChangesAtOnce() const
{
    return m_watcher->isListening();
}

std::optional<QString> InterfaceAddressSource::currentAddress()
{
    // Only the first interface with that name is looked at.
    for (const InterfaceState& interface : m_states()) {
        if (interface.name != m_interfaceName)
            continue;
        const std::optional<QString> address = publishedAddress(interface, m_ipv6);
        m_note.clear();
        // The problem follows publishedAddress's tests: a link that is not up and running, else no
        // usable address of the asked family.
        if (address)
            m_problem.clear();
        else if (!interface.up || !interface.running)
            m_problem = tr("インターフェース %1 はダウンしています").arg(m_interfaceName);
        else if (m_ipv6)
            m_problem = tr("インターフェース %1 にはグローバル IPv6 アドレスがありません")
                            .arg(m_interfaceName);
        else
            m_problem =
                tr("インターフェース %1 には IPv4 アドレスがありません").arg(m_interfaceName);
        // A site for the home network alone is the user's to choose: it is
        // published all the same.
        if (const AddressReach reach =
                address ? reachOf(QHostAddress(*address)) : AddressReach::Internet;
            reach != AddressReach::Internet)
            m_note = tr("インターフェース %1 のアドレス %2 は%3。インターネットからは届きませんが、"
                        "選ばれたとおり公開します")
                         .arg(m_interfaceName, *address, reachText(reach));
        // The address is returned whatever its reach; the note only informs.
        return address;
    }
    // No interface of that name is in the snapshot, so there is no address to note.
    m_note.clear();
    m_problem = tr("インターフェース %1 がありません").arg(m_interfaceName);
    return std::nullopt;
}
