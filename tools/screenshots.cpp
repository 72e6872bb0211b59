// Renders the four pages of the settings window to PNG files for the README:
//   screenshots <output directory>
// Run it under an X server (Xvfb) with a Japanese font installed; it uses the
// settings of the current user, so point HOME and XDG_* at a scratch folder.
#include "formmain.h"
#include "programvalues.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "trayicon.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VEQ"));
    QApplication::setApplicationName(QStringLiteral("RIVO"));
    const QString outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outputDir);

    ProgramValues values;
    QtMessageBoxes boxes;
    QtFileChooser files;
    FormMain form(values, boxes, files);
    form.setWindowIcon(idleIcon());
    form.LoadSettings();
    form.show();

    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pagePreferences"));
    const QStringList names{"user", "service", "misc", "about"};
    for (int page = 0; page < names.size(); ++page) {
        pages->setCurrentIndex(page);
        QTimer::singleShot(200, &app, &QApplication::quit);
        app.exec();
        form.grab().save(outputDir + "/settings-" + names[page] + ".png");
    }
    return 0;
}
