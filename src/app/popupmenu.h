#pragma once

#include <QPoint>
#include <QSize>

class QMenu;

// Where a popup menu stands against the mouse position.
enum class MenuAlignment {
    Centre,  // centred horizontally on the point, its top at the point (the tray menu)
    TopLeft, // its top-left corner at the point (the send and help menus)
};

// The top-left corner of a menu of the given size opened at the point.
QPoint menuPosition(QPoint point, QSize menuSize, MenuAlignment alignment);

// Opens the menu at the mouse position read first. The menu's window is
// brought to the front and the waiting events are handled before it opens, so
// a timer tick or a transfer event that is due runs first.
void popupMenu(QMenu* menu, MenuAlignment alignment);
