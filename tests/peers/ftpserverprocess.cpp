#include "ftpserverprocess.h"

FtpServerProcess::~FtpServerProcess()
{
    stop();
}

bool FtpServerProcess::start(const Options& options)
{
    QStringList arguments{QStringLiteral(RIVO_FTPSERVER_SCRIPT),
                          QStringLiteral("--until-stdin-closes")};
    for (const Account& account : options.accounts) {
        arguments << QStringLiteral("--user")
                  << QStringList{account.name, account.password, account.home, account.permissions}
                         .join(QLatin1Char(':'));
    }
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

    // pyftpdlib is a Debian package, importable by the system interpreter only.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start /usr/bin/python3: ") + m_process.errorString();
        return false;
    }
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(15000)) {
            m_error = QStringLiteral("the FTP server did not report its port");
            stop();
            return false;
        }
    }
    bool ok = false;
    m_port = m_process.readLine().trimmed().toUShort(&ok);
    if (!ok) {
        m_error = QStringLiteral("the FTP server reported no port");
        stop();
        return false;
    }
    return true;
}

void FtpServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString FtpServerProcess::hostField() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QStringList FtpServerProcess::logIns()
{
    // The server reports a log-in before the client can act on it; a short
    // wait takes in what is still in the pipe.
    m_process.waitForReadyRead(100);
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("login ")))
            m_logIns << line.mid(6);
    }
    return m_logIns;
}
