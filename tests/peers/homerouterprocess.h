#pragma once

#include <QProcess>
#include <QString>

// The real miniupnpd as the home router, between this process's network
// namespace (the home network, 192.168.77.10) and a provider's that tells the
// router its public address (homerouter.py). The process must be in a network
// namespace of its own: its default route and an interface are added there.
class HomeRouterProcess {
public:
    HomeRouterProcess() = default;
    HomeRouterProcess(const HomeRouterProcess&) = delete;
    HomeRouterProcess& operator=(const HomeRouterProcess&) = delete;
    ~HomeRouterProcess();

    enum class Start { Ready, Skipped, Failed };
    // Starts the router with that public address; why() tells why it was
    // skipped or failed.
    Start start(const QString& publicAddress);
    const QString& why() const { return m_why; }

    // The provider hands out a new public address and the router is told to
    // look again, as after its line reconnects.
    bool changePublicAddress(const QString& address);
    // miniupnpd restarts, with that public address by then, and on that HTTP
    // port (the first one when 0).
    bool restart(const QString& publicAddress, quint16 httpPort = 0);
    // Writes out what miniupnpd wrote so far, to explain a failure.
    void showLog();

private:
    bool command(const QByteArray& line);

    QProcess m_process;
    QString m_why;
};
