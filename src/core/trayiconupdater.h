#pragma once

#include <QString>

enum TrayOperation { TrayAdd = 0, TrayRemove = 1, TrayChange = 2 };

class TrayIconUpdater {
public:
    virtual ~TrayIconUpdater() = default;
    virtual void UpdateTrayIcon(int operation, const QString& tip, bool active) = 0;
};
