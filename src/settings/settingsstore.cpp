#include "settingsstore.h"

#include "rivoerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

namespace {

// A backslash in a section path leads one level deeper, as a review name with a
// backslash does; QSettings separates levels with '/'.
QString keyOf(const QString& section, const QString& name)
{
    QString path = section;
    path.replace(u'\\', u'/');
    return path + u'/' + name;
}

void createEmptyFileIfMissing(const QString& fileName)
{
    if (QFileInfo::exists(fileName))
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    (void)file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

} // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("VEQ"), QStringLiteral("RIVO")))
{
    // Only the user's own file counts: no system-wide defaults behind it.
    m_settings->setFallbacksEnabled(false);
    m_readable = m_settings->status() != QSettings::AccessError;
    createEmptyFileIfMissing(m_settings->fileName());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

QString SettingsStore::readText(const QString& section, const QString& name,
                                const QString& defaultText) const
{
    if (!m_readable)
        throw RivoError(QStringLiteral("'%1' の取得に失敗しました").arg(name));
    const QString key = keyOf(section, name);
    if (!m_settings->contains(key))
        return defaultText;
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::QString)
        throw RivoError(QStringLiteral("'%1' のデータ型が不正です").arg(name));
    // A value stored with no data is the empty text, never a null one.
    return value.toString().isNull() ? QStringLiteral("") : value.toString();
}

int SettingsStore::readInteger(const QString& section, const QString& name, int defaultValue) const
{
    const QString text = readText(section, name, QString());
    bool converted = false;
    const int value = text.toInt(&converted, 10);
    return converted ? value : defaultValue;
}

bool SettingsStore::readFlag(const QString& section, const QString& name, bool defaultFlag) const
{
    return readInteger(section, name, defaultFlag ? 1 : 0) != 0;
}

void SettingsStore::writeText(const QString& section, const QString& name, const QString& text)
{
    if (!m_settings->isWritable())
        throwWriteFailure(name);
    m_pending.push_back({keyOf(section, name), name, text});
}

void SettingsStore::writeInteger(const QString& section, const QString& name, int value)
{
    writeText(section, name, QString::number(value));
}

void SettingsStore::writeFlag(const QString& section, const QString& name, bool flag)
{
    writeText(section, name, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::close()
{
    if (m_pending.empty())
        return;
    const QString firstName = m_pending.front().name;

    // QSettings keeps unsaved values in a per-process cache that later stores
    // read and write again; after a failed write the previous values must go
    // back there, so remember them first.
    struct Previous {
        QString key;
        bool existed;
        QVariant value;
    };
    std::vector<Previous> previous;
    QSettings writer(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VEQ"),
                     QStringLiteral("RIVO"));
    writer.setFallbacksEnabled(false);
    if (writer.status() != QSettings::NoError || !writer.isWritable())
        throwWriteFailure(firstName);
    for (const PendingValue& pending : m_pending) {
        previous.push_back({pending.key, writer.contains(pending.key), writer.value(pending.key)});
        writer.setValue(pending.key, pending.text);
    }
    m_pending.clear();
    writer.sync();
    if (writer.status() == QSettings::NoError)
        return;

    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        if (it->existed)
            writer.setValue(it->key, it->value);
        else
            writer.remove(it->key);
    }
    throwWriteFailure(firstName);
}

void SettingsStore::throwWriteFailure(const QString& name)
{
    throw RivoError(QStringLiteral("'%1' の設定に失敗しました").arg(name));
}
