#pragma once

#include <QString>
#include <functional>
#include <optional>

// The dial-up (point-to-point) link of the machine.
class DialUp {
public:
    virtual ~DialUp() = default;

    // The one active dial-up connection, or none when there is none or more
    // than one.
    virtual std::optional<QString> FindDialUpConnection() const = 0;

    // The local IPv4 address of that connection in dotted form (at most 15
    // characters), or empty.
    virtual QString GetDialUpAddress() const = 0;

    // Hangs up every active dial-up connection. Returns false when the
    // connections could not be enumerated; notes go to the trace.
    virtual bool HangUpAll(const std::function<void(const QString&)>& note) = 0;
};
