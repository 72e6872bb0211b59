#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text split into lines at every CR LF, lone CR and lone LF, each line,
// the last one included, followed by CR LF. An empty text stays empty.
QByteArray withCrLfLines(QByteArrayView text);

// Replaces the file at path with the page, its lines ended by CR LF, creating
// its directory when missing. The old file stays as it was unless the whole
// page was written. A folder or file that is a symbolic link or someone
// else's is not written (ownfile.h). Throws RivoError
// "転送するページを書きません: <reason>", "ファイル %s を作成できません" or
// "ストリームへの書き込みエラー".
void writeTransferFile(const QString& path, QByteArrayView page);
