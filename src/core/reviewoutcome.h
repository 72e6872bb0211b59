#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// What one review's uploads came to so far in this run.
struct ReviewOutcome {
    QDateTime lastSuccess;
    QDateTime lastFailure;
    QString failure;   // why the last failure failed
    QString published; // what the last success published, when more than a page
};

// Each review's outcome, by review name.
using ReviewOutcomes = QHash<QString, ReviewOutcome>;
