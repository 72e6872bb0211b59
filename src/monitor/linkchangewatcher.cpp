/*
 * Watches a Linux netlink route socket for link and address events, and emits linkChanged when one
 * concerns an interface whose name the predicate accepts. Address events carry only an interface
 * index, so m_indexes keeps the indexes of matching interfaces. The set is seeded from
 * if_nameindex at construction and updated from link events. Each time the socket is readable,
 * readMessages drains it and emits at most once. If the socket cannot be opened or bound, no
 * notifier is made and no signal comes.
 */
#include "linkchangewatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The name in an RTM_*LINK message, or empty.
QString linkName(const nlmsghdr* header)
{
    // RTA_OK checks each attribute against the bytes left, so a truncated message ends the walk
    // with an empty name.
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(header));
    int length = static_cast<int>(IFLA_PAYLOAD(header));
    for (const rtattr* attribute = IFLA_RTA(info); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == IFLA_IFNAME)
            return QString::fromLocal8Bit(static_cast<const char*>(RTA_DATA(attribute)));
    }
    return {};
}

QString nameOfIndex(int index)
{
    // The result is empty when the index names no interface any more, as after a removal.
    char name[IF_NAMESIZE] = {};
    return if_indextoname(static_cast<unsigned>(index), name) ? QString::fromLocal8Bit(name)
                                                              : QString();
}

} // namespace

LinkChangeWatcher::LinkChangeWatcher(QString interfaceName, QObject* parent)
    : LinkChangeWatcher(NameMatch([name = std::move(interfaceName)](const QString& candidate) {
                            return candidate == name;
                        }),
                        parent)
{
}

LinkChangeWatcher* LinkChangeWatcher::forDialUpLinks(QObject* parent)
{
    return new LinkChangeWatcher(
        NameMatch([](const QString& name) { return name.startsWith(QLatin1String("ppp")); }),
        parent);
}

LinkChangeWatcher::LinkChangeWatcher(NameMatch watches, QObject* parent)
    : QObject(parent), m_watches(std::move(watches))
{
    // Non-blocking, so readMessages reads until recv fails instead of waiting for the next event.
    m_socket = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_socket < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(m_socket);
        m_socket = -1;
        return;
    }
    // Seeding lets address events for interfaces that already existed be matched by index.
    if (struct if_nameindex* const interfaces = if_nameindex()) {
        for (const struct if_nameindex* interface = interfaces; interface->if_index != 0;
             ++interface) {
            if (m_watches(QString::fromLocal8Bit(interface->if_name)))
                m_indexes.insert(static_cast<int>(interface->if_index));
        }
        if_freenameindex(interfaces);
    }
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinkChangeWatcher::readMessages);
}

LinkChangeWatcher::~LinkChangeWatcher()
{
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    if (m_socket >= 0)
        close(m_socket);
}

void LinkChangeWatcher::readMessages()
{
    bool changed = false;
    // Aligned for nlmsghdr because the headers are read in place.
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        const ssize_t received = recv(m_socket, buffer, sizeof buffer, 0);
        if (received < 0) {
            // The kernel dropped messages for a full queue: what was lost may
            // have been ours.
            if (errno == ENOBUFS)
                changed = true;
            // After a queue overflow, reading goes on with what the kernel kept. Any other error,
            // including the empty non-blocking socket's, ends the drain.
            if (errno == EINTR || errno == ENOBUFS)
                continue;
            break;
        }
        if (received == 0)
            break;
        int length = static_cast<int>(received);
        // One datagram may hold several messages; NLMSG_OK stops at the first that does not fit
        // the bytes left.
        for (const auto* header = reinterpret_cast<const nlmsghdr*>(buffer);
             NLMSG_OK(header, length); header = NLMSG_NEXT(header, length)) {
            if (concernsInterface(header))
                changed = true;
        }
    }
    if (changed)
        emit linkChanged();
}

bool LinkChangeWatcher::concernsInterface(const void* message)
{
    const auto* header = static_cast<const nlmsghdr*>(message);
    switch (header->nlmsg_type) {
    case RTM_NEWLINK:
    case RTM_DELLINK: {
        // A message too short for its body is ignored before any field is read.
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            return false;
        const int index = static_cast<const ifinfomsg*>(NLMSG_DATA(header))->ifi_index;
        // A matching link is tracked while it exists and dropped when deleted; either way it
        // counts as a change.
        if (m_watches(linkName(header))) {
            if (header->nlmsg_type == RTM_NEWLINK)
                m_indexes.insert(index);
            else
                m_indexes.remove(index);
            return true;
        }
        // A renamed interface no longer is one watched.
        return m_indexes.remove(index);
    }
    case RTM_NEWADDR:
    case RTM_DELADDR: {
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
            return false;
        const int index =
            static_cast<int>(static_cast<const ifaddrmsg*>(NLMSG_DATA(header))->ifa_index);
        // An untracked index is looked up by the name it has now.
        return m_indexes.contains(index) || m_watches(nameOfIndex(index));
    }
    default:
        return false;
    }
}
