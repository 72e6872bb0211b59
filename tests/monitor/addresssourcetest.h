/*
 * Declares the address-source test slots for Qt Test, where each slot ending in _data supplies
 * table rows to the slot of the same name without it.
 */
#pragma once

#include <QObject>

class AddressSourceTest : public QObject {
    Q_OBJECT

private slots:
    void reachOf_data();
    void reachOf();
    void publishedAddress_data();
    void publishedAddress();
    void dialUpUntilChosenOtherwise();
    void choiceSwitchesTheSource();
    void instantCheckWaitsForTheSendAndTheSetting();
    void refusedChoices_data();
    void refusedChoices();
    void whyNoAddressIsTracedOncePerReason();
    void addressOutOfReachIsPublishedWithANote();
};
