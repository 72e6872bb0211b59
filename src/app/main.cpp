#include "clock.h"
#include "commandline.h"
#include "controlchannel.h"
#include "helpengine.h"
#include "linuxdialup.h"
#include "lockholder.h"
#include "program.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "rivoapplication.h"
#include "singleinstanceguard.h"
#include "uilanguage.h"
#include "unixsignals.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

// Runs rivo-headless in this process with the same arguments: beside this
// executable in a build, in the libexec folder once installed. Returns only
// when it cannot be run.
void execHeadless(char** argv)
{
    const QDir here =
        QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', 0, -2);
    for (const QString& candidate :
         {here.filePath(HEADLESS_EXECUTABLE),
          here.filePath(QStringLiteral(RIVO_HEADLESS_FROM_BINDIR "/") + HEADLESS_EXECUTABLE)}) {
        if (QFileInfo(candidate).isExecutable()) {
            const QByteArray path = QFile::encodeName(QDir::cleanPath(candidate));
            ::execv(path.constData(), argv);
        }
    }
    std::fprintf(
        stderr, "RIVO: %s\n",
        qUtf8Printable(startText("Main", "%1 が見つかりません。").arg(HEADLESS_EXECUTABLE)));
}

// Where no display can be opened, the toolkit ends the process from inside
// the making of the application object, with an abort and a core dump: a
// start from a script or a scheduler deserves one line and an exit code.
// While the object is made, the toolkit's messages are held back and given
// on afterwards when it succeeds.
class DisplayOpening {
public:
    explicit DisplayOpening(const QString& lockFilePath)
    {
        s_lockFilePath = lockFilePath;
        // Said from inside the toolkit, where nothing more may be made.
        s_failure = QStringLiteral("RIVO: %1\n")
                        .arg(startText("Main", "ディスプレイに接続できません。デスクトップのない"
                                               "マシンでは rivo --headless を使ってください"
                                               "（README の「Run it on a server without a "
                                               "display」、man rivo）。"))
                        .toUtf8();
        s_previous = qInstallMessageHandler(hold);
    }
    ~DisplayOpening()
    {
        qInstallMessageHandler(s_previous);
        for (const auto& [type, message] : std::as_const(s_held))
            s_previous(type, QMessageLogContext(), message);
        s_held.clear();
    }
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

private:
    static void hold(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtFatalMsg) {
            s_held.append({type, message});
            return;
        }
        std::fputs(s_failure.constData(), stderr);
        // Ending here skips the lock's owner; the lock is this copy's own.
        if (!s_lockFilePath.isEmpty())
            QFile::remove(s_lockFilePath);
        std::_Exit(1);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QList<std::pair<QtMsgType, QString>> s_held;
    static inline QString s_lockFilePath;
    static inline QByteArray s_failure;
};

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = commandLineArguments(argc, argv);
    const StartRequest start = startRequest(arguments);
    switch (start.mode) {
    case StartRequest::Mode::Tray:
        break;
    case StartRequest::Mode::Headless:
        execHeadless(argv);
        return 1;
    case StartRequest::Mode::Help:
        std::fputs(qUtf8Printable(usageText()), stdout);
        return 0;
    case StartRequest::Mode::Version:
        std::puts(qUtf8Printable(versionText()));
        return 0;
    case StartRequest::Mode::Refused:
        std::fprintf(stderr, "RIVO: %s\n%s",
                     qUtf8Printable(
                         startText("Main", "引数「%1」は使えません。").arg(start.refusedArgument)),
                     qUtf8Printable(usageText()));
        return 2;
    }

    // A request for a page goes to the running copy, headless or not, when
    // there is one; otherwise this start makes it.
    const QString socketPath = controlSocketPath(SingleInstanceGuard::defaultLockFilePath());
    if (const auto kind = requestedMessage(arguments)) {
        const QByteArray request =
            *kind == MessageKind::StartMessage ? ControlRequest::START : ControlRequest::END;
        if (askRunningCopy(socketPath, request) == ControlRequest::ACCEPTED)
            return 0;
    }

    // A second start ends before it needs a display: it may come from a
    // script or a scheduler that has none.
    SingleInstanceGuard guard;
    const SingleInstanceGuard::Result lock = guard.acquire();
    switch (lock) {
    case SingleInstanceGuard::Result::Acquired:
        break;
    case SingleInstanceGuard::Result::RunningElsewhere: {
        const QString holder = lockHolderText(guard.lockFilePath());
        std::fprintf(
            stderr, "RIVO: %s\n",
            qUtf8Printable(holder.isEmpty()
                               ? startText("Main", "既に RIVO が動いています。")
                               : startText("Main", "既に RIVO（%1）が動いています。").arg(holder)));
        return 1;
    }
    case SingleInstanceGuard::Result::Unavailable:
        // Not a second copy: a lock that cannot be made must not keep the
        // program from its job. Say so where a start from a script is seen.
        std::fprintf(stderr, "RIVO: %s\n",
                     qUtf8Printable(startText("Main", "%1 を作成できません。多重起動を防げません。")
                                        .arg(guard.lockFilePath())));
        break;
    }

    std::optional<DisplayOpening> displayOpening(
        std::in_place,
        lock == SingleInstanceGuard::Result::Acquired ? guard.lockFilePath() : QString());
    RivoApplication app(argc, argv);
    displayOpening.reset();

    SystemClock clock;
    LinuxDialUp dialUp;
    QtMessageBoxes boxes;
    QtFileChooser files;
    DesktopUrlOpener urlOpener;
    app.setErrorBox(&boxes);

    OutsideWorld world{clock, dialUp, boxes, files, urlOpener, settingsFileIsBlank()};
    world.language = app.language();
    Program program(arguments, world);
    // SIGTERM, SIGINT and SIGHUP end the program as 終了 does, dropping the
    // session of a running send: the lock and the socket are let go.
    // Caught before the socket appears: whoever sees it may already signal.
    UnixSignals unixSignals;
    const auto end = [&program] { program.terminate(); };
    QObject::connect(&unixSignals, &UnixSignals::terminateRequested, &app, end);
    QObject::connect(&unixSignals, &UnixSignals::reloadRequested, &app, end);

    ControlServer server(
        controlSocketPath(guard.lockFilePath()),
        {.status = [&program] { return program.statusText(); },
         .requestSend = [&program](MessageKind kind) { program.requestSend(kind); }});
    if (const QString error = server.listen(); !error.isEmpty())
        std::fprintf(stderr, "RIVO: %s\n",
                     qUtf8Printable(startText("Main", "%1 で待ち受けられません: %2")
                                        .arg(controlSocketPath(guard.lockFilePath()), error)));
    program.FormCreate();
    app.exec();
    return 0;
}
