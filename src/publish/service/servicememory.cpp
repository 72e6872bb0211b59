/*
 * Keeps one JSON object per name in a single file, each holding the non-empty fields of an Entry
 * as strings. entryOf() reads the whole file afresh on every call, and keep() reads it again just
 * before writing, so entries of other names that another process wrote meanwhile stay in the file.
 * keep() replaces the file in one step through QSaveFile.
 */
#include "servicememory.h"

#include "ownfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A file this much larger is no file of the program's.
constexpr qint64 MAX_FILE_BYTES = 1024 * 1024;

// A file that cannot be opened, one over MAX_FILE_BYTES, or text that is not a JSON object all
// give an empty object, so readers see no entries and keep() starts the file over.
QJsonObject readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_FILE_BYTES)
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

ServiceMemory::ServiceMemory(QString path) : m_path(std::move(path)) {}

QString ServiceMemory::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/service-updates.json");
}

ServiceMemory::Entry ServiceMemory::entryOf(const QString& review) const
{
    // A missing name or a value that is not an object gives an empty object, so every field comes
    // out empty and waitUntil invalid.
    const QJsonObject stored = readAll(m_path).value(review).toObject();
    Entry entry;
    entry.confirmedAddress = stored.value(QStringLiteral("confirmed")).toString();
    entry.confirmedFor = stored.value(QStringLiteral("confirmedFor")).toString();
    entry.fatalCode = stored.value(QStringLiteral("fatal")).toString();
    entry.fatalFor = stored.value(QStringLiteral("fatalFor")).toString();
    entry.salt = stored.value(QStringLiteral("salt")).toString();
    entry.waitUntil =
        QDateTime::fromString(stored.value(QStringLiteral("waitUntil")).toString(), Qt::ISODate);
    return entry;
}

QString ServiceMemory::keep(const QString& review, const Entry& entry) const
{
    if (const QString problem = ownFileProblem(m_path); !problem.isEmpty())
        return problem;
    QJsonObject all = readAll(m_path);
    QJsonObject stored;
    // Empty strings are left out rather than stored; entryOf() reads them back as empty just the
    // same.
    const auto put = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            stored.insert(QLatin1String(key), value);
    };
    put("confirmed", entry.confirmedAddress);
    put("confirmedFor", entry.confirmedFor);
    put("fatal", entry.fatalCode);
    put("fatalFor", entry.fatalFor);
    put("salt", entry.salt);
    if (entry.waitUntil.isValid())
        put("waitUntil", entry.waitUntil.toUTC().toString(Qt::ISODate));
    // An entry with nothing left in it is dropped from the file, not stored as an empty object.
    if (stored.isEmpty())
        all.remove(review);
    else
        all.insert(review, stored);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(all).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        return QCoreApplication::translate("ServiceMemory", "ファイル %1 に書き込めません")
            .arg(m_path);
    return {};
}
