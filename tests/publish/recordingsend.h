/*
 * Implements the publish send for tests: it keeps every trace line and the last outcome a method
 * reports, answers every yes-no question with no, and runs each peer step at once in the caller's
 * thread.
 */
#pragma once

#include "publishmethod.h"

#include <QStringList>

#include <optional>

// The send a method works for, recording what the method tells it.
class RecordingSend : public PublishSend {
public:
    struct Outcome {
        bool published = false;
        QString state;
        bool showBox = false;
        bool retryable = false;
    };
    QStringList trace;
    std::optional<Outcome> outcome;

    void traceLine(const QString& line) override { trace << line; }
    void showState(const QString&) override {}
    void reviewPublished(const QString& published) override
    {
        // A success is recorded as retryable with no box, and the state is the published text.
        outcome = Outcome{true, published, false, true};
    }
    void reviewFailed(const QString& state, bool showBox, bool retryable) override
    {
        outcome = Outcome{false, state, showBox, retryable};
    }
    void logInRefused() override
    {
        // A refused log-in becomes a failure that shows a box and may be retried, with its state
        // fixed to "refused".
        outcome = Outcome{false, QStringLiteral("refused"), true, true};
    }
    bool askYesNo(const QString&) override { return false; }
    void keepTrustedCertificate(const QString&) override {}
    void restartReview() override {}
    void runPeerStep(const std::function<void()>& step) override { step(); }
};
