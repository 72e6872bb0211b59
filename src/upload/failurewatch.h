#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class LiveSettings;
class Transfer;
class TrayIconUpdater;

// What the desktop is told when a review's upload ends.
struct FailureNotice {
    bool failing = false;                                    // some review's last upload failed
    std::optional<std::pair<QString, QString>> notification; // title, text
};

// Whether any review's last upload failed. Only the first failure of a streak
// and the recovery from it are worth a notification: a retry that fails again
// tells nothing new.
class FailureState {
public:
    FailureNotice record(const QString& review, bool succeeded, const QString& reason);
    // A review that is no longer in the list no longer fails.
    FailureNotice forgetAllBut(const QStringList& reviews);
    const QMap<QString, QString>& failures() const { return m_failures; }

private:
    FailureNotice afterChange(bool wasFailing, const QString& review, const QString& reason);

    QMap<QString, QString> m_failures; // review -> why its last upload failed
};

// Keeps the tray's failure mark and notifications in step with the uploads.
class FailureWatch : public QObject {
    Q_OBJECT

public:
    FailureWatch(const LiveSettings& settings, Transfer& transfer, TrayIconUpdater& tray,
                 QObject* parent = nullptr);

    const FailureState& state() const { return m_state; }

private:
    void apply(const FailureNotice& notice);

    const LiveSettings& m_settings;
    TrayIconUpdater& m_tray;
    FailureState m_state;
};
