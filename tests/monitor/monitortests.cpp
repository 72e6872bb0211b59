/*
 * Runs the connection-monitor, LinuxDialUp and address-source test objects one after another in
 * one process, and exits with 1 if any of them failed.
 */
#include "addresssourcetest.h"
#include "connectionmonitortest.h"
#include "linuxdialuptest.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ConnectionMonitorTest connectionMonitor;
    LinuxDialUpTest linuxDialUp;
    AddressSourceTest addressSource;
    int failures = QTest::qExec(&connectionMonitor, argc, argv);
    failures += QTest::qExec(&linuxDialUp, argc, argv);
    failures += QTest::qExec(&addressSource, argc, argv);
    return failures == 0 ? 0 : 1;
}
