#pragma once

#include "livesettings.h"
#include "reviewoutcome.h"
#include "sendcontrols.h"
#include "storedsettings.h"
#include "tracebacklog.h"
#include "windowparts.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class FileChooser;
class FormMain;
class MessageBoxes;
struct ProgramValues;

// The settings window as the rest of the program meets it. Most starts never
// open it, and its controls, fonts and pages cost memory and start-up time:
// the window is made when it is first opened. Until then the settings read as
// the store holds them (what the window shows whenever it is closed), and the
// status texts and trace lines are kept to be shown in it when it opens.
class SettingsWindow : public QObject, public LiveSettings, public SendControls {
    Q_OBJECT

public:
    SettingsWindow(ProgramValues& values, MessageBoxes& boxes, FileChooser& files);
    ~SettingsWindow() override;

    // Reads every setting and review from the store; throws RivoError.
    void load();
    // Brings the window to the front, making it first when needed.
    void open();
    // Ends the program, as the window's 終了 does.
    void exit();

    // The window, made when it is first asked for.
    FormMain& window();
    // Whether the window has been made.
    bool isMade() const { return m_form != nullptr; }
    // The timer and menus, which work without the window.
    WindowParts& parts() { return m_parts; }
    // Each review's last success and failure, for the window's リモート page.
    void showReviewOutcomes(const ReviewOutcomes& outcomes);
    // How the address source learns of changes, for the window's status.
    void showChangeDetection(const QString& text);
    // The window's page in front; the first page before it is made.
    int shownPageIndex() const;

    // LiveSettings
    QString adminName() const override;
    QString adminEmail() const override;
    QStringList reviewNames() const override;
    bool forward() const override;
    bool startEnd() const override;
    bool rasDisconnect() const override;
    bool ras() const override;
    bool timeSchedule() const override;
    QString scheduleHourText() const override;
    QString scheduleMinuteText() const override;
    QString durationMinText() const override;
    QString homePageUrl() const override;
    AddressSourceChoice addressSourceChoice() const override;

    // SendControls
    void showAddress(const QString& text) override;
    void showReviewName(const QString& text) override;
    void showTransferState(const QString& text) override;
    void appendTrace(const QString& line) override;
    void keepTrustedCertificate(int index, const QString& fingerprint) override;
    void keepTrustedHostKey(int index, const QString& fingerprint) override;
    void setSendEnabled(bool enabled) override;
    void stopCheckTimer() override;
    void startCheckTimer() override;
    void closeMainWindow() override;

signals:
    // The window's signals, also while it is not made.
    void formClosing();
    void controlStatesUpdated();
    void bttnSendClicked();
    void bttnHelpClicked();
    void bttnTestConnectionClicked();

private:
    class MadeWindowBoxes;

    const LiveSettings& live() const;
    void showStoredStates();
    void showKeptTexts();

    ProgramValues& m_values;
    MessageBoxes& m_boxes;
    FileChooser& m_files;
    WindowParts m_parts;
    StoredSettings m_stored;
    // What the window will show when it is made.
    std::optional<QString> m_address;
    std::optional<QString> m_reviewName;
    std::optional<QString> m_transferState;
    std::optional<bool> m_sendEnabled;
    TraceBacklog m_trace;
    QString m_changeDetection;
    ReviewOutcomes m_outcomes;
    // The messages the last load from the store gave.
    QStringList m_startMessages;
    std::unique_ptr<MadeWindowBoxes> m_windowBoxes;
    std::unique_ptr<FormMain> m_form;
};
