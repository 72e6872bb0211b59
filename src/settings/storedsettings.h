#pragma once

#include "livesettings.h"
#include "serverreview.h"

#include <QStringList>

// The program-wide settings as the store holds them, for a copy of the program
// that has no settings window: each value reads as the window would show it
// right after loading the same store.
class StoredSettings : public LiveSettings {
public:
    StoredSettings();

    // Reads every setting, and every listed review into its slot of `table`.
    // Returns the names of the reviews whose stored password could not be
    // opened (they read as an empty password). Throws RivoError when the store
    // cannot be read; the values read before stay as they were.
    QStringList load(ReviewTable& table);

    // The period of the connection check, as the window's sliders give it.
    int checkIntervalMilliseconds() const;

    QString adminName() const override { return m_adminName; }
    QString adminEmail() const override { return m_adminEmail; }
    QStringList reviewNames() const override { return m_reviewNames; }
    bool forward() const override { return m_forward; }
    bool startEnd() const override { return m_startEnd; }
    bool rasDisconnect() const override { return m_rasDisconnect; }
    bool ras() const override { return m_ras; }
    bool timeSchedule() const override { return m_timeSchedule; }
    QString scheduleHourText() const override { return QString::number(m_endHour); }
    QString scheduleMinuteText() const override { return QString::number(m_endMinute); }
    QString durationMinText() const override { return QString::number(m_durationMin); }
    QString homePageUrl() const override { return m_homePageUrl; }
    AddressSourceChoice addressSourceChoice() const override { return m_addressSource; }

private:
    QString m_adminName;
    QString m_adminEmail;
    QStringList m_reviewNames;
    bool m_forward = false;
    bool m_startEnd = true;
    bool m_rasDisconnect = false;
    bool m_ras = false;
    bool m_timeSchedule = false;
    int m_durationMin = 0;
    int m_durationSec = 30;
    int m_endHour = 7;
    int m_endMinute = 50;
    QString m_homePageUrl;
    AddressSourceChoice m_addressSource;
};
