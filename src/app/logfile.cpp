#include "logfile.h"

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
    : m_path(std::move(path)), m_stamp(clock, QStringLiteral("yyyy-MM-dd HH:mm:ss ")),
      m_capBytes(capBytes)
{
    m_hold.setSingleShot(true);
    m_hold.setInterval(HOLD_MS);
    QObject::connect(&m_hold, &QTimer::timeout, [this] { close(); });
}

LogFile::~LogFile()
{
    close();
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
    const QByteArray line = (m_stamp.now() + traceLine(entry)).toUtf8() + '\n';
    if (!write(line))
        return false;
    m_refusal.clear();
    m_refusalTold = false;
    return true;
}

bool LogFile::write(const QByteArray& line)
{
    if (m_fd < 0) {
        if (const QString problem = open(); !problem.isEmpty()) {
            refuse(problem);
            return false;
        }
    }
    if (m_size > 0 && m_size + line.size() > m_capBytes) {
        close();
        QString problem = rotate();
        if (problem.isEmpty())
            problem = open();
        if (!problem.isEmpty()) {
            refuse(problem);
            return false;
        }
    }
    if (::write(m_fd, line.constData(), size_t(line.size())) != line.size()) {
        const int error = errno;
        close();
        refuse(QCoreApplication::translate("LogFile", "%1 に書き込めません（%2）")
                   .arg(m_path, QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }
    m_size += line.size();
    return true;
}

// Opens the file for the lines of the next HOLD_MS; the problem, if it
// cannot be.
QString LogFile::open()
{
    QString problem;
    m_fd = openOwnFile(m_path, O_APPEND | O_CREAT, problem);
    if (m_fd < 0)
        return problem;
    // Created for the owner alone; an older file made with wider rights is
    // narrowed, since the trace names servers and accounts.
    struct stat status {};
    if (::fstat(m_fd, &status) == 0) {
        m_size = status.st_size;
        if ((status.st_mode & 07777) != 0600)
            ::fchmod(m_fd, 0600);
    }
    m_hold.start();
    return {};
}

void LogFile::close()
{
    m_hold.stop();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

void LogFile::refuse(const QString& problem)
{
    if (problem != m_refusal)
        m_refusalTold = false;
    m_refusal = problem;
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
