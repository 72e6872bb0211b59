#include "settingsstore.h"

#include "ownfile.h"
#include "rivoerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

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
    // It holds the protected passwords, or plain ones typed in by hand: for
    // this user's eyes only, whatever the umask. A save keeps the mode.
    (void)file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QSettings* openSettings()
{
    auto* settings = new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                   QStringLiteral("VEQ"), QStringLiteral("RIVO"));
    // Only the user's own file counts: no system-wide defaults behind it.
    settings->setFallbacksEnabled(false);
    settings->setAtomicSyncRequired(true);
    return settings;
}

// Every successful write replaces the file by a new one, so a file that is
// still the same one afterwards was not written. QSettings keeps the first
// error it met, a format error of a hand-edited file included, so its status
// alone cannot tell.
std::optional<ino_t> fileIdentity(const QString& fileName)
{
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return std::nullopt;
    return status.st_ino;
}

// A key or section name as the settings file spells it: %XX and %UXXXX stand
// for one character, a backslash for a level.
QString unescapedKey(const QByteArray& key)
{
    QString result;
    qsizetype i = 0;
    while (i < key.size()) {
        const char c = key[i];
        if (c == '\\') {
            result += u'/';
            ++i;
            continue;
        }
        const int digits = c != '%' ? 0 : (i + 1 < key.size() && key[i + 1] == 'U') ? 4 : 2;
        const qsizetype first = i + 1 + (digits == 4 ? 1 : 0);
        bool hex = digits > 0 && first + digits <= key.size();
        const uint code = hex ? key.mid(first, digits).toUInt(&hex, 16) : 0;
        if (hex) {
            result += QChar(char16_t(code));
            i = first + digits;
            continue;
        }
        qsizetype end = i + 1;
        while (end < key.size() && key[end] != '%' && key[end] != '\\')
            ++end;
        result += QString::fromUtf8(key.mid(i, end - i));
        i = end;
    }
    return result;
}

QChar escapedCharacter(const QString& text, qsizetype& i)
{
    const QChar c = text[i++];
    switch (c.unicode()) {
    case 'a':
        return u'\a';
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    case 'v':
        return u'\v';
    case 'x': {
        uint code = 0;
        int digits = 0;
        for (; digits < 4 && i < text.size() && isxdigit(text[i].unicode()); ++digits, ++i)
            code = code * 16 + QString(text[i]).toUInt(nullptr, 16);
        return QChar(char16_t(code));
    }
    default:
        if (c >= u'0' && c <= u'7') {
            uint code = c.unicode() - '0';
            for (int digits = 1;
                 digits < 3 && i < text.size() && text[i] >= u'0' && text[i] <= u'7'; ++digits, ++i)
                code = code * 8 + (text[i].unicode() - '0');
            return QChar(char16_t(code));
        }
        return c;
    }
}

// A value as it stands in the file, with the file's quotes and escapes undone.
// Where a value typed by hand holds a comma or a semicolon outside quotes, the
// settings class reads a list or stops at a comment; this program stores only
// texts, so those characters are part of the text. Sets `plain` to whether
// the value has neither.
QString handWrittenText(const QByteArray& raw, bool& plain)
{
    const QString text = QString::fromUtf8(raw).trimmed();
    QString result;
    bool quoted = false;
    plain = true;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i++];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && i < text.size()) {
            result += escapedCharacter(text, i);
        } else {
            if (!quoted && (c == u',' || c == u';'))
                plain = false;
            result += c;
        }
    }
    return result;
}

// The values of the settings file as written there, by key.
QHash<QString, QByteArray> valuesAsWritten(const QString& fileName)
{
    QHash<QString, QByteArray> values;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QString section;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = unescapedKey(line.mid(1, line.size() - 2).trimmed());
            if (section.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || equals <= 0)
            continue;
        const QString key = unescapedKey(line.left(equals).trimmed());
        values.insert(section.isEmpty() ? key : section + u'/' + key, line.mid(equals + 1));
    }
    return values;
}

} // namespace

