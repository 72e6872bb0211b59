#include "sftpworker.h"

#include "libsshlibrary.h"

SftpWorker::SftpWorker(QObject* parent) : QObject(parent)
{
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (m_connection)
            m_connection->abort(m_generation);
    });
}

// Whatever the thread still does or holds queued ends at once.
SftpWorker::~SftpWorker()
{
    if (m_connection)
        m_connection->abort();
    m_thread.quit();
    m_thread.wait();
    // The thread has ended: what it used belongs to this one now.
    delete m_context;
    m_connection.reset();
}

void SftpWorker::prepare()
{
    if (m_ssh)
        return;
    m_ssh = std::make_unique<LibsshLibrary>();
    m_connection = std::make_shared<SftpConnection>(*m_ssh);
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("sftp"));
    m_thread.start();
}

// The outcome comes back as a queued call to this object, which Qt drops if
// this object is gone by then.
void SftpWorker::run(Step step, Done done, qint64 extraSeconds)
{
    const int generation = m_generation;
    m_stepRunning = true;
    m_stepTimer.start(static_cast<int>((m_timeLimitSeconds + extraSeconds) * 1000));
    std::shared_ptr<SftpConnection> connection = m_connection;
    QMetaObject::invokeMethod(
        m_context,
        [this, connection, step = std::move(step), done = std::move(done), generation] {
            connection->enterRound(generation);
            const SftpStepResult result = step(*connection);
            QMetaObject::invokeMethod(
                this, [this, generation, result, done] { finished(generation, result, done); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SftpWorker::finished(int generation, const SftpStepResult& result, const Done& done)
{
    if (generation != m_generation)
        return;
    m_stepRunning = false;
    m_stepTimer.stop();
    done(result);
}

void SftpWorker::close()
{
    const int ended = m_generation++;
    m_stepTimer.stop();
    m_stepRunning = false;
    if (!m_connection)
        return;
    m_connection->abort(ended);
    std::shared_ptr<SftpConnection> connection = m_connection;
    QMetaObject::invokeMethod(
        m_context, [connection] { connection->close(); }, Qt::QueuedConnection);
}
