#pragma once

#include <QObject>
#include <QString>

#include <functional>

struct ServerReview;

// One review handed to its method by the send.
struct PublishJob {
    int index = 0;                      // the review's place in the list
    QString name;                       // the review's name
    QString address;                    // the address to publish
    ServerReview* review = nullptr;     // the review's values in the review table
    const ServerReview* next = nullptr; // the next review of this send, when it
                                        // publishes by the same method
    bool ending = false;                // the end message's send: the server is
                                        // going away
};

// What a method tells the send it works for, and what it may ask of it. The
// send marks failures, notifies, retries and ends; the method only speaks its
// protocol and says how the review ended.
class PublishSend {
public:
    virtual ~PublishSend() = default;

    // A line of the method's dialogue with its peer, or a note ("! …").
    virtual void traceLine(const QString& line) = 0;
    // What the review's publishing is doing now, for the status field.
    virtual void showState(const QString& state) = 0;

    // The address is published, as `published` says where for the status
    // (empty: nothing beyond the review's own settings); the send goes on
    // with the next review.
    virtual void reviewPublished(const QString& published) = 0;
    // It is not, for the reason given. `showBox` tells the user at once;
    // `retryable` is false when no waiting can mend it (a setting, a peer the
    // user did not trust, a permanent refusal).
    virtual void reviewFailed(const QString& state, bool showBox, bool retryable) = 0;
    // The peer refused the account: the review fails and the send ends.
    virtual void logInRefused() = 0;

    // A question for the user; false when it cannot be asked or is refused.
    virtual bool askYesNo(const QString& question) = 0;
    // Keeps what the user trusts for the current review, in the review table
    // and the settings.
    virtual void keepTrustedCertificate(const QString& fingerprint) = 0;
    // The same for an SSH host key.
    virtual void keepTrustedHostKey(const QString& fingerprint) { Q_UNUSED(fingerprint); }
    // Starts the current review again from its beginning.
    virtual void restartReview() = 0;

    // Runs a step that the method's peer started (a completion from the event
    // loop): an error that escapes it ends the send before it goes on.
    virtual void runPeerStep(const std::function<void()>& step) = 0;
};

// A way to publish a review's address: a page on a server, a name in the
// DNS. The send hands each review to its review's method, one at a time, and
// waits until the method reports through PublishSend, exactly once per
// publish(), never from inside publish() unless the review cannot start.
class PublishMethod : public QObject {
    Q_OBJECT

public:
    explicit PublishMethod(PublishSend& send, QObject* parent = nullptr)
        : QObject(parent), m_send(send)
    {
    }

    // What the status field says while the review's publishing starts.
    virtual QString startingState(const PublishJob& job) const = 0;
    // Begins publishing `job`.
    virtual void publish(const PublishJob& job) = 0;
    // Ends whatever the method keeps open between reviews (a session), at
    // once and without a report.
    virtual void closeSession() = 0;

protected:
    PublishSend& send() const { return m_send; }

private:
    PublishSend& m_send;
};
