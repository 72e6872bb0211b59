#pragma once

#include "languagesettings.h"
#include "livesettings.h"
#include "reviewoutcome.h"
#include "sendcontrols.h"
#include "windowparts.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>

namespace Ui {
class TformMain;
}

class FileChooser;
class FormChangeReview;
class FormDeleteReview;
class FormNewReview;
class MessageBoxes;
class QAction;
class QLineEdit;
class QMenu;
class FrameRepaint;
class QTimer;
class TraceView;
struct CheckInterval;
struct ProgramValues;
struct ServerReview;

// The settings window: the program's main window and the only home of the
// program-wide settings. It shows one server review at a time; the review
// table of the program values holds them all.
class FormMain : public QDialog, public LiveSettings, public SendControls {
    Q_OBJECT

public:
    FormMain(ProgramValues& values, MessageBoxes& boxes, FileChooser& files,
             QWidget* parent = nullptr);
    // A window that uses the program's timer and menus, made before it.
    FormMain(ProgramValues& values, MessageBoxes& boxes, FileChooser& files, WindowParts& parts,
             QWidget* parent = nullptr);
    ~FormMain() override;

    // Reads every setting and review from the store; throws RivoError.
    void LoadSettings();
    // Writes every setting and listed review to the store; throws RivoError.
    void SaveSettings();
    void StoreReview(int index);
    void ShowReview(int index);
    // The shown review as its controls hold it now, saved or not.
    ServerReview shownReviewValues() const;
    QString shownReviewName() const;
    // Each review's last success and failure, for the リモート page.
    void showReviewOutcomes(const ReviewOutcomes& outcomes);
    void UpdateControlStates();
    int shownReview() const { return m_shownReview; }

    QTimer* timrCheck() const { return m_parts.timrCheck; }
    QMenu* pmnuTray() const { return m_parts.pmnuTray; }
    QMenu* pmnuSend() const { return m_parts.pmnuSend; }
    QMenu* pmnuHelp() const { return m_parts.pmnuHelp; }
    QAction* pmnuTray_S() const;
    QAction* pmnuTray_SS() const { return m_parts.pmnuTray_SS; }
    QAction* pmnuTray_SE() const { return m_parts.pmnuTray_SE; }
    QAction* pmnuTray_SM() const { return m_parts.pmnuTray_SM; }
    QAction* pmnuTray_OP() const { return m_parts.pmnuTray_OP; }
    QAction* pmnuTray_X() const { return m_parts.pmnuTray_X; }
    QAction* pmnuSend_S() const { return m_parts.pmnuSend_S; }
    QAction* pmnuSend_E() const { return m_parts.pmnuSend_E; }
    QAction* pmnuHelp_N() const { return m_parts.pmnuHelp_N; }
    QAction* pmnuHelp_T() const { return m_parts.pmnuHelp_T; }
    QAction* pmnuHelp_S() const { return m_parts.pmnuHelp_S; }
    QAction* pmnuHelp_H() const { return m_parts.pmnuHelp_H; }

    FormNewReview* formNewReview() const { return m_formNewReview.get(); }
    FormChangeReview* formChangeReview() const { return m_formChangeReview.get(); }
    FormDeleteReview* formDeleteReview() const { return m_formDeleteReview.get(); }

    // Key filters of the publish texts: each sees a typed character before
    // the text takes it and may change it; a null character is dropped.
    static void memoDescriptionKeyPress(QChar& key);
    static void memoKeywordKeyPress(QChar& key);

    // What a load says of reviews whose stored password could not be opened.
    static QString lostPasswordsMessage(const QStringList& reviewNames);

    // The page in front of the notebook: 0 ユーザー, 1 サービス, 2 その他, 3 著作権情報.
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
    // The windows' language as chosen on その他, saved or not.
    WindowLanguageChoice windowLanguageChoice() const;

