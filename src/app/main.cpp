#include "program.h"
#include "rivoapplication.h"
#include "singleinstanceguard.h"

int main(int argc, char** argv)
{
    RivoApplication app(argc, argv);

    SingleInstanceGuard guard;
    if (!guard.acquire())
        return 1;

    Program program(app.arguments().mid(1));
    app.setErrorBox(&program.messageBoxes());
    program.FormCreate();
    app.exec();
    return 0;
}
