#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>

// The least that a program on Qt Core and Qt Network keeps resident on this
// machine: an event loop and a local socket server, nothing else. The
// benchmark sets the headless copy's idle memory beside it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(
            QDir::temp().filePath(QStringLiteral("rivo-qt-floor-%1").arg(app.applicationPid()))))
        return 1;
    return app.exec();
}
