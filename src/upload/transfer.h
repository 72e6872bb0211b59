#pragma once

#include "dnsupdatemethod.h"
#include "ftppagemethod.h"
#include "publishmethod.h"
#include "serviceupdatemethod.h"
#include "sftppagemethod.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class AddressSource;
class LiveSettings;
class MessageBoxes;
class PageBuilder;
class SendControls;
struct ServerReview;
class TrayIconUpdater;
struct ProgramValues;

// One send: every server review, in list order, handed to the method that
// publishes it, then the actions that the settings ask for after a send. A
// review that fails ends with a status of its own (and closes its method's
// session) and the send goes on with the next one; only a refused log-in
// ends the send early.
class Transfer : public QObject, private PublishSend {
    Q_OBJECT

public:
    Transfer(ProgramValues& values, const LiveSettings& settings, SendControls& controls,
             TrayIconUpdater& tray, MessageBoxes& messageBoxes, AddressSource& addressSource,
             const PageBuilder& pageBuilder, QObject* parent = nullptr);

    // Begins the upload of review `index`. The caller has stopped the check
    // timer and disabled the send triggers; the send gives them back when it
    // ends, however it ends.
    void StartTransfer(int index);

    // Begins a send of only the named reviews, again, as StartTransfer(0)
    // does. A box already shown in the failure streak is not shown again.
    void StartRetry(const QStringList& reviews);

    // A send is running: from StartTransfer(0) until the send triggers are
    // enabled again.
    bool inProgress() const { return m_inProgress; }
    // The reviews of the last (or running) send whose page did not go up.
    int failedReviewCount() const { return m_failedReviews; }

    // The FTP client of the page method and the DNS exchange of the update
    // method, for their time limits.
    FtpClient& ftpcTransfer() { return m_ftpPage.client(); }
    DnsExchange& dnsExchange() { return m_dnsUpdate.exchange(); }
    SftpPageMethod& sftpPage() { return m_sftpPage; }

    // Ends every method's open session at once, as when the program ends.
    void closeSessions();

signals:
    // A send begins: a fresh one, or a retry of reviews that failed.
    void sendStarted(bool retry);
    // One review's upload has ended: its page is on the server, or not, for
    // the reason given. A failure that no waiting can mend (a setting, a
    // certificate the user did not trust, a permanent refusal of the
    // directory or the upload) is not worth a retry.
    void reviewDone(int index, bool succeeded, const QString& state, bool retryable);
    // Just before a review's reviewDone of success: what it published, for
    // the status ("www.example.org → 192.0.2.1"); empty for a page.
    void reviewPublishedAs(int index, const QString& published);
    // The send has ended, however it ended. Its last steps (the hang-up, the
    // tray) may still follow: a receiver that reads the settings again waits
    // for them with a queued connection.
    void sendEnded();

private:
    // PublishSend: what the review's method reports.
    void traceLine(const QString& line) override;
    void showState(const QString& state) override;
    void reviewPublished(const QString& published) override;
    void reviewFailed(const QString& state, bool showBox, bool retryable) override;
    void logInRefused() override;
    bool askYesNo(const QString& question) override;
    void keepTrustedCertificate(const QString& fingerprint) override;
    void keepTrustedHostKey(const QString& fingerprint) override;
    void restartReview() override;
    void runPeerStep(const std::function<void()>& step) override;

    PublishMethod& methodOf(const ServerReview& review);
    int reviewCount() const;
    void startReview(int index);
    void showBoxOncePerStreak(const QString& text);
    int selectedFrom(int index) const;
    void nextReview();
    void endSend();
    void endSendRefusedLogIn();
    void leaveSend();
    void restoreIdleTriggers();
    QString failedText() const;
    void traceFailure(const QString& state);
    QString endTip() const;
    template <typename Step> void endSendOnEscape(Step step);

    ProgramValues& m_values;
    const LiveSettings& m_settings;
    SendControls& m_controls;
    TrayIconUpdater& m_tray;
    MessageBoxes& m_messageBoxes;
    AddressSource& m_addressSource;

    FtpPageMethod m_ftpPage;
    DnsUpdateMethod m_dnsUpdate;
    ServiceUpdateMethod m_serviceUpdate;
    SftpPageMethod m_sftpPage;
    // The methods in the order of the review's stored choice; a page goes by
    // SFTP when its encryption says so.
    const std::array<PublishMethod*, 3> m_methods{&m_ftpPage, &m_dnsUpdate, &m_serviceUpdate};
    bool m_inProgress = false;
    int m_failedReviews = 0;
    std::optional<QSet<QString>> m_retryReviews; // a retry sends only these
    bool m_boxShownInStreak = false;
};
