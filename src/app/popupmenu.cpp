#include "popupmenu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>

QPoint menuPosition(QPoint point, QSize menuSize, MenuAlignment alignment)
{
    switch (alignment) {
    case MenuAlignment::Centre:
        return {point.x() - menuSize.width() / 2, point.y()};
    case MenuAlignment::TopLeft:
        break;
    }
    return point;
}

void popupMenu(QMenu* menu, MenuAlignment alignment)
{
    const QPoint point = QCursor::pos();

    // A hidden settings window stays hidden: only a visible one comes forward.
    if (QWidget* owner = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
        owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }

    // The events handled here may end the program and take the menu with it.
    QPointer<QMenu> guard(menu);
    QCoreApplication::processEvents();
    if (!guard)
        return;

    guard->popup(menuPosition(point, guard->sizeHint(), alignment));
}
