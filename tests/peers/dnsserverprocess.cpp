#include "dnsserverprocess.h"

#include "bindprocess.h"
#include "childprocess.h"
#include "knotprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

namespace {

const QString DIG = QStringLiteral("/usr/bin/dig");

// A port free for both TCP and UDP on 127.0.0.1.
quint16 freePort()
{
    // Listening on port 0 lets the system pick a TCP port, and the UDP bind must then succeed on
    // that same number. Up to 20 tries are made.
    for (int tries = 0; tries < 20; ++tries) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            continue;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
            return tcp.serverPort();
    }
    // 0 means no port was found, which start treats as failure.
    return 0;
}

} // namespace

DnsServerProcess::~DnsServerProcess()
{
    stop();
}

QProcessEnvironment DnsServerProcess::ownClock()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Drops LD_PRELOAD and every variable starting with FAKETIME, such as FAKETIME_NO_CACHE.
    for (const QString& name : environment.keys()) {
        if (name == QLatin1String("LD_PRELOAD") || name.startsWith(QLatin1String("FAKETIME")))
            environment.remove(name);
    }
    return environment;
}

bool DnsServerProcess::writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // False when the file cannot be opened or fewer bytes than the text's size were written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray DnsServerProcess::zoneText(const QByteArray& zone)
{
    return "$TTL 300\n"
           "@ IN SOA ns." +
           zone + ". admin." + zone +
           ". 1 3600 600 86400 60\n"
           "@ IN NS ns." +
           zone +
           ".\n"
           "ns IN A 127.0.0.1\n";
}

QString DnsServerProcess::hostField() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool DnsServerProcess::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    // A zero port marks the first start, so the configuration is written once and kept across
    // restarts.
    if (m_port == 0) {
        m_port = freePort();
        if (m_port == 0 || !writeConfiguration())
            return false;
    }
    const QStringList program = command();
    m_process.setProcessEnvironment(ownClock());
    // Merging the channels lets readAll below report the server's log as the error.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program.first(), program.mid(1));
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Ready once it answers for its zone.
    const QDeadlineTimer deadline(15000);
    // Polls every 100 ms for up to 15 s. If the process exits first, its output becomes the error.
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            m_error = QString::fromLocal8Bit(m_process.readAll());
            return false;
        }
        if (!dig(QStringLiteral("home.test"), QStringLiteral("SOA")).isEmpty())
            return true;
        QThread::msleep(100);
    }
    m_error = program.first() + QStringLiteral(" did not answer: ") +
              QString::fromLocal8Bit(m_process.readAll());
    return false;
}

void DnsServerProcess::stop()
{
    stopChild(m_process);
}

QStringList DnsServerProcess::dig(const QString& name, const QString& type) const
{
    QProcess dig;
    dig.setProcessEnvironment(ownClock());
    // +short prints only the record data, and +tries=1 +time=1 keep each poll to a single
    // one-second attempt.
    dig.start(DIG, {QStringLiteral("@127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                    QStringLiteral("+short"), QStringLiteral("+tries=1"), QStringLiteral("+time=1"),
                    name, type});
    // A timeout or nonzero exit gives an empty list, which start reads as not ready yet.
    if (!dig.waitForFinished(5000) || dig.exitCode() != 0)
        return {};
    return QString::fromLatin1(dig.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

std::vector<std::unique_ptr<DnsServerProcess>> everyDnsServer()
{
    std::vector<std::unique_ptr<DnsServerProcess>> servers;
    servers.push_back(std::make_unique<BindProcess>());
    servers.push_back(std::make_unique<KnotProcess>());
    return servers;
}
