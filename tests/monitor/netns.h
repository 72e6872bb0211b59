#pragma once

#include <QString>
#include <QStringList>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

struct NetworkInterface;

// Enters a network namespace of this process's own, so that the machine's
// interfaces are never seen or touched. It must run while the process has one
// thread only, as unshare(2) moves just the calling thread. Gives the reason
// when the machine does not allow it, empty when it worked.
QString enterOwnNetworkNamespace();

// ip(8) of iproute2, or empty when it is not installed.
QString ipProgram();

// Runs ip(8) inside the namespace; a failure is written out and gives false.
bool ip(const QStringList& arguments);

// The interface of that name as the dial-up layer lists it.
std::optional<NetworkInterface> interfaceNamed(const QString& name);

// Waits until the kernel reports the interface RUNNING (or no longer): the
// link state settles shortly after the interface goes up.
bool waitForRunning(const QString& name, bool running);

// A TUN interface held open by this process, as pppd holds its ppp unit.
class TunInterface {
public:
    explicit TunInterface(const QString& name) : m_name(name)
    {
        m_fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
        ifreq request{};
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strncpy(request.ifr_name, name.toLatin1().constData(), IFNAMSIZ - 1);
        if (m_fd >= 0 && ioctl(m_fd, TUNSETIFF, &request) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~TunInterface()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (m_persistent)
            ip({"link", "del", m_name});
    }
    TunInterface(const TunInterface&) = delete;
    TunInterface& operator=(const TunInterface&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Brings the interface up as a point-to-point link with the address.
    bool connect(const QString& local, const QString& peer)
    {
        return ip({"addr", "add", local, "peer", peer, "dev", m_name}) &&
               ip({"link", "set", m_name, "up"}) && waitForRunning(m_name, true);
    }

    bool changeAddress(const QString& local, const QString& peer)
    {
        return ip({"addr", "flush", "dev", m_name}) &&
               ip({"addr", "add", local, "peer", peer, "dev", m_name});
    }

    // Lets go of the interface but keeps it, up and with its address, as a
    // link whose process died: it loses its carrier.
    bool abandon()
    {
        if (ioctl(m_fd, TUNSETPERSIST, 1) != 0)
            return false;
        m_persistent = true;
        close(m_fd);
        m_fd = -1;
        return waitForRunning(m_name, false);
    }

private:
    QString m_name;
    int m_fd = -1;
    bool m_persistent = false;
};
