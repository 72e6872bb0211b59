#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Debian's BIND 9 as a child process on 127.0.0.1 and a free port, with two
// dynamic zones and two TSIG keys made by tsig-keygen: "home.test" may be
// updated with the key "rivo-key" (its A and AAAA records, as the README
// grants it), "locked.test" only with "other-key".
// available() says why it cannot run.
class BindProcess {
public:
    BindProcess();
    BindProcess(const BindProcess&) = delete;
    BindProcess& operator=(const BindProcess&) = delete;
    ~BindProcess();

    // Empty when BIND can run here, otherwise the reason it cannot.
    static QString unavailableReason();

    // Starts the server. Started again after stop(), it keeps its port, keys
    // and zones. The server and the tools run with the machine's own clock,
    // even when the test's is put off with libfaketime.
    bool start();
    void stop();

    quint16 port() const { return m_port; }
    QString hostField() const; // "127.0.0.1:port"
    const QString& keySecret() const { return m_keySecret; }
    // The records of `type` that the server holds for `name`, as dig shows them.
    QStringList dig(const QString& name, const QString& type) const;
    const QString& errorString() const { return m_error; }

private:
    bool writeConfiguration();

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_keySecret;
    QString m_error;
};
