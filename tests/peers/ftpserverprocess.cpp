/*
 * Turns Options into command-line flags for ftpserver.py, runs it through ScriptPeer and keeps the
 * one port the script reports. logIns reduces the peer's reported lines to the names of accepted
 * accounts.
 */
#include "ftpserverprocess.h"

FtpServerProcess::~FtpServerProcess()
{
    stop();
}

bool FtpServerProcess::start(const Options& options)
{
    QStringList arguments;
    // Each account becomes one flag, e.g. "--user alice:pw:/srv/a:elr", with its fields joined by
    // colons.
    for (const Account& account : options.accounts) {
        arguments << QStringLiteral("--user")
                  << QStringList{account.name, account.password, account.home, account.permissions}
                         .join(QLatin1Char(':'));
    }
    // Options left at their defaults add no flag.
    if (options.closeAfterUser)
        arguments << QStringLiteral("--close-after-user");
    if (!options.hangOn.isEmpty())
        arguments << QStringLiteral("--hang-on") << options.hangOn;
    if (options.failLogIns > 0)
        arguments << QStringLiteral("--fail-logins") << QString::number(options.failLogIns);
    if (options.failStores > 0)
        arguments << QStringLiteral("--fail-stores") << QString::number(options.failStores);
    if (!options.closeAfter.isEmpty())
        arguments << QStringLiteral("--close-after") << options.closeAfter;

    if (!m_peer.start(QStringLiteral("ftpserver.py"), arguments)) {
        m_error = m_peer.errorString();
        return false;
    }
    // Exactly one port is expected; otherwise the script is stopped so no server is left running.
    if (m_peer.ports().size() != 1) {
        m_error = QStringLiteral("the FTP server reported no port");
        stop();
        return false;
    }
    m_port = m_peer.ports().first();
    return true;
}

void FtpServerProcess::stop()
{
    m_peer.stop();
}

QString FtpServerProcess::hostField() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QStringList FtpServerProcess::logIns()
{
    // The server reports a log-in before the client can act on it; a short
    // wait takes in what is still in the pipe.
    QStringList logIns;
    for (const QString& line : m_peer.requests(100)) {
        // "login alice" gives "alice", since mid(6) skips the "login " prefix.
        if (line.startsWith(QStringLiteral("login ")))
            logIns << line.mid(6);
    }
    return logIns;
}
