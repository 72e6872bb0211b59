#pragma once

#include <QString>

enum TrayOperation { TrayAdd = 0, TrayRemove = 1, TrayChange = 2 };

class TrayIconUpdater {
public:
    virtual ~TrayIconUpdater() = default;
    virtual void UpdateTrayIcon(int operation, const QString& tip, bool active) = 0;

    // A review's last upload failed: the icon at rest carries a red mark.
    virtual void showFailure(bool failed) { (void)failed; }
    // A desktop notification beside the icon, where the desktop shows them.
    virtual void notify(const QString& title, const QString& text)
    {
        (void)title;
        (void)text;
    }
};
