#pragma once

#include "dnsserverprocess.h"

// Debian's BIND 9, its keys made by tsig-keygen.
class BindProcess : public DnsServerProcess {
public:
    QString name() const override { return QStringLiteral("BIND"); }
    QString unavailableReason() const override;

protected:
    bool writeConfiguration() override;
    QStringList command() const override;
};
