/*
 * Helpers for tests that build real interfaces: moving into a private network namespace, running
 * ip(8), and polling the interface list that the dial-up layer reads until a link's RUNNING flag
 * settles.
 */
#include "netns.h"

#include "linuxdialup.h"

#include <QDebug>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

QString enterOwnNetworkNamespace()
{
    // Each check returns the reason to skip. Root is checked first because unshare and creating
    // TUN devices both need it.
    if (geteuid() != 0)
        return QStringLiteral("creating network interfaces needs root");
    if (access("/dev/net/tun", R_OK | W_OK) != 0)
        return QStringLiteral("this machine has no usable /dev/net/tun");
    if (unshare(CLONE_NEWNET) != 0)
        return QStringLiteral("network namespaces are not available here: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString ipProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ip"),
                                          {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

bool ip(const QStringList& arguments)
{
    QProcess process;
    process.start(ipProgram(), arguments);
    // A timeout, a crash and a non-zero exit all count as failure; the 10 s limit keeps a hung ip
    // from stalling the test.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << "ip" << arguments.join(' ')
                             << "failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

std::optional<NetworkInterface> interfaceNamed(const QString& name)
{
    // A failed listing counts as no interfaces, so the name is simply not found.
    for (const NetworkInterface& interface :
         systemInterfaces().value_or(std::vector<NetworkInterface>{})) {
        if (interface.name == name)
            return interface;
    }
    return std::nullopt;
}

bool waitForRunning(const QString& name, bool running)
{
    // Polls until qWaitFor's default timeout. An interface that is missing never satisfies the
    // wait, even when running is false.
    return QTest::qWaitFor([&] {
        const auto interface = interfaceNamed(name);
        return interface && bool(interface->flags & IFF_RUNNING) == running;
    });
}
