// The yardstick of the desktop benchmark: a Qt Widgets program that does
// nothing but show an icon in the notification area.

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPixmap picture(22, 22);
    picture.fill(Qt::gray);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.show();
    return app.exec();
}
