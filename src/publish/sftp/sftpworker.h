#pragma once

#include "sftpconnection.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

class LibsshLibrary;

// Runs the steps of one SFTP session on a thread of its own.
//
// libssh's calls block until the server answers, and most of them (log-in,
// SFTP requests) have no form that hands control back while they wait. Each
// step runs on the worker thread; its outcome comes back to the thread that
// owns this object as a queued call, and only there does the caller see it.
// The owner's thread never waits for the worker: a step that makes no
// progress within the time limit, or that close() ends, is aborted from
// here, which ends the call under way at once. Each session is a round of
// SftpConnection's.
class SftpWorker : public QObject {
    Q_OBJECT

public:
    using Step = std::function<SftpStepResult(SftpConnection&)>;
    using Done = std::function<void(const SftpStepResult&)>;

    explicit SftpWorker(QObject* parent = nullptr);
    ~SftpWorker() override;

    // Loads libssh and starts the thread, the first time; throws RivoError
    // when the library cannot be used.
    void prepare();
    // Hands `step` to the worker; `done` gets its outcome later, from the
    // event loop, unless close() comes first. `extraSeconds` widen the time
    // limit for a step that moves much data.
    void run(Step step, Done done, qint64 extraSeconds = 0);
    // Ends the session at once: a step under way is cut off, and its
    // outcome, when it comes, is dropped.
    void close();
    bool stepRunning() const { return m_stepRunning; }

    // How long a step may go without an answer from the server (seconds).
    void setTimeLimitSeconds(int seconds) { m_timeLimitSeconds = seconds; }
    int timeLimitSeconds() const { return m_timeLimitSeconds; }

private:
    void finished(int generation, const SftpStepResult& result, const Done& done);

    std::unique_ptr<LibsshLibrary> m_ssh;
    std::shared_ptr<SftpConnection> m_connection;
    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread; runs the steps
    QTimer m_stepTimer;
    int m_generation = 0;
    bool m_stepRunning = false;
    int m_timeLimitSeconds = 30;
};
