#include "logfile.h"

#include "clock.h"
#include "ownfile.h"
#include "tracewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!write(line))
        return false;
    m_refusal.clear();
    m_refusalTold = false;
    return true;
}

bool LogFile::write(const QByteArray& line)
{
    QString problem;
    int fd = openOwnFile(m_path, O_APPEND | O_CREAT, problem);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0 &&
        status.st_size + line.size() > m_capBytes) {
        ::close(fd);
        problem = rotate();
        fd = problem.isEmpty() ? openOwnFile(m_path, O_APPEND | O_CREAT, problem) : -1;
    }
    if (fd < 0) {
        if (problem != m_refusal)
            m_refusalTold = false;
        m_refusal = problem;
        return false;
    }
    // Created for the owner alone; an older file made with wider rights is
    // narrowed, since the trace names servers and accounts.
    if (::fstat(fd, &status) == 0 && (status.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    const int error = errno;
    ::close(fd);
    if (!written) {
        const QString failure = QCoreApplication::translate("LogFile", "%1 に書き込めません（%2）")
                                    .arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        if (failure != m_refusal)
            m_refusalTold = false;
        m_refusal = failure;
    }
    return written;
}

// The older file is replaced whole (rename never follows a link at its
// name), but a link or a folder there is refused all the same, as for the
// live file.
QString LogFile::rotate()
{
    const QString previous = m_path + QStringLiteral(".1");
    if (QString problem = ownFileProblem(previous); !problem.isEmpty())
        return problem;
    if (std::rename(QFile::encodeName(m_path).constData(),
                    QFile::encodeName(previous).constData()) != 0)
        return QCoreApplication::translate("LogFile", "%1 を %2 にできません（%3）")
            .arg(m_path, previous, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString LogFile::takeRefusal()
{
    if (m_refusal.isEmpty() || m_refusalTold)
        return {};
    m_refusalTold = true;
    return QCoreApplication::translate("LogFile", "! ログファイルに書き込みません: %1")
        .arg(m_refusal);
}
