#pragma once

#include "scriptpeer.h"

#include <QList>
#include <QString>
#include <QStringList>

// The test FTP server (ftpserver.py, pyftpdlib) as a child process on
// 127.0.0.1 and a free port. Stopped by stop() or the destructor.
class FtpServerProcess {
public:
    struct Account {
        QString name;
        QString password;
        QString home;
        QString permissions = QStringLiteral("elradfmwMT"); // drop "e": no CWD, "w": no STOR
    };
    struct Options {
        QList<Account> accounts = {};
        bool closeAfterUser = false;
        QString hangOn = {};     // a command never answered, or "CONNECT": no welcome
        int failLogIns = 0;      // the first N passwords are refused, right or wrong
        int failStores = 0;      // the first N uploads are refused
        QString closeAfter = {}; // the connection closes after each reply to this command
    };

    FtpServerProcess() = default;
    FtpServerProcess(const FtpServerProcess&) = delete;
    FtpServerProcess& operator=(const FtpServerProcess&) = delete;
    ~FtpServerProcess();

    // Starts the server and waits until it listens. False with errorString()
    // when it does not come up.
    bool start(const Options& options);
    void stop();

    quint16 port() const { return m_port; }
    QString hostField() const; // "127.0.0.1:port", as a review's server field
    // The log-ins the server has accepted so far, by account name.
    QStringList logIns();
    const QString& errorString() const { return m_error; }

private:
    ScriptPeer m_peer;
    quint16 m_port = 0;
    QString m_error;
};
