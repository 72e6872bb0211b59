/*
 * Stands in for the FormMain window until the window is first needed. Before that, reads go to the
 * stored settings, and the texts, trace lines and send state meant for the window are kept.
 * window() then builds the form, connects its signals, loads it and hands over what was kept, and
 * from then on each call passes to the form. Messages that load() gave before the window existed
 * are passed over once while the window reads the store again.
 */
#include "settingswindow.h"

#include "formmain.h"
#include "messageboxes.h"
#include "programvalues.h"
#include "reviewsettings.h"
#include "rivoerror.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

// The window's own boxes. While the window reads the store on its first
// opening, a message that the load at start gave already is not given again.
class SettingsWindow::MadeWindowBoxes : public MessageBoxes {
public:
    explicit MadeWindowBoxes(MessageBoxes& boxes) : m_boxes(boxes) {}

    QStringList givenAtStart;

    void showMessage(const QString& text) override
    {
        // removeOne drops one copy only, so each message given at start is held back once; any
        // other message goes on to the wrapped boxes.
        if (givenAtStart.removeOne(text))
            return;
        m_boxes.showMessage(text);
    }
    bool askYesNo(const QString& text) override { return m_boxes.askYesNo(text); }

private:
    MessageBoxes& m_boxes;
};

SettingsWindow::SettingsWindow(ProgramValues& values, MessageBoxes& boxes, FileChooser& files)
    : m_values(values), m_boxes(boxes), m_files(files), m_trace(FormMain::TRACE_LINES)
{
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::load()
{
    // Once the window exists, it reads the store itself, and m_stored is not read again.
    if (m_form) {
        m_form->LoadSettings();
        return;
    }
    // Cleared so that only this load's messages are held back when the window is made.
    m_startMessages.clear();
    QStringList lostPasswords;
    try {
        lostPasswords = m_stored.load(m_values.reviewTable);
    } catch (const RivoError& error) {
        // Kept before rethrowing, so that the window's own load, meeting the same failure, does
        // not show it a second time.
        m_startMessages.append(error.message());
        throw;
    }
    showStoredStates();
    if (!lostPasswords.isEmpty()) {
        const QString message = FormMain::lostPasswordsMessage(lostPasswords);
        m_startMessages.append(message);
        m_boxes.showMessage(message);
    }
}

// What the window's rules make of loaded settings outside the window: the
// tray menu's items and the check timer.
void SettingsWindow::showStoredStates()
{
    // With startEnd on, the SS and SE tray items show and SM hides; with it off, the other way
    // round.
    const bool startEnd = m_stored.startEnd();
    m_parts.pmnuTray_SS->setVisible(startEnd);
    m_parts.pmnuTray_SE->setVisible(startEnd);
    m_parts.pmnuTray_SM->setVisible(!startEnd);
    QTimer* timer = m_parts.timrCheck;
    // A change of period or a start restarts the period: only a real change
    // may do that.
    if (timer->interval() != m_stored.checkIntervalMilliseconds())
        timer->setInterval(m_stored.checkIntervalMilliseconds());
    // The timer runs exactly while ras() is on; starting it only when inactive keeps a running
    // period from restarting.
    if (m_stored.ras() && !timer->isActive())
        timer->start();
    else if (!m_stored.ras() && timer->isActive())
        timer->stop();
    emit controlStatesUpdated();
}

void SettingsWindow::showReviewOutcomes(const ReviewOutcomes& outcomes)
{
    m_outcomes = outcomes;
    if (m_form)
        m_form->showReviewOutcomes(outcomes);
}

void SettingsWindow::showChangeDetection(const QString& text)
{
    m_changeDetection = text;
    if (m_form)
        m_form->showChangeDetection(text);
}

FormMain& SettingsWindow::window()
{
    if (m_form)
        return *m_form;
    // The form gets the wrapping boxes, so every message it shows passes through the start filter.
    m_windowBoxes = std::make_unique<MadeWindowBoxes>(m_boxes);
    m_form = std::make_unique<FormMain>(m_values, *m_windowBoxes, m_files, m_parts);
    FormMain* form = m_form.get();
    connect(form, &FormMain::formClosing, this, &SettingsWindow::formClosing);
    connect(form, &FormMain::controlStatesUpdated, this, &SettingsWindow::controlStatesUpdated);
    connect(form, &FormMain::bttnSendClicked, this, &SettingsWindow::bttnSendClicked);
    connect(form, &FormMain::bttnHelpClicked, this, &SettingsWindow::bttnHelpClicked);
    connect(form, &FormMain::bttnTestConnectionClicked, this,
            &SettingsWindow::bttnTestConnectionClicked);
    form->showReviewOutcomes(m_outcomes);

    // The window reads the store as the start did; what that start said
    // about it is not said twice.
    m_windowBoxes->givenAtStart = m_startMessages;
    try {
        form->LoadSettings();
    } catch (const RivoError& error) {
        // A load failure is shown rather than thrown, so the window is still returned; the
        // matching start message is swallowed here.
        m_windowBoxes->showMessage(error.message());
    }
    // Cleared after the load, so later messages with the same text are shown.
    m_windowBoxes->givenAtStart.clear();
    showKeptTexts();
    return *form;
}

void SettingsWindow::showKeptTexts()
{
    // Only texts set while no window existed are kept; each is handed over once and then dropped,
    // since the form shows them from now on.
    if (m_address)
        m_form->showAddress(*m_address);
    if (m_reviewName)
        m_form->showReviewName(*m_reviewName);
    if (m_transferState)
        m_form->showTransferState(*m_transferState);
    if (m_sendEnabled)
        m_form->setSendEnabled(*m_sendEnabled);
    // The change-detection text is always kept, so it is passed on even when empty.
    m_form->showChangeDetection(m_changeDetection);
    // One append: the trace takes the kept lines as one block each.
    if (!m_trace.isEmpty())
        m_form->appendTrace(m_trace.take());
    m_address.reset();
    m_reviewName.reset();
    m_transferState.reset();
    m_sendEnabled.reset();
}

void SettingsWindow::open()
{
    // Makes the window if needed, then opens it through the form's tray-open handler.
    window().pmnuTray_OPClick();
}

void SettingsWindow::exit()
{
    // Without a window, formClosing is emitted here directly, so listeners still hear of the
    // close.
    if (m_form)
        m_form->bttnExitClick();
    else
        emit formClosing();
}

int SettingsWindow::shownPageIndex() const
{
    return m_form ? m_form->shownPageIndex() : 0;
}

const LiveSettings& SettingsWindow::live() const
{
    // Reads come from the form once it exists and from the stored settings before; every getter
    // below passes through this choice.
    if (m_form)
        return *m_form;
    return m_stored;
}

QString SettingsWindow::adminName() const
{
    return live().adminName();
}

QString SettingsWindow::adminEmail() const
{
    return live().adminEmail();
}

QStringList SettingsWindow::reviewNames() const
{
    return live().reviewNames();
}

bool SettingsWindow::forward() const
{
    return live().forward();
}

bool SettingsWindow::startEnd() const
{
    return live().startEnd();
}

bool SettingsWindow::rasDisconnect() const
{
    return live().rasDisconnect();
}

bool SettingsWindow::ras() const
{
    return live().ras();
}

bool SettingsWindow::timeSchedule() const
{
    return live().timeSchedule();
}

QString SettingsWindow::scheduleHourText() const
{
    return live().scheduleHourText();
}

QString SettingsWindow::scheduleMinuteText() const
{
    return live().scheduleMinuteText();
}

QString SettingsWindow::durationMinText() const
{
    return live().durationMinText();
}

QString SettingsWindow::homePageUrl() const
{
    return live().homePageUrl();
}

AddressSourceChoice SettingsWindow::addressSourceChoice() const
{
    return live().addressSourceChoice();
}

void SettingsWindow::showAddress(const QString& text)
{
    // Without a window, only the latest text is kept, to be shown when the window is made.
    if (m_form)
        m_form->showAddress(text);
    else
        m_address = text;
}

void SettingsWindow::showReviewName(const QString& text)
{
    if (m_form)
        m_form->showReviewName(text);
    else
        m_reviewName = text;
}

void SettingsWindow::showTransferState(const QString& text)
{
    if (m_form)
        m_form->showTransferState(text);
    else
        m_transferState = text;
}

// The window's trace keeps its last TRACE_LINES lines; a line kept here is at
// least one of them, so keeping as many loses nothing the window would show.
void SettingsWindow::appendTrace(const QString& line)
{
    if (m_form) {
        m_form->appendTrace(line);
        return;
    }
    // An empty line appended to an empty trace leaves it empty.
    if (m_trace.isEmpty() && line.isEmpty())
        return;
    m_trace.append(line);
}

void SettingsWindow::keepTrustedCertificate(int index, const QString& fingerprint)
{
    if (m_form) {
        m_form->keepTrustedCertificate(index, fingerprint);
        return;
    }
    // Without a window, the index is taken against the stored review list, and an index outside it
    // is passed over.
    const QStringList names = m_stored.reviewNames();
    if (index >= 0 && index < names.size())
        ReviewSettings::keepTrustedCertificate(names.at(index), fingerprint);
}

void SettingsWindow::keepTrustedHostKey(int index, const QString& fingerprint)
{
    if (m_form) {
        m_form->keepTrustedHostKey(index, fingerprint);
        return;
    }
    const QStringList names = m_stored.reviewNames();
    if (index >= 0 && index < names.size())
        ReviewSettings::keepTrustedHostKey(names.at(index), fingerprint);
}

void SettingsWindow::setSendEnabled(bool enabled)
{
    if (m_form) {
        m_form->setSendEnabled(enabled);
        return;
    }
    // The tray's send item is set directly here; the kept value goes to the window when it is
    // made.
    m_sendEnabled = enabled;
    m_parts.pmnuTray_S->menuAction()->setEnabled(enabled);
}

void SettingsWindow::stopCheckTimer()
{
    // m_parts is shared with the form, so this acts on the same timer with or without the window.
    m_parts.timrCheck->stop();
}

void SettingsWindow::startCheckTimer()
{
    m_parts.timrCheck->start();
}

void SettingsWindow::closeMainWindow()
{
    // Takes the same path as exit(): through the form when it exists.
    exit();
}
