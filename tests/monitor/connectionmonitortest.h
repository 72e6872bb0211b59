/*
 * Declares the ConnectionMonitor test slots for Qt Test. Each slot ending in _data supplies the
 * table rows for the slot that has the same name without that suffix.
 */
#pragma once

#include <QObject>

class ConnectionMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void isScheduledTimeDue_data();
    void isScheduledTimeDue();
    void addressChangesDecideTheSends();
    void noConnection_data();
    void noConnection();
    void triggers_data();
    void triggers();
    void schedule_data();
    void schedule();
    void tickDuringSendStartsNothing();
    void menuChoiceDuringSend_data();
    void menuChoiceDuringSend();
    void requestTakesItsKindAlong_data();
    void requestTakesItsKindAlong();
    void durationNotANumber();
    void transferThatCannotStart_data();
    void transferThatCannotStart();
};
