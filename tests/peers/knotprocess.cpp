/*
 * Sets up Knot DNS as a DNS test peer. It checks that knotd, keymgr and dig are executable and
 * generates two TSIG secrets with keymgr. It then writes knot.conf with those keys, two update
 * ACLs and two zones, and gives the command that runs knotd on it. Unlike the BIND setup, the key
 * entries are built here from the bare secrets, because only the secret is parsed from keymgr's
 * output. writeConfiguration runs before command, on the base class's first start, because the
 * configuration embeds port().
 */
#include "knotprocess.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString KNOTD = QStringLiteral("/usr/sbin/knotd");
const QString KEYMGR = QStringLiteral("/usr/sbin/keymgr");
const QString DIG = QStringLiteral("/usr/bin/dig");

// The secret of a new key, as "keymgr -t" prints it in its key section.
QString newSecret(const QString& name, const QProcessEnvironment& environment)
{
    QProcess keymgr;
    keymgr.setProcessEnvironment(environment);
    // "-t name hmac-sha256" makes keymgr generate a TSIG key and print it.
    keymgr.start(KEYMGR, {QStringLiteral("-t"), name, QStringLiteral("hmac-sha256")});
    // A run longer than 10 s or a nonzero exit gives an empty secret, which the caller treats as
    // failure.
    if (!keymgr.waitForFinished(10000) || keymgr.exitCode() != 0)
        return {};
    // In multiline mode, this matches a line that holds only "secret:" and a value, with optional
    // whitespace around them. The first such value is returned, or an empty string when there is
    // none.
    return QRegularExpression(QStringLiteral("^\\s*secret:\\s*(\\S+)\\s*$"),
                              QRegularExpression::MultilineOption)
        .match(QString::fromLatin1(keymgr.readAllStandardOutput()))
        .captured(1);
}

// A list item under "key:", indented to match the rest of knot.conf, e.g. "  - id: rivo-key", then
// its algorithm and secret lines.
QByteArray keyEntry(const QString& name, const QString& secret)
{
    return "  - id: " + name.toLatin1() +
           "\n"
           "    algorithm: hmac-sha256\n"
           "    secret: " +
           secret.toLatin1() + "\n";
}

} // namespace

QString KnotProcess::unavailableReason() const
{
    // The Knot programs are checked first and dig last, and only the first missing one is
    // reported, with the package that provides it.
    for (const QString& program : {KNOTD, KEYMGR}) {
        if (!QFileInfo(program).isExecutable())
            return QStringLiteral("%1 is not installed (scripts/install-deps installs knot)")
                .arg(program);
    }
    if (!QFileInfo(DIG).isExecutable())
        return QStringLiteral("%1 is not installed (scripts/install-deps installs bind9-dnsutils)")
            .arg(DIG);
    return {};
}

bool KnotProcess::writeConfiguration()
{
    // ownClock keeps libfaketime away from keymgr.
    const QString rivoSecret = newSecret(QStringLiteral("rivo-key"), ownClock());
    const QString otherSecret = newSecret(QStringLiteral("other-key"), ownClock());
    if (rivoSecret.isEmpty() || otherSecret.isEmpty()) {
        setError(QStringLiteral("keymgr made no key"));
        return false;
    }
    setKeySecret(rivoSecret);
    // folder is used as rundir, as the zone storage, and under "db" as the database storage. The
    // template's "%s.zone" resolves to a file such as home.test.zone in dir(), matching the files
    // written below. other-update has no update-type, so other-key may change any record in
    // locked.test. Logging goes to stderr at info level, and start captures it through the merged
    // channels.
    const QByteArray folder = dir().toUtf8();
    // As BIND's "grant rivo-key subdomain home.test. A AAAA": the key may
    // change the address records of names in the zone, nothing else.
    const QByteArray conf = "server:\n"
                            "  rundir: \"" +
                            folder +
                            "\"\n"
                            "  listen: 127.0.0.1@" +
                            QByteArray::number(port()) +
                            "\n"
                            "log:\n"
                            "  - target: stderr\n"
                            "    any: info\n"
                            "database:\n"
                            "  storage: \"" +
                            folder +
                            "/db\"\n"
                            "key:\n" +
                            keyEntry(QStringLiteral("rivo-key"), rivoSecret) +
                            keyEntry(QStringLiteral("other-key"), otherSecret) +
                            "acl:\n"
                            "  - id: rivo-update\n"
                            "    key: rivo-key\n"
                            "    action: update\n"
                            "    update-type: [A, AAAA]\n"
                            "  - id: other-update\n"
                            "    key: other-key\n"
                            "    action: update\n"
                            "template:\n"
                            "  - id: default\n"
                            "    storage: \"" +
                            folder +
                            "\"\n"
                            "    file: \"%s.zone\"\n"
                            "zone:\n"
                            "  - domain: home.test\n"
                            "    acl: rivo-update\n"
                            "  - domain: locked.test\n"
                            "    acl: other-update\n";
    const QDir at(dir());
    // The db folder is made first because the database storage points there. The first failure
    // stops the remaining writes.
    if (!at.mkpath(QStringLiteral("db")) || !writeText(at.filePath("knot.conf"), conf) ||
        !writeText(at.filePath("home.test.zone"), zoneText("home.test")) ||
        !writeText(at.filePath("locked.test.zone"), zoneText("locked.test"))) {
        setError(QStringLiteral("cannot write the configuration"));
        return false;
    }
    return true;
}

QStringList KnotProcess::command() const
{
    // Without a daemon flag knotd stays in the foreground, so start can watch its state and read
    // its output.
    return {KNOTD, QStringLiteral("-c"), QDir(dir()).filePath("knot.conf")};
}
