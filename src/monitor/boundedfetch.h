#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class QNetworkReply;

// What came of one request.
struct FetchOutcome {
    enum class Failure { None, Unreachable, Certificate, TimedOut, TooLarge, HttpStatus };
    Failure failure = Failure::None;
    QString detail;  // Qt's error text, the certificate's problems or the HTTP status
    QByteArray body; // with Failure::None, and what came with Failure::HttpStatus
};

// Watches one reply so that a peer that answers too slowly or too much cannot
// hold the program or fill its memory: the whole answer must come within the
// deadline (a trickle that keeps the connection busy does not extend it) and
// stay within maxBytes. A certificate the system does not trust is a failure,
// never passed over. Reports exactly once, from the event loop, and deletes
// the reply afterwards.
class BoundedFetch : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const FetchOutcome&)>;

    static void watch(QNetworkReply* reply, std::chrono::milliseconds deadline, qint64 maxBytes,
                      Done done);

private:
    BoundedFetch(QNetworkReply* reply, std::chrono::milliseconds deadline, qint64 maxBytes,
                 Done done);

    void checkSize();
    void stop(FetchOutcome::Failure failure, const QString& detail);
    void replyFinished();
    FetchOutcome outcome();

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    Done m_done;
    QTimer m_deadline;
    FetchOutcome::Failure m_stoppedFor = FetchOutcome::Failure::None;
    QString m_stopDetail;
    QStringList m_certificateProblems;
    bool m_reported = false;
};
