/*
 * Drives homerouter.py over a line protocol on its standard input and output. start reads one
 * status line. Each later command writes one line and waits for one reply line, which counts as
 * success only when it is "OK". Standard error is forwarded to the test's own, so the script's
 * messages show directly.
 */
#include "homerouterprocess.h"

#include "childprocess.h"

HomeRouterProcess::~HomeRouterProcess()
{
    // Closing its input makes the script tear the namespaces down itself.
    m_process.closeWriteChannel();
    // Gives the teardown 10 s before the process is ended by force.
    if (!m_process.waitForFinished(10000))
        stopChild(m_process);
}

HomeRouterProcess::Start HomeRouterProcess::start(const QString& publicAddress)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(RIVO_PEERS_DIR "/homerouter.py"),
                     QStringLiteral("--public-address"), publicAddress});
    if (!m_process.waitForStarted(10000)) {
        m_why = QStringLiteral("cannot start /usr/bin/python3: ") + m_process.errorString();
        return Start::Failed;
    }
    // Waits for a whole line, allowing up to 30 s between reads.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(30000)) {
            m_why = QStringLiteral("the home router did not come up");
            return Start::Failed;
        }
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    // The text after the first space, so "SKIP reason" gives why() "reason". A line without a
    // space gives an empty reason.
    m_why = line.section(u' ', 1);
    if (line.startsWith(QLatin1String("READY")))
        return Start::Ready;
    // Any line that starts with neither READY nor SKIP counts as a failure.
    return line.startsWith(QLatin1String("SKIP")) ? Start::Skipped : Start::Failed;
}

bool HomeRouterProcess::changePublicAddress(const QString& address)
{
    return command("ADDRESS " + address.toLatin1());
}

bool HomeRouterProcess::restart(const QString& publicAddress, quint16 httpPort)
{
    // The port is appended only when nonzero, giving "RESTART <address> <port>" or just "RESTART
    // <address>".
    return command("RESTART " + publicAddress.toLatin1() +
                   (httpPort ? ' ' + QByteArray::number(httpPort) : QByteArray()));
}

void HomeRouterProcess::showLog()
{
    // The reply is read but not checked.
    command("LOG");
}

bool HomeRouterProcess::command(const QByteArray& line)
{
    m_process.write(line + '\n');
    // False when no complete reply line arrives within 30 s of the last read.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(30000))
            return false;
    }
    return m_process.readLine().trimmed() == "OK";
}
