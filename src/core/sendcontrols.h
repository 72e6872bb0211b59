#pragma once

#include <QString>

// The parts of the settings window that the connection check and the upload
// drive: the status fields, the trace, the send triggers and the check timer.
class SendControls {
public:
    virtual ~SendControls() = default;

    virtual void showAddress(const QString& text) = 0;       // editIP
    virtual void showReviewName(const QString& text) = 0;    // editReview
    virtual void showTransferState(const QString& text) = 0; // editTransfer
    // A state of the whole send (how it ended, when it is tried again), not
    // of the review shown beside it.
    virtual void showSendState(const QString& text) { showTransferState(text); }
    virtual void appendTrace(const QString& line) = 0; // memoCondition
    virtual void setSendEnabled(bool enabled) = 0;     // bttnSend and pmnuTray_S
    virtual void stopCheckTimer() = 0;                 // timrCheck
    virtual void startCheckTimer() = 0;
    virtual void closeMainWindow() = 0; // ends the program
    // Stores the certificate the user trusts for review `index`. A front end
    // that never asks (MessageBoxes::askYesNo says no) has nothing to keep.
    virtual void keepTrustedCertificate(int index, const QString& fingerprint)
    {
        Q_UNUSED(index);
        Q_UNUSED(fingerprint);
    }
    // The same for an SSH host key.
    virtual void keepTrustedHostKey(int index, const QString& fingerprint)
    {
        Q_UNUSED(index);
        Q_UNUSED(fingerprint);
    }
};
