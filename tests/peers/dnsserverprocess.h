#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real name server as a child process on 127.0.0.1 and a free port, with two
// dynamic zones and two TSIG keys made by the server's own tool: "home.test"
// may be updated with the key "rivo-key" (its A and AAAA records, as the
// README grants it), "locked.test" only with "other-key". Started again after
// stop(), it keeps its port, keys and zones. The server and the tools run
// with the machine's own clock, even when the test's is put off with
// libfaketime.
class DnsServerProcess {
public:
    DnsServerProcess() = default;
    DnsServerProcess(const DnsServerProcess&) = delete;
    DnsServerProcess& operator=(const DnsServerProcess&) = delete;
    virtual ~DnsServerProcess();

    // "BIND", "Knot": what a test row names it by.
    virtual QString name() const = 0;
    // Empty when the server can run here, otherwise the reason it cannot.
    virtual QString unavailableReason() const = 0;

    bool start();
    void stop();

    quint16 port() const { return m_port; }
    QString hostField() const; // "127.0.0.1:port"
    const QString& keySecret() const { return m_keySecret; }
    // The records of `type` that the server holds for `name`, as dig shows them.
    QStringList dig(const QString& name, const QString& type) const;
    const QString& errorString() const { return m_error; }

protected:
    // Writes the configuration, the keys and the zones into dir(), keeping the
    // secret of "rivo-key" with setKeySecret(). False with the reason set.
    virtual bool writeConfiguration() = 0;
    // The server's program and its arguments, to run in the foreground.
    virtual QStringList command() const = 0;

    QString dir() const { return m_dir.path(); }
    void setKeySecret(const QString& secret) { m_keySecret = secret; }
    void setError(const QString& error) { m_error = error; }

    static bool writeText(const QString& path, const QByteArray& text);
    static QByteArray zoneText(const QByteArray& zone);
    // The environment of the test without what would put a child's clock off.
    static QProcessEnvironment ownClock();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_keySecret;
    QString m_error;
};

// Every kind of server the tests can run here, each with the reason it cannot
// run when it cannot.
std::vector<std::unique_ptr<DnsServerProcess>> everyDnsServer();
