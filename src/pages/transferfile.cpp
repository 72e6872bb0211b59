#include "transferfile.h"

#include "rivoerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

void writeTransferFile(const QString& path, QByteArrayView page)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path);
    // Unbuffered, so that a short write (disk full, size limit) shows in the
    // result of write(): a buffered QSaveFile commits a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw RivoError(
            QStringLiteral("ファイル %1 を作成できません").arg(info.absoluteFilePath()));
    const QByteArray bytes = withCrLfLines(page);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw RivoError(QStringLiteral("ストリームへの書き込みエラー"));
}
