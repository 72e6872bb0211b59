#pragma once

#include <QObject>

class AddressSourceTest : public QObject {
    Q_OBJECT

private slots:
    void publishedAddress_data();
    void publishedAddress();
    void dialUpUntilChosenOtherwise();
    void choiceSwitchesTheSource();
    void instantCheckWaitsForTheSendAndTheSetting();
    void refusedChoices_data();
    void refusedChoices();
    void whyNoAddressIsTracedOncePerReason();
};
