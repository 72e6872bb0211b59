#pragma once

#include "addresssource.h"

class DialUp;

// The address of the one active dial-up connection: present only when the
// connection is found and its address text begins with a digit.
class DialUpAddressSource : public AddressSource {
    Q_OBJECT

public:
    explicit DialUpAddressSource(DialUp& dialUp, QObject* parent = nullptr);

    std::optional<QString> currentAddress() override;
    bool canHangUp() const override { return true; }
    bool hangUp(const std::function<void(const QString&)>& note) override;

private:
    DialUp& m_dialUp;
};
