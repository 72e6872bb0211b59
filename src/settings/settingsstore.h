#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// Section-and-value access to the per-user settings file ~/.config/VEQ/RIVO.conf.
// Sections are paths such as "Misc" or "Service\\" + name + "\\Remote"; a
// backslash leads one level deeper. Every value is stored as text: flags as
// "1"/"0", integers as their decimal text.
//
// Writes are collected until close(), which puts them on disk in one atomic
// replace of the file: a save that fails, or a store dropped without close(),
// leaves the previous file as it was.
class SettingsStore {
public:
    // Opens the store and makes sure the settings file exists, empty when
    // nothing was ever saved. A failure to create it is not reported.
    SettingsStore();
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A missing section or value gives the default; a value that exists but is
    // empty gives the empty text, and a text ends at its first zero character. A value that is not
    // a text throws RivoError("'<name>' のデータ型が不正です"); a settings file that cannot be read
    // throws RivoError("'<name>' の取得に失敗しました"), one that is a symbolic link, not a plain
    // file or someone else's, or lies in such a folder, throws
    // RivoError("設定ファイルを使いません: <reason>") here and when written.
    QString readText(const QString& section, const QString& name, const QString& defaultText) const;
    // The stored text as a signed decimal 32-bit number; a text that does not
    // convert, the empty text included, gives the default.
    int readInteger(const QString& section, const QString& name, int defaultValue) const;
    // On exactly when the stored integer is not 0 ("2" and "-1" are on).
    bool readFlag(const QString& section, const QString& name, bool defaultFlag) const;

    // Whether the store holds the value, or any value in the section or the
    // sections below it.
    bool holdsValue(const QString& section, const QString& name) const;
    bool holdsSection(const QString& section) const;

    // Throw RivoError("'<name>' の設定に失敗しました") at once when the
    // settings file cannot be written (or could not be read).
    void writeText(const QString& section, const QString& name, const QString& text);
    void writeInteger(const QString& section, const QString& name, int value);
    void writeFlag(const QString& section, const QString& name, bool flag);

    // Writes the collected values to disk. When that fails, throws
    // RivoError("'<name>' の設定に失敗しました") naming the first value written
    // since the store was opened; the file and what the next store reads stay
    // as they were.
    void close();

    // Where the settings live, for messages and tests.
    QString fileName() const;

    // Whether the settings file was missing or empty when the store was
    // opened: nothing was ever saved.
    bool heldNothing() const { return m_heldNothing; }

private:
    struct PendingValue {
        QString key;
        QString name;
        QString text;
    };

    bool canWrite() const;
    [[noreturn]] void throwWriteFailure(const QString& name) const;
    [[noreturn]] void throwRefusal() const;

    std::unique_ptr<QSettings> m_settings;
    bool m_readable = true;
    QString m_refusal; // why the file is neither read nor written (ownfile.h)
    bool m_heldNothing = false;
    std::vector<PendingValue> m_pending;
    QHash<QString, QByteArray> m_asWritten;
};
