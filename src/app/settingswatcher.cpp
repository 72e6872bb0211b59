/*
 * Turns file and folder events for the settings file into one changed() signal. Each event
 * restarts a single-shot timer, and when the timer fires, settle() watches the file again and
 * compares its stamp with the one markRead() took. A missing file stamps as all defaults, so
 * deleting the file after a read counts as a change.
 */
#include "settingswatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

SettingsWatcher::SettingsWatcher(QString fileName, QObject* parent)
    : QObject(parent), m_fileName(std::move(fileName))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SETTLE_MS);
    connect(&m_settle, &QTimer::timeout, this, &SettingsWatcher::settle);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    // The folder must exist to be watched, and a file made in it later arrives as a folder event.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    m_watcher.addPath(QFileInfo(m_fileName).absolutePath());
    watch();
    markRead();
}

void SettingsWatcher::markRead()
{
    m_read = stamp();
}

SettingsWatcher::Stamp SettingsWatcher::stamp() const
{
    struct stat status {};
    if (::stat(QFile::encodeName(m_fileName).constData(), &status) != 0)
        return {};
    // The inode tells a replaced file from one edited in place, even when the size and time match.
    return {true, static_cast<quint64>(status.st_ino), static_cast<qint64>(status.st_size),
            static_cast<qint64>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

void SettingsWatcher::watch()
{
    if (!m_watcher.files().contains(m_fileName) && QFileInfo::exists(m_fileName))
        m_watcher.addPath(m_fileName);
}

void SettingsWatcher::settle()
{
    watch();
    if (stamp() != m_read)
        emit changed();
}
