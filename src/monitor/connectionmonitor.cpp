#include "connectionmonitor.h"

#include "rivoerror.h"

#include <QCoreApplication>

namespace {

constexpr int DEFAULT_END_HOUR = 8;
constexpr int DEFAULT_END_MINUTE = 0;

int numberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

int numberOf(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw RivoError(
            QCoreApplication::translate("ConnectionMonitor", "'%1' は正しい整数値ではありません")
                .arg(text));
    return value;
}

} // namespace

bool isScheduledTimeDue(int hour, int minute, int endHour, int endMinute, int durationMin)
{
    int windowEndMinute = minute + durationMin;
    int windowEndHour = hour;
    if (windowEndMinute >= 60) {
        windowEndMinute -= 60;
        windowEndHour = hour + 1;
    }
    const bool notBeforeNow = endHour > hour || (endHour == hour && minute <= endMinute);
    const bool notAfterWindow =
        windowEndHour > endHour || (windowEndHour == endHour && endMinute <= windowEndMinute);
    return notBeforeNow && notAfterWindow;
}

ConnectionMonitor::ConnectionMonitor(ProgramValues& values, const LiveSettings& settings,
                                     SendControls& controls, AddressSource& addressSource,
                                     const Clock& clock, Hooks hooks)
    : m_values(values), m_settings(settings), m_controls(controls), m_addressSource(addressSource),
      m_clock(clock), m_hooks(std::move(hooks))
{
}

void ConnectionMonitor::timrCheckTimer()
{
    const std::optional<QString> address = m_addressSource.currentAddress();
    const bool connected = address.has_value();
    traceAddressRemark(connected);

    // The settings window can restart the timer during a send. Such a tick
    // only shows the address: the running send keeps its address and status
    // texts, and a request or a new address waits for the first check after it.
    if (m_hooks.sendInProgress()) {
        m_controls.showAddress(address.value_or(NOT_CONNECTED_TEXT()));
        return;
    }

    // A choice made in the send menu during the send is a request of its
    // own: it is served or dropped by this check, like any other request.
    if (m_requestAfterSend) {
        m_values.sendKind = *m_requestAfterSend;
        m_values.sendRequested = true;
        m_requestAfterSend.reset();
    }

    m_values.currentIp = address.value_or(QString());
    if (!connected) {
        m_controls.showAddress(NOT_CONNECTED_TEXT());
        m_controls.showReviewName(NOT_SENT_TEXT());
        m_controls.showTransferState(NOT_SENT_TEXT());
        // The dropped request takes its kind with it: the next new address
        // is a server coming up, never one stopping.
        m_values.sendRequested = false;
        m_values.sendKind = MessageKind::StartMessage;
        return;
    }
    m_controls.showAddress(m_values.currentIp);
    m_values.shownIp = m_values.currentIp;

    const bool endMessageDue = scheduledEndDue();
    if (m_values.shownIp != m_values.lastIp || m_values.sendRequested || endMessageDue)
        startSend(endMessageDue);
    else
        m_values.sendRequested = false;
    m_values.lastIp = m_values.shownIp;
}

// Once for each new remark, not at every check: a link down for hours leaves
// one line, not one per interval.
void ConnectionMonitor::traceAddressRemark(bool connected)
{
    const QString remark =
        connected ? m_addressSource.addressNote() : m_addressSource.whyNoAddress();
    if (remark == m_values.addressRemark)
        return;
    m_values.addressRemark = remark;
    if (!remark.isEmpty())
        m_controls.appendTrace(remark);
}

bool ConnectionMonitor::scheduledEndDue() const
{
    const QTime now = m_clock.now().time();
    const int endHour = numberOr(m_settings.scheduleHourText(), DEFAULT_END_HOUR);
    const int endMinute = numberOr(m_settings.scheduleMinuteText(), DEFAULT_END_MINUTE);
    const int durationMin = numberOf(m_settings.durationMinText());
    return m_settings.timeSchedule() &&
           isScheduledTimeDue(now.hour(), now.minute(), endHour, endMinute, durationMin);
}

void ConnectionMonitor::startSend(bool endMessageDue)
{
    if (endMessageDue)
        m_values.sendKind = MessageKind::EndMessage;
    m_controls.stopCheckTimer();
    m_values.sendRequested = false;
    m_controls.setSendEnabled(false);
    m_values.transferIndex = 0;
    try {
        m_hooks.startTransfer();
    } catch (...) {
        // The send never started: give the user the triggers and the periodic
        // check back, and leave lastIp so that the next check tries again.
        m_controls.setSendEnabled(true);
        if (m_settings.ras())
            m_controls.startCheckTimer();
        throw;
    }
}

void ConnectionMonitor::bttnSendClick()
{
    if (m_settings.startEnd()) {
        m_hooks.popupSendMenu();
        return;
    }
    m_values.sendRequested = true;
    timrCheckTimer();
}

void ConnectionMonitor::pmnuSend_SClick()
{
    requestSend(MessageKind::StartMessage);
}

void ConnectionMonitor::pmnuSend_EClick()
{
    requestSend(MessageKind::EndMessage);
}

void ConnectionMonitor::requestSend(MessageKind kind)
{
    // The send menu can still be open when a tick starts a send. The running
    // send builds its pages and ends by the kind it started with, so a choice
    // made meanwhile waits, with its kind, for the first check after it.
    if (m_hooks.sendInProgress()) {
        m_requestAfterSend = kind;
        timrCheckTimer();
        return;
    }
    // A fresh choice replaces one still waiting from the last send.
    m_requestAfterSend.reset();
    m_values.sendKind = kind;
    m_values.sendRequested = true;
    timrCheckTimer();
}
