#include "bindprocess.h"

#include "childprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

namespace {

const QString NAMED = QStringLiteral("/usr/sbin/named");
const QString TSIG_KEYGEN = QStringLiteral("/usr/sbin/tsig-keygen");
const QString DIG = QStringLiteral("/usr/bin/dig");

// A port free for both TCP and UDP on 127.0.0.1.
quint16 freePort()
{
    for (int tries = 0; tries < 20; ++tries) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            continue;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
            return tcp.serverPort();
    }
    return 0;
}

// The environment of the test without what would put a child's clock off.
QProcessEnvironment ownClock()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name == QLatin1String("LD_PRELOAD") || name.startsWith(QLatin1String("FAKETIME")))
            environment.remove(name);
    }
    return environment;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray zoneText(const QByteArray& zone)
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

// The key statement tsig-keygen prints, and its secret.
std::pair<QByteArray, QString> newKey(const QString& name)
{
    QProcess keygen;
    keygen.setProcessEnvironment(ownClock());
    keygen.start(TSIG_KEYGEN, {QStringLiteral("-a"), QStringLiteral("hmac-sha256"), name});
    if (!keygen.waitForFinished(10000) || keygen.exitCode() != 0)
        return {};
    const QByteArray statement = keygen.readAllStandardOutput();
    const auto match = QRegularExpression(QStringLiteral("secret \"([^\"]+)\""))
                           .match(QString::fromLatin1(statement));
    return {statement, match.captured(1)};
}

} // namespace

BindProcess::BindProcess() = default;

BindProcess::~BindProcess()
{
    stop();
}

QString BindProcess::unavailableReason()
{
    for (const QString& program : {NAMED, TSIG_KEYGEN, DIG}) {
        if (!QFileInfo(program).isExecutable())
            return QStringLiteral("%1 is not installed (scripts/install-deps installs bind9 and "
                                  "bind9-dnsutils)")
                .arg(program);
    }
    return {};
}

QString BindProcess::hostField() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool BindProcess::writeConfiguration()
{
    const auto [rivoKey, rivoSecret] = newKey(QStringLiteral("rivo-key"));
    const auto [otherKey, otherSecret] = newKey(QStringLiteral("other-key"));
    if (rivoSecret.isEmpty() || otherSecret.isEmpty()) {
        m_error = QStringLiteral("tsig-keygen made no key");
        return false;
    }
    m_keySecret = rivoSecret;
    const QByteArray dir = m_dir.path().toUtf8();
    const QByteArray conf = "options {\n"
                            "  directory \"" +
                            dir +
                            "\";\n"
                            "  pid-file \"" +
                            dir +
                            "/named.pid\";\n"
                            "  listen-on port " +
                            QByteArray::number(m_port) +
                            " { 127.0.0.1; };\n"
                            "  listen-on-v6 { none; };\n"
                            "  recursion no;\n"
                            "  dnssec-validation no;\n"
                            "};\n"
                            "controls { };\n" +
                            rivoKey + otherKey +
                            "zone \"home.test\" { type primary; file \"home.test.zone\";\n"
                            "  update-policy { grant rivo-key subdomain home.test. A AAAA; }; };\n"
                            "zone \"locked.test\" { type primary; file \"locked.test.zone\";\n"
                            "  allow-update { key other-key; }; };\n";
    if (!writeText(m_dir.filePath("named.conf"), conf) ||
        !writeText(m_dir.filePath("home.test.zone"), zoneText("home.test")) ||
        !writeText(m_dir.filePath("locked.test.zone"), zoneText("locked.test"))) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    return true;
}

bool BindProcess::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    if (m_port == 0) {
        m_port = freePort();
        if (m_port == 0 || !writeConfiguration())
            return false;
    }
    m_process.setProcessEnvironment(ownClock());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(NAMED, {QStringLiteral("-g"), QStringLiteral("-n"), QStringLiteral("1"),
                            QStringLiteral("-c"), m_dir.filePath("named.conf")});
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Ready once it answers for its zone over TCP (it opens UDP at the same time).
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            m_error = QString::fromLocal8Bit(m_process.readAll());
            return false;
        }
        if (!dig(QStringLiteral("home.test"), QStringLiteral("SOA")).isEmpty())
            return true;
        QThread::msleep(100);
    }
    m_error =
        QStringLiteral("named did not answer: ") + QString::fromLocal8Bit(m_process.readAll());
    return false;
}

void BindProcess::stop()
{
    stopChild(m_process);
}

QStringList BindProcess::dig(const QString& name, const QString& type) const
{
    QProcess dig;
    dig.setProcessEnvironment(ownClock());
    dig.start(DIG, {QStringLiteral("@127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                    QStringLiteral("+short"), QStringLiteral("+tries=1"), QStringLiteral("+time=1"),
                    name, type});
    if (!dig.waitForFinished(5000) || dig.exitCode() != 0)
        return {};
    return QString::fromLatin1(dig.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
