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

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {

// The options that the copy without a window serves.
bool isHeadlessOption(const QString& first)
{
    return first == u"--headless" || first == u"--status" || first == u"--set" ||
           first == u"--set-password" || first == u"--show-settings";
}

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
    std::fprintf(stderr, "RIVO: %s が見つかりません。\n", qPrintable(HEADLESS_EXECUTABLE));
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = commandLineArguments(argc, argv);
    if (!arguments.isEmpty() && isHeadlessOption(arguments.first())) {
        execHeadless(argv);
        return 1;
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
    switch (guard.acquire()) {
    case SingleInstanceGuard::Result::Acquired:
        break;
    case SingleInstanceGuard::Result::RunningElsewhere: {
        const QString holder = lockHolderText(guard.lockFilePath());
        std::fprintf(
            stderr, "RIVO: %s\n",
            qUtf8Printable(holder.isEmpty()
                               ? QStringLiteral("既に RIVO が動いています。")
                               : QStringLiteral("既に RIVO（%1）が動いています。").arg(holder)));
        return 1;
    }
    case SingleInstanceGuard::Result::Unavailable:
        // Not a second copy: a lock that cannot be made must not keep the
        // program from its job. Say so where a start from a script is seen.
        std::fprintf(stderr, "RIVO: %s を作成できません。多重起動を防げません。\n",
                     qPrintable(guard.lockFilePath()));
        break;
    }

    RivoApplication app(argc, argv);

    SystemClock clock;
    LinuxDialUp dialUp;
    QtMessageBoxes boxes;
    QtFileChooser files;
    DesktopUrlOpener urlOpener;
    app.setErrorBox(&boxes);

    Program program(arguments, {clock, dialUp, boxes, files, urlOpener});
    ControlServer server(
        controlSocketPath(guard.lockFilePath()),
        {.status = [&program] { return program.statusText(); },
         .requestSend = [&program](MessageKind kind) { program.requestSend(kind); }});
    if (const QString error = server.listen(); !error.isEmpty())
        std::fprintf(stderr, "RIVO: %s で待ち受けられません: %s\n",
                     qUtf8Printable(controlSocketPath(guard.lockFilePath())),
                     qUtf8Printable(error));
    program.FormCreate();
    app.exec();
    return 0;
}
