/*
 * Each LiveSettings getter returns its matching public field unchanged. A test changes a setting
 * by assigning that field before the code under test reads it, and later reads see the new value.
 */
#pragma once

#include "livesettings.h"

#include <QStringList>

// Program-wide settings as plain fields: each test sets what its case needs.
class FakeLiveSettings : public LiveSettings {
public:
    QString name = QStringLiteral("管理者");
    QString email = QStringLiteral("admin@example.jp");
    // Empty unless a test fills it, so reviewNames() then returns an empty list.
    QStringList names;
    bool forwardOn = false;
    bool startEndOn = true;
    bool rasDisconnectOn = false;
    bool rasOn = true;
    bool timeScheduleOn = false;
    // The schedule and duration values are held and returned as text, exactly as a test writes
    // them; any conversion to numbers is left to whoever reads them.
    QString hourText = QStringLiteral("7");
    QString minuteText = QStringLiteral("50");
    QString durationText = QStringLiteral("1");
    QString homePage = QStringLiteral("https://rivo.example.org/");

    QString adminName() const override { return name; }
    QString adminEmail() const override { return email; }
    QStringList reviewNames() const override { return names; }
    bool forward() const override { return forwardOn; }
    bool startEnd() const override { return startEndOn; }
    bool rasDisconnect() const override { return rasDisconnectOn; }
    bool ras() const override { return rasOn; }
    bool timeSchedule() const override { return timeScheduleOn; }
    QString scheduleHourText() const override { return hourText; }
    QString scheduleMinuteText() const override { return minuteText; }
    QString durationMinText() const override { return durationText; }
    QString homePageUrl() const override { return homePage; }
};
