#pragma once

#include "dnsserverprocess.h"

// Debian's Knot DNS, its keys made by keymgr -t. Its zones keep their changes
// in a journal of the test's own folder.
class KnotProcess : public DnsServerProcess {
public:
    QString name() const override { return QStringLiteral("Knot"); }
    QString unavailableReason() const override;

protected:
    bool writeConfiguration() override;
    QStringList command() const override;
};
