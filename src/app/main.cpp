#include "clock.h"
#include "commandline.h"
#include "helpengine.h"
#include "linuxdialup.h"
#include "program.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "rivoapplication.h"
#include "singleinstanceguard.h"

int main(int argc, char** argv)
{
    // A second start ends before it needs a display: it may come from a
    // script or a scheduler that has none.
    SingleInstanceGuard guard;
    if (!guard.acquire())
        return 1;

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
