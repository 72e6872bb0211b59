#include "unixsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
constexpr int HANDLED_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

void writeSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up: dropping this one loses nothing.
    (void)!::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

UnixSignals::UnixSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        qFatal("RIVO: cannot create the signal pipe");
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignals::readSignals);

    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : HANDLED_SIGNALS)
        ::sigaction(number, &action, nullptr);
}

UnixSignals::~UnixSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int number : HANDLED_SIGNALS)
        ::sigaction(number, &action, nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void UnixSignals::readSignals()
{
    unsigned char byte = 0;
    bool terminate = false;
    bool reload = false;
    while (::read(signalPipe[1], &byte, 1) == 1) {
        terminate = terminate || byte == SIGTERM || byte == SIGINT;
        reload = reload || byte == SIGHUP;
    }
    if (reload)
        emit reloadRequested();
    if (terminate)
        emit terminateRequested();
}
