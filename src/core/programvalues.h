#pragma once

#include "serverreview.h"

#include <QCoreApplication>
#include <QString>

enum class MessageKind { StartMessage, EndMessage };

// The values that the subsystems share for the whole run. The application
// object owns the one instance and hands it on by reference.
struct ProgramValues {
    const QString versionText = QStringLiteral("Release 4");
    QString currentIp;
    QString shownIp;
    QString lastIp;
    // What the trace said last of the address: why there is none, or why
    // visitors cannot reach it; empty when nothing.
    QString addressRemark;
    bool sendRequested = false;
    MessageKind sendKind = MessageKind::StartMessage;
    int transferIndex = 0;
    ReviewTable reviewTable;
};

inline QString NOT_CONNECTED_TEXT()
{
    return QCoreApplication::translate("ProgramValues", "未接続です。");
}
inline QString NOT_SENT_TEXT()
{
    return QCoreApplication::translate("ProgramValues", "まだ転送していません。");
}
