#pragma once

#include "addresssource.h"
#include "clock.h"
#include "livesettings.h"
#include "programvalues.h"
#include "sendcontrols.h"

#include <functional>
#include <optional>

// Whether the scheduled time endHour:endMinute falls between hour:minute and
// the end of the check's window, durationMin minutes later. The window does
// not reach past midnight: its end hour may be 24.
bool isScheduledTimeDue(int hour, int minute, int endHour, int endMinute, int durationMin);

// The connection check and the send triggers: each check reads the address
// from the chosen source, shows it, and starts a send when the address is new,
// a send has been asked for, or the scheduled time of the end message is due.
class ConnectionMonitor {
public:
    struct Hooks {
        std::function<void()> startTransfer;  // StartTransfer(0) of the upload; may throw RivoError
        std::function<bool()> sendInProgress; // a send has started and not yet ended
        std::function<void()> popupSendMenu;  // pmnuSend at the mouse cursor
    };

    ConnectionMonitor(ProgramValues& values, const LiveSettings& settings, SendControls& controls,
                      AddressSource& addressSource, const Clock& clock, Hooks hooks);

    // The check: each tick of timrCheck, and at once after every trigger.
    // Throws RivoError when editDurationMin holds no number, or when the send
    // cannot be started.
    void timrCheckTimer();

    void bttnSendClick();   // bttnSend
    void pmnuSend_SClick(); // pmnuSend_S and pmnuTray_SS
    void pmnuSend_EClick(); // pmnuSend_E and pmnuTray_SE

private:
    void requestSend(MessageKind kind);
    bool scheduledEndDue() const;
    void startSend(bool endMessageDue);
    void traceAddressRemark(bool connected);

    ProgramValues& m_values;
    const LiveSettings& m_settings;
    SendControls& m_controls;
    AddressSource& m_addressSource;
    const Clock& m_clock;
    Hooks m_hooks;
    std::optional<MessageKind> m_requestAfterSend; // chosen in the send menu during a send
};