SettingsStore::SettingsStore() : m_settings(openSettings())
{
    // QSettings writes through a link at the file's name, into the file the
    // link points at, and into whatever folder a linked folder leads to.
    m_refusal = ownFileProblem(m_settings->fileName());
    m_readable = m_refusal.isEmpty() && m_settings->status() != QSettings::AccessError;
    m_heldNothing = QFileInfo(m_settings->fileName()).size() == 0;
    if (m_refusal.isEmpty())
        createEmptyFileIfMissing(m_settings->fileName());
    // QSettings looks for a key only in the nearest section before it, so a
    // file with a section per review ([Service\A\Remote]) hides the keys of
    // [Service] from contains(). Asking for every key reads all sections.
    (void)m_settings->allKeys();
    m_asWritten = valuesAsWritten(m_settings->fileName());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

QString SettingsStore::readText(const QString& section, const QString& name,
                                const QString& defaultText) const
{
    if (!m_refusal.isEmpty())
        throwRefusal();
    if (!m_readable)
        throw RivoError(
            QCoreApplication::translate("SettingsStore", "'%1' の取得に失敗しました").arg(name));
    const QString key = keyOf(section, name);
    if (!m_settings->contains(key))
        return defaultText;
    const QVariant value = m_settings->value(key);
    bool plain = true;
    const QString asWritten = handWrittenText(m_asWritten.value(key), plain);
    if (plain && value.typeId() != QMetaType::QString)
        throw RivoError(
            QCoreApplication::translate("SettingsStore", "'%1' のデータ型が不正です").arg(name));
    // A stored text ends at its first zero character, as one written with a
    // zero in it reads back.
    const QString text = plain ? value.toString() : asWritten;
    const qsizetype end = text.indexOf(QChar(u'\0'));
    return end < 0 ? text : text.left(end);
}

bool SettingsStore::holdsValue(const QString& section, const QString& name) const
{
    return m_readable && m_settings->contains(keyOf(section, name));
}

bool SettingsStore::holdsSection(const QString& section) const
{
    if (!m_readable)
        return false;
    // As the settings class keeps its keys: no empty levels.
    const QString prefix =
        keyOf(section, QString()).split(u'/', Qt::SkipEmptyParts).join(u'/') + u'/';
    const QStringList keys = m_settings->allKeys();
    return std::any_of(keys.begin(), keys.end(),
                       [&prefix](const QString& key) { return key.startsWith(prefix); });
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
    if (!canWrite())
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
    // A link put in the file's place since it was read is not written through.
    if (m_refusal.isEmpty())
        m_refusal = ownFileProblem(m_settings->fileName());
    if (!canWrite())
        throwWriteFailure(firstName);

    // QSettings keeps values it could not write in a per-process cache, where
    // the next store would read them and write them after all; after a failed
    // write the previous values go back there, so remember them first.
    struct Previous {
        QString key;
        bool existed;
        QVariant value;
    };
    std::vector<Previous> previous;
    for (const PendingValue& pending : m_pending) {
        previous.push_back(
            {pending.key, m_settings->contains(pending.key), m_settings->value(pending.key)});
        m_settings->setValue(pending.key, pending.text);
    }
    m_pending.clear();

    const auto identityBefore = fileIdentity(m_settings->fileName());
    m_settings->sync();
    const auto identityAfter = fileIdentity(m_settings->fileName());
    if (m_settings->status() != QSettings::AccessError && identityAfter &&
        identityAfter != identityBefore)
        return;

    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        if (it->existed)
            m_settings->setValue(it->key, it->value);
        else
            m_settings->remove(it->key);
    }
    throwWriteFailure(firstName);
}

// A file that could not be read is not written either: the values that it
// holds and this store does not know would be lost.
bool SettingsStore::canWrite() const
{
    return m_readable && m_refusal.isEmpty() && m_settings->isWritable();
}

void SettingsStore::throwWriteFailure(const QString& name) const
{
    if (!m_refusal.isEmpty())
        throwRefusal();
    throw RivoError(
        QCoreApplication::translate("SettingsStore", "'%1' の設定に失敗しました").arg(name));
}

void SettingsStore::throwRefusal() const
{
    throw RivoError(QCoreApplication::translate("SettingsStore", "設定ファイルを使いません: %1")
                        .arg(m_refusal));
}
