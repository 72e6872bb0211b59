#pragma once

#include "addresssourcechoice.h"

#include <QString>
#include <QStringList>

// Read-only view of the program-wide settings. They have no copy but the
// settings window's controls, so every read sees the live, possibly unsaved
// value.
class LiveSettings {
public:
    virtual ~LiveSettings() = default;

    virtual QString adminName() const = 0;          // editName
    virtual QString adminEmail() const = 0;         // editEmail
    virtual QStringList reviewNames() const = 0;    // dropServerReview, in send order
    virtual bool forward() const = 0;               // cboxForward
    virtual bool startEnd() const = 0;              // cboxStartEnd
    virtual bool rasDisconnect() const = 0;         // cboxRASDisconnect
    virtual bool ras() const = 0;                   // cboxRAS
    virtual bool timeSchedule() const = 0;          // cboxTimeSchedule
    virtual QString scheduleHourText() const = 0;   // sedtTimeSchedule_End_H as typed
    virtual QString scheduleMinuteText() const = 0; // sedtTimeSchedule_End_M as typed
    virtual QString durationMinText() const = 0;    // editDurationMin
    virtual QString homePageUrl() const = 0;        // the product home page of the about page
    // Where the check reads the address; the dial-up link unless a front end
    // offers the choice.
    virtual AddressSourceChoice addressSourceChoice() const { return {}; }
};
