#include "commandline.h"
#include "program.h"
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
    Program program(arguments);
    app.setErrorBox(&program.messageBoxes());
    program.FormCreate();
    app.exec();
    return 0;
}
