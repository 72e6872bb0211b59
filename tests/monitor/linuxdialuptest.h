/*
 * Declares the Qt Test slots for LinuxDialUp; each _data slot supplies the rows for the test slot
 * of the same name.
 */
#pragma once

#include <QObject>

class LinuxDialUpTest : public QObject {
    Q_OBJECT

private slots:
    void connection_data();
    void connection();
    void pidFromPidFile_data();
    void pidFromPidFile();
    void hangUpReachesEveryLink();
    void hangUpNotesPidFileTrouble_data();
    void hangUpNotesPidFileTrouble();
    void hangUpWithoutInterfaceList();
};
