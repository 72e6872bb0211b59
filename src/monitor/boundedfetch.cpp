/*
 * Holds one QNetworkReply to a deadline and a byte limit and reports a single FetchOutcome through
 * a callback. The watcher is a child of the reply, so it dies with the reply, which replyFinished
 * schedules for deletion. The timer and the size checks call stop, which records the first reason
 * and aborts the reply. The reply's finish then reaches replyFinished, and in outcome a recorded
 * reason outranks the reply's own error.
 */
#include "boundedfetch.h"

#include <QNetworkReply>
#include <QSslError>

void BoundedFetch::watch(QNetworkReply* reply, std::chrono::milliseconds deadline, qint64 maxBytes,
                         Done done)
{
    new BoundedFetch(reply, deadline, maxBytes, std::move(done));
}

BoundedFetch::BoundedFetch(QNetworkReply* reply, std::chrono::milliseconds deadline,
                           qint64 maxBytes, Done done)
    : QObject(reply), m_reply(reply), m_maxBytes(maxBytes), m_done(std::move(done))
{
    // Qt stops reading from the socket once this much waits unread, so a
    // flood never gets further into memory than one byte past the bound.
    reply->setReadBufferSize(maxBytes + 1);
    m_deadline.setSingleShot(true);
    // The detail is the deadline in seconds: 15000 ms gives "15".
    connect(&m_deadline, &QTimer::timeout, this, [this, deadline] {
        stop(FetchOutcome::Failure::TimedOut, QString::number(deadline.count() / 1000.0));
    });
    m_deadline.start(deadline);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedFetch::checkSize);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedFetch::checkSize);
    // Nothing here ignores these errors, so the connection fails; the collected texts let outcome
    // name the certificate instead of a bare network error.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            m_certificateProblems << error.errorString();
    });
    connect(reply, &QNetworkReply::finished, this, &BoundedFetch::replyFinished);
}

void BoundedFetch::checkSize()
{
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // When the server announces its size, an oversized answer is refused before its body arrives.
    if (m_reply->bytesAvailable() > m_maxBytes ||
        (announced.isValid() && announced.toLongLong() > m_maxBytes))
        stop(FetchOutcome::Failure::TooLarge, QString::number(m_maxBytes));
}

void BoundedFetch::stop(FetchOutcome::Failure failure, const QString& detail)
{
    // Only the first reason is kept, and nothing is aborted after the report.
    if (m_stoppedFor != FetchOutcome::Failure::None || m_reported)
        return;
    m_stoppedFor = failure;
    m_stopDetail = detail;
    m_reply->abort();
}

void BoundedFetch::replyFinished()
{
    if (m_reported)
        return;
    m_reported = true;
    m_deadline.stop();
    // The outcome is read before deleteLater, which only defers deletion, so the reply still
    // exists while m_done runs.
    const FetchOutcome result = outcome();
    m_reply->deleteLater();
    m_done(result);
}

FetchOutcome BoundedFetch::outcome()
{
    FetchOutcome result;
    // A stopped reply carries an abort error, so the recorded reason is checked first; it then
    // reports as TimedOut or TooLarge rather than Unreachable.
    if (m_stoppedFor != FetchOutcome::Failure::None) {
        result.failure = m_stoppedFor;
        result.detail = m_stopDetail;
        return result;
    }
    if (!m_certificateProblems.isEmpty()) {
        result.failure = FetchOutcome::Failure::Certificate;
        result.detail = m_certificateProblems.join(QStringLiteral(", "));
        return result;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        result.failure = FetchOutcome::Failure::HttpStatus;
        result.detail = QString::number(status.toInt());
        result.body = m_reply->read(m_maxBytes);
        return result;
    }
    // A reply with no HTTP status counts as unreachable even when no error is set.
    if (m_reply->error() != QNetworkReply::NoError || !status.isValid()) {
        result.failure = FetchOutcome::Failure::Unreachable;
        result.detail = m_reply->errorString();
        return result;
    }
    result.body = m_reply->readAll();
    // With the read buffer one byte past the bound, exactly maxBytes passes and one byte more is
    // caught here.
    if (result.body.size() > m_maxBytes) {
        result.failure = FetchOutcome::Failure::TooLarge;
        result.detail = QString::number(m_maxBytes);
        result.body.clear();
    }
    return result;
}
