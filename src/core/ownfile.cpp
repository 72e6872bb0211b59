/*
 * Checks and opens the program's files so that a symbolic link, a file that is not plain, or one
 * owned by another user is refused with a translated sentence naming the path. ownFolderProblem
 * makes a missing folder and checks it. ownFileProblem and openOwnFile check the folder first and
 * then the file. openOwnFile checks the opened descriptor itself, so what was checked is what gets
 * written.
 */
#include "ownfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What is wrong with a file or folder found at path, as lstat or fstat saw it.
QString problemOf(const QString& path, const struct stat& status, bool folder)
{
    // Checked first, so a link gets its own message rather than "not a folder" or "not a plain
    // file".
    if (S_ISLNK(status.st_mode))
        return QCoreApplication::translate("OwnFile", "%1 はシンボリックリンクです").arg(path);
    if (folder && !S_ISDIR(status.st_mode))
        return QCoreApplication::translate("OwnFile", "%1 はフォルダーではありません").arg(path);
    if (!folder && !S_ISREG(status.st_mode))
        return QCoreApplication::translate("OwnFile", "%1 は普通のファイルではありません")
            .arg(path);
    // Ownership is compared with the effective uid, the one new files are made under.
    if (status.st_uid != ::geteuid())
        return QCoreApplication::translate("OwnFile", "%1 はほかのユーザー（uid %2）のものです")
            .arg(path)
            .arg(status.st_uid);
    return {};
}

} // namespace

QString ownFolderProblem(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        // Only a missing folder is made; any other lstat error, a failed mkpath, or a second lstat
        // that still fails is reported with the system's error text.
        if (errno != ENOENT || !QDir().mkpath(folder) || ::lstat(name.constData(), &status) != 0)
            return QCoreApplication::translate("OwnFile", "フォルダー %1 を作れません（%2）")
                .arg(folder, systemError(errno));
    }
    return problemOf(folder, status, true);
}

QString ownFileProblem(const QString& path)
{
    if (const QString problem = ownFolderProblem(QFileInfo(path).absolutePath());
        !problem.isEmpty())
        return problem;
    struct stat status {};
    // A missing file is no problem: it is yet to be made or renamed into place.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? QString()
                               : QCoreApplication::translate("OwnFile", "%1 を調べられません（%2）")
                                     .arg(path, systemError(errno));
    return problemOf(path, status, false);
}

int openOwnFile(const QString& path, int flags, QString& problem)
{
    problem = ownFolderProblem(QFileInfo(path).absolutePath());
    if (!problem.isEmpty())
        return -1;
    // Non-blocking, so that a named pipe put in the file's place cannot hold
    // the program until someone reads it; a plain file ignores it.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0600);
    // The error is saved before lstat can change errno. When something stands at the path,
    // problemOf names it, so a link refused by O_NOFOLLOW is reported as a link rather than as the
    // bare system error.
    if (fd < 0) {
        const int error = errno;
        struct stat status {};
        problem = ::lstat(QFile::encodeName(path).constData(), &status) == 0
                      ? problemOf(path, status, false)
                      : QString();
        if (problem.isEmpty())
            problem = QCoreApplication::translate("OwnFile", "%1 を開けません（%2）")
                          .arg(path, systemError(error));
        return -1;
    }
    struct stat status {};
    // fstat looks at the opened object, not the path, so something swapped in between the checks
    // and the open is still caught; on refusal the descriptor is closed before -1 is returned.
    problem = ::fstat(fd, &status) == 0
                  ? problemOf(path, status, false)
                  : QCoreApplication::translate("OwnFile", "%1 を調べられません（%2）")
                        .arg(path, systemError(errno));
    if (!problem.isEmpty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}
