/*
 * Sets up BIND 9 as a DNS test peer. It checks that named, tsig-keygen and dig are executable,
 * then writes named.conf with two freshly made TSIG keys and two primary zones. It also gives the
 * command that runs named on that file. The base class's start calls writeConfiguration only on
 * the first start, after a port is chosen, because the configuration embeds port(). The key
 * statements tsig-keygen prints go into named.conf as they are, and only rivo-key's secret is kept
 * for the tests.
 */
#include "bindprocess.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString NAMED = QStringLiteral("/usr/sbin/named");
const QString TSIG_KEYGEN = QStringLiteral("/usr/sbin/tsig-keygen");
const QString DIG = QStringLiteral("/usr/bin/dig");

// The key statement tsig-keygen prints, and its secret.
std::pair<QByteArray, QString> newKey(const QString& name, const QProcessEnvironment& environment)
{
    QProcess keygen;
    keygen.setProcessEnvironment(environment);
    keygen.start(TSIG_KEYGEN, {QStringLiteral("-a"), QStringLiteral("hmac-sha256"), name});
    // A run longer than 10 s or a nonzero exit gives an empty pair, which the caller detects
    // through the empty secret.
    if (!keygen.waitForFinished(10000) || keygen.exitCode() != 0)
        return {};
    const QByteArray statement = keygen.readAllStandardOutput();
    // The capture is the quoted text after "secret". With no match, captured(1) is empty, so
    // output without a secret also counts as a failure.
    const auto match = QRegularExpression(QStringLiteral("secret \"([^\"]+)\""))
                           .match(QString::fromLatin1(statement));
    return {statement, match.captured(1)};
}

} // namespace

QString BindProcess::unavailableReason() const
{
    // Checks the programs in this order and reports only the first one that is missing.
    for (const QString& program : {NAMED, TSIG_KEYGEN, DIG}) {
        if (!QFileInfo(program).isExecutable())
            return QStringLiteral("%1 is not installed (scripts/install-deps installs bind9 and "
                                  "bind9-dnsutils)")
                .arg(program);
    }
    return {};
}

bool BindProcess::writeConfiguration()
{
    // ownClock keeps libfaketime away from tsig-keygen. other-key is a second key so that
    // locked.test accepts updates, but never with rivo-key.
    const auto [rivoKey, rivoSecret] = newKey(QStringLiteral("rivo-key"), ownClock());
    const auto [otherKey, otherSecret] = newKey(QStringLiteral("other-key"), ownClock());
    if (rivoSecret.isEmpty() || otherSecret.isEmpty()) {
        setError(QStringLiteral("tsig-keygen made no key"));
        return false;
    }
    // Only rivo-key's secret is exposed through keySecret().
    setKeySecret(rivoSecret);
    const QByteArray folder = dir().toUtf8();
    const QByteArray conf = "options {\n"
                            "  directory \"" +
                            folder +
                            "\";\n"
                            "  pid-file \"" +
                            folder +
                            "/named.pid\";\n"
                            "  listen-on port " +
                            QByteArray::number(port()) +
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
    const QDir at(dir());
    // Short-circuits, so the first file that cannot be written stops the rest.
    if (!writeText(at.filePath("named.conf"), conf) ||
        !writeText(at.filePath("home.test.zone"), zoneText("home.test")) ||
        !writeText(at.filePath("locked.test.zone"), zoneText("locked.test"))) {
        setError(QStringLiteral("cannot write the configuration"));
        return false;
    }
    return true;
}

QStringList BindProcess::command() const
{
    // -g keeps named in the foreground with its log on stderr, which start merges into what it
    // reads on failure. -n 1 limits it to one worker.
    return {NAMED,
            QStringLiteral("-g"),
            QStringLiteral("-n"),
            QStringLiteral("1"),
            QStringLiteral("-c"),
            QDir(dir()).filePath("named.conf")};
}