    // SendControls. The trace keeps its last TRACE_LINES lines.
    static constexpr int TRACE_LINES = 2000;
    void showAddress(const QString& text) override;
    void showReviewName(const QString& text) override;
    void showTransferState(const QString& text) override;
    void appendTrace(const QString& line) override;
    // How the address source learns of changes, and when it saw the last.
    void showChangeDetection(const QString& text);
    void keepTrustedCertificate(int index, const QString& fingerprint) override;
    void keepTrustedHostKey(int index, const QString& fingerprint) override;
    void setSendEnabled(bool enabled) override;
    void stopCheckTimer() override;
    void startCheckTimer() override;
    void closeMainWindow() override;

public slots:
    void cboxTimingClick();
    void cboxOriginalHTMLClick();
    void cboxStartTextClick();
    void cboxEndTextClick();
    void cboxServerClick();
    void cboxStartEndClick();
    void cboxRASDisconnectClick();
    void cboxRASClick();
    void cboxTimeScheduleClick();
    void tbarDurationMinChange();
    void tbarDurationSecChange();
    void dropProtocolChange();
    void dropPublishMethodChange();
    void dropEncryptionChange();
    void dropAddressSourceChange();
    void sbtnOpenHTML_StartClick();
    void sbtnOpenHTML_EndClick();
    void bttnKeyFileClick();
    void bttnOKClick();
    void bttnAcceptClick();
    void bttnCancelClick();
    void bttnExitClick();
    void dropServerReviewChange();
    void bttnNewReviewClick();
    void bttnChangeNameClick();
    void bttnDeleteReviewClick();
    void pmnuTray_OPClick();

    // Esc and the window's own cancel are キャンセル.
    void reject() override;

signals:
    void bttnSendClicked();
    void bttnHelpClicked();
    void bttnTestConnectionClicked();
    // The window is closing: the program ends.
    void formClosing();
    // The settings were loaded, stored or discarded: what they rule now holds.
    void controlStatesUpdated();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The texts of the periodic check on その他.
    struct CheckWording {
        QString checkBox;
        QString interval;
        QString every;
        QString schedule;
    };
    static CheckWording addressCheckWording();
    void showCheckWording(const CheckWording& wording);

    FormMain(ProgramValues& values, MessageBoxes& boxes, FileChooser& files, WindowParts* shared,
             QWidget* parent);
    void setKeyboardOrder();
    void placeTrademark();
    void showStatusInFrame(QLineEdit* field, const QString& text);
    void showFrame();
    void rereadReviewNamesOnChange();
    void connectHandlers();
    void setReviewTabsShown(bool shown);
    void setCheckInterval(int milliseconds);
    void setCheckTimerRunning(bool running);
    void setProtocolLabel();
    void updatePublishMethodControls();
    void showPasswordMeaning();
    void showDnsAlgorithm(const QString& algorithm);
    static QString methodValuesRefusal(const ServerReview& review);
    QString reviewValuesRefusal();
    void showReviewValues(const ServerReview& review);
    void readReviewControls(ServerReview& review) const;
    void showShownReviewOutcome();
    void setCheckIntervalSliders(const CheckInterval& interval);
    void setSupportAddresses(const QString& homePage, const QString& mail);
    void showAddressSourceChoice(const AddressSourceChoice& choice);
    void updateAddressSourceControls();
    void refreshInterfaceList();
    bool saveAfterRequiredFieldCheck();

    std::unique_ptr<Ui::TformMain> ui;
    FrameRepaint* m_statusRepaint = nullptr; // the status fields and the trace
    std::unique_ptr<TraceView> m_trace;
    QHash<QLineEdit*, QString> m_statusOfFrame;
    mutable std::optional<QStringList> m_reviewNames; // as the review list holds them
    ProgramValues& m_values;
    MessageBoxes& m_boxes;
    FileChooser& m_files;
    int m_shownReview = 0;
    bool m_exitRequested = false;
    QList<QWidget*> m_keyboardOrder;
    QString m_homePageUrl;
    ReviewOutcomes m_outcomes;
    QString m_lastFailureHint;
    QString m_ftpConnectionHeading;
    QString m_passwordLabel;
    int m_dnsAlgorithmCount = 0;
    // The form's own wording, which speaks of the dial-up link.
    CheckWording m_dialUpWording;
    WindowLanguageChoice m_storedLanguage = WindowLanguageChoice::Desktop;

    std::unique_ptr<WindowParts> m_ownParts;
    WindowParts& m_parts;

    std::unique_ptr<FormNewReview> m_formNewReview;
    std::unique_ptr<FormChangeReview> m_formChangeReview;
    std::unique_ptr<FormDeleteReview> m_formDeleteReview;
};
