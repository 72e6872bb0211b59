#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP delivered through the event loop: the handler only
// writes the signal's number into a pipe, and its reading end is watched like
// any other socket. One instance per process; the handler stays installed
// until the process ends, so that a signal during the orderly end of the
// program cannot cut it short.
class UnixSignals : public QObject {
    Q_OBJECT

public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

signals:
    void terminateRequested(); // SIGTERM, SIGINT
    void reloadRequested();    // SIGHUP

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};
