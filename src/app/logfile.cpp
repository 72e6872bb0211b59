#include "logfile.h"

#include "clock.h"
#include "tracewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr QFileDevice::Permissions OWNER_ONLY = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

LogFile::LogFile(QString path, const Clock& clock, qint64 capBytes)
    : m_path(std::move(path)), m_clock(clock), m_capBytes(capBytes)
{
}

QString LogFile::defaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/VEQ/RIVO/rivo.log");
}

bool LogFile::append(const QString& entry)
{
    const QByteArray line =
        (m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + traceLine(entry))
            .toUtf8() +
        '\n';
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()) || !rotateIfFull(line.size()))
        return false;
    QFile file(m_path);
    // Created for the owner alone; an older file made with wider rights is
    // narrowed, since the trace names servers and accounts.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, OWNER_ONLY))
        return false;
    if (file.permissions() != OWNER_ONLY)
        file.setPermissions(OWNER_ONLY);
    return file.write(line) == line.size();
}

bool LogFile::rotateIfFull(qint64 incoming)
{
    const QFileInfo info(m_path);
    if (!info.exists() || info.size() == 0 || info.size() + incoming <= m_capBytes)
        return true;
    const QString previous = m_path + QStringLiteral(".1");
    QFile::remove(previous);
    return QFile::rename(m_path, previous);
}
