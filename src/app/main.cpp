#include "clock.h"
#include "commandline.h"
#include "helpengine.h"
#include "linuxdialup.h"
#include "program.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "rivoapplication.h"
#include "singleinstanceguard.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // A second start ends before it needs a display: it may come from a
    // script or a scheduler that has none.
    SingleInstanceGuard guard;
    switch (guard.acquire()) {
    case SingleInstanceGuard::Result::Acquired:
        break;
    case SingleInstanceGuard::Result::RunningElsewhere:
        return 1;
    case SingleInstanceGuard::Result::Unavailable:
        // Not a second copy: a lock that cannot be made must not keep the
        // program from its job. Say so where a start from a script is seen.
        std::fprintf(stderr, "RIVO: %s を作成できません。多重起動を防げません。\n",
                     qPrintable(guard.lockFilePath()));
        break;
    }

    const QStringList arguments = commandLineArguments(argc, argv);
    RivoApplication app(argc, argv);

    SystemClock clock;
    LinuxDialUp dialUp;
    QtMessageBoxes boxes;
    QtFileChooser files;
    DesktopUrlOpener urlOpener;
    app.setErrorBox(&boxes);

    Program program(arguments, {clock, dialUp, boxes, files, urlOpener});
    program.FormCreate();
    app.exec();
    return 0;
}
