#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

// Tells when the settings file has changed on disk. A save replaces the file
// by a new one, so the folder is watched too and the new file is watched
// again. Changes that come close together are told once, and only when the
// file really is another one: reading the store touches the folder too.
class SettingsWatcher : public QObject {
    Q_OBJECT

public:
    explicit SettingsWatcher(QString fileName, QObject* parent = nullptr);

    // The file as it is now counts as read.
    void markRead();

    static constexpr int SETTLE_MS = 200;

signals:
    void changed();

private:
    struct Stamp {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    void watch();
    void settle();

    QString m_fileName;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    Stamp m_read;
};
