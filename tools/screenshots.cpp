// Renders the settings window to PNG files for the README:
//   screenshots <output directory>
// the four pages (docs/settings-*.png), each page of the server review
// (docs/review-*.png), the 接続 page of a review that publishes a name
// (docs/review-connection-dns.png), the three review dialogs
// (docs/dialog-*.png) and the window of 接続テスト before it starts
// (docs/connection-test.png).
// Run it under an X server (Xvfb) with the Japanese fonts installed; it uses
// the settings of the current user, so point HOME and XDG_* at a scratch folder.
// The language is the program's: RIVO_LANG=ja or en chooses it.
#include "formchangereview.h"
#include "formconnectiontest.h"
#include "formdeletereview.h"
#include "formmain.h"
#include "formnewreview.h"
#include "languagesettings.h"
#include "programvalues.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "statusboard.h"
#include "trayicon.h"
#include "uilanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

namespace {

void settle(QApplication& app)
{
    QTimer::singleShot(200, &app, &QApplication::quit);
    app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VEQ"));
    QApplication::setApplicationName(QStringLiteral("RIVO"));
    UiTranslations translations;
    translations.installForEnvironment(storedWindowLanguage());
    const QString outputDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outputDir);

    ProgramValues values;
    QtMessageBoxes boxes;
    QtFileChooser files;
    FormMain form(values, boxes, files);
    form.setWindowIcon(idleIcon());
    form.LoadSettings();
    // The status as a send with one failed review leaves it, in the shown language.
    const auto transferText = [](const char* text) {
        return QCoreApplication::translate("Transfer", text);
    };
    form.showTransferState(transferText("転送は終了しました。") +
                           transferText("%1 件のレビューを転送できませんでした").arg(1) +
                           transferText("。"));
    form.showChangeDetection(changeDetectionText(true, std::nullopt));
    form.show();

    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pagePreferences"));
    const QStringList names{"user", "service", "misc", "about"};
    for (int page = 0; page < names.size(); ++page) {
        pages->setCurrentIndex(page);
        settle(app);
        form.grab().save(outputDir + "/settings-" + names[page] + ".png");
    }

    pages->setCurrentIndex(1);
    auto* reviewPages = form.findChild<QTabWidget*>(QStringLiteral("pageReview"));
    for (int page = 0; page < reviewPages->count(); ++page) {
        reviewPages->setCurrentIndex(page);
        settle(app);
        const QString name = reviewPages->widget(page)->objectName().mid(4).toLower();
        form.grab(pages->geometry()).save(outputDir + "/review-" + name + ".png");
    }

    // The same review set up to publish its name by a DNS update.
    auto* method = form.findChild<QComboBox*>(QStringLiteral("dropPublishMethod"));
    method->setCurrentIndex(1);
    form.dropPublishMethodChange();
    for (const auto& [field, text] :
         {std::pair{"editDnsServer", "ns.example.org"},
          std::pair{"editDnsName", "home.example.org"}, std::pair{"editDnsKeyName", "rivo-key"},
          std::pair{"editDnsSecret", "c2VjcmV0IG9mIHRoZSBrZXk="}})
        form.findChild<QLineEdit*>(QLatin1String(field))->setText(QLatin1String(text));
    reviewPages->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("tabsConnection")));
    settle(app);
    form.grab(pages->geometry()).save(outputDir + "/review-connection-dns.png");

    form.formChangeReview()->setOldName(
        form.findChild<QComboBox*>(QStringLiteral("dropServerReview"))->currentText());
    const std::pair<QDialog*, const char*> dialogs[] = {{form.formNewReview(), "new"},
                                                        {form.formChangeReview(), "change"},
                                                        {form.formDeleteReview(), "delete"}};
    for (const auto& [dialog, name] : dialogs) {
        dialog->show();
        settle(app);
        dialog->grab().save(outputDir + "/dialog-" + name + ".png");
        dialog->hide();
    }

    FormConnectionTest connectionTest(&form);
    connectionTest.showFor(form.shownReviewName(), form.shownReviewValues());
    settle(app);
    connectionTest.grab().save(outputDir + "/connection-test.png");
    return 0;
}
