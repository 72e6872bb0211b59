#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Where the connection check learns the machine's public address: the dial-up
// link, a network interface, the home router or a web service.
class AddressSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The address the check publishes, or none while there is no connection
    // with an address. Never blocks: a source that has to ask the network
    // answers with what it learnt last and asks again in the background.
    virtual std::optional<QString> currentAddress() = 0;

    // Why currentAddress() last had no address, for the trace; empty when
    // there is nothing more to say than that the link is down.
    virtual QString whyNoAddress() const { return {}; }

    // What the trace should say of the address currentAddress() last gave
    // (that visitors cannot reach it, say); empty when nothing.
    virtual QString addressNote() const { return {}; }

    // The source hears of a change when it happens and reports it with
    // changed(); otherwise a change is found only when the check looks.
    virtual bool reportsChangesAtOnce() const { return false; }

    // Only a dial-up link is ours to end; for every other link a hang-up
    // means nothing.
    virtual bool canHangUp() const { return false; }

    // Ends the connection. Returns false when the links could not be looked
    // at; notes go to the trace.
    virtual bool hangUp(const std::function<void(const QString&)>& note)
    {
        Q_UNUSED(note);
        return true;
    }

signals:
    // The address may have changed: a check now would see something new.
    void changed();
    // Something worth one line in the trace, such as how the source learns
    // of changes.
    void noted(const QString& line);
};
