#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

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

// The transfer file of one page builder. A page byte for byte the same as the
// one written last is not written again while the file at the path is still
// the one written, untouched since (a send to many reviews builds the same
// page for each of them).
class TransferFile {
public:
    explicit TransferFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // As writeTransferFile.
    void write(QByteArrayView page);

private:
    // What changes whenever the file is replaced, written, or its rights or
    // owner changed.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;  // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    std::optional<Identity> identityNow() const;

    QString m_path;
    QByteArray m_page;
    std::optional<Identity> m_written; // of the file as it was after the last write
};
