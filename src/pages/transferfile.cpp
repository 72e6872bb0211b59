#include "transferfile.h"

#include "ownfile.h"
#include "rivoerror.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>
#include <sys/stat.h>

#include <algorithm>

namespace {

// Opens a file of a new name beside the transfer file. NewOnly: never through
// a file or a link that is already there. Unbuffered, so that a short write
// (disk full, size limit) shows in the result of write().
bool openNewSibling(QFile& file, const QFileInfo& info)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                         QStringLiteral(".%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                   QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        // Only a name that is taken is worth another try.
        if (!QFileInfo::exists(file.fileName()))
            return false;
    }
    return false;
}

} // namespace

QByteArray withCrLfLines(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const char* const end = text.end();
    const char* p = text.begin();
    while (p != end) {
        const char* const lineEnd =
            std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
        out.append(p, lineEnd - p);
        out.append("\r\n", 2);
        if (lineEnd == end)
            return out;
        p = lineEnd + 1;
        if (*lineEnd == '\r' && p != end && *p == '\n')
            ++p;
    }
    return out;
}

// The page goes into a new file beside the transfer file, which then takes
// its place at once, so that the upload never reads half a page. It is not
// forced to disk: the next review rewrites it, and after a crash it is of no
// use, so waiting for the disk would only slow every send down.
void writeTransferFile(const QString& path, QByteArrayView page)
{
    const QFileInfo info(path);
    if (const QString problem = ownFileProblem(path); !problem.isEmpty())
        throw RivoError(
            QCoreApplication::translate("TransferFile", "転送するページを書きません: %1")
                .arg(problem));
    QFile file;
    if (!openNewSibling(file, info))
        throw RivoError(QCoreApplication::translate("TransferFile", "ファイル %1 を作成できません")
                            .arg(info.absoluteFilePath()));
    const QByteArray bytes = withCrLfLines(page);
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || file.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        file.remove();
        throw RivoError(
            QCoreApplication::translate("TransferFile", "ストリームへの書き込みエラー"));
    }
}

void TransferFile::write(QByteArrayView page)
{
    if (m_written && page == m_page && identityNow() == m_written)
        return;
    m_written.reset();
    writeTransferFile(m_path, page);
    m_page = page.toByteArray();
    m_written = identityNow();
}

std::optional<TransferFile::Identity> TransferFile::identityNow() const
{
    struct stat status {};
    if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    constexpr qint64 BILLION = 1000000000;
    return Identity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                    status.st_mtim.tv_sec * BILLION + status.st_mtim.tv_nsec,
                    status.st_ctim.tv_sec * BILLION + status.st_ctim.tv_nsec};
}
