#include "unixsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Made once and kept open until the process ends, as the handler is: a signal
// that comes while the program ends finds the handler and a pipe to write to,
// and the default action, which would kill the process mid-exit, never
// returns.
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

void installHandler()
{
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        qFatal("RIVO: cannot create the signal pipe");
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : HANDLED_SIGNALS)
        ::sigaction(number, &action, nullptr);
}

} // namespace

UnixSignals::UnixSignals(QObject* parent) : QObject(parent)
{
    installHandler();
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignals::readSignals);
}

// The handler stays: the signals that arrive from here on only fill the pipe,
// which nobody reads any more.
UnixSignals::~UnixSignals() = default;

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
