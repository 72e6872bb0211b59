#pragma once

#include "addresssource.h"
#include "addresssourcechoice.h"

#include <QDateTime>
#include <functional>
#include <memory>

class DialUp;

// The address source the user has chosen. It stands for that source towards
// the check and the upload and is switched whole when the choice changes.
class SelectedAddressSource : public AddressSource {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<AddressSource>(const AddressSourceChoice&)>;

    // The dial-up link until choose() says otherwise; `make` builds the
    // other kinds.
    SelectedAddressSource(DialUp& dialUp, Factory make, QObject* parent = nullptr);
    ~SelectedAddressSource() override;

    // A choice equal to the current one keeps the running source and what it
    // has learnt.
    void choose(const AddressSourceChoice& choice);
    const AddressSourceChoice& choice() const { return m_choice; }

    // When the chosen source last reported a change; none since it was chosen.
    std::optional<QDateTime> lastChangeSeen() const { return m_lastChangeSeen; }

    std::optional<QString> currentAddress() override;
    QString whyNoAddress() const override;
    QString addressNote() const override;
    bool reportsChangesAtOnce() const override;
    bool canHangUp() const override;
    bool hangUp(const std::function<void(const QString&)>& note) override;

private:
    void follow();

    DialUp& m_dialUp;
    Factory m_make;
    AddressSourceChoice m_choice;
    std::unique_ptr<AddressSource> m_source;
    std::optional<QDateTime> m_lastChangeSeen;
};

// The sources of this machine for every kind but the dial-up link.
std::unique_ptr<AddressSource> makeSystemAddressSource(const AddressSourceChoice& choice);
