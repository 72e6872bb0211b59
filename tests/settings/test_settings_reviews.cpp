#include "formchangereview.h"
#include "formdeletereview.h"
#include "formnewreview.h"
#include "uilanguage.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

const QString SERVICE = QStringLiteral("Service");

// A window loaded from a store that lists `names`, each review with its own
// server address "<name>.example".
struct ReviewWindow : WindowFixture {
    explicit ReviewWindow(const QStringList& names)
    {
        storedsettings::clear();
        SettingsStore store;
        QString listText;
        for (const QString& name : names) {
            listText += name + "\r\n";
            store.writeText("Service\\" + name + "\\Remote", "editRemote|Text", name + ".example");
        }
        store.writeText(SERVICE, "dropServerReview|Items|Text", listText);
        store.close();
        form.LoadSettings();
    }

    QComboBox* list() const { return get<QComboBox>("dropServerReview"); }
    QString shownRemote() const { return get<QLineEdit>("editRemote")->text(); }
    QString slotRemote(int i) const { return values.reviewTable[i].editRemote; }

    // What the user does to pick an entry of the list.
    void select(int index)
    {
        list()->setCurrentIndex(index);
        form.dropServerReviewChange();
    }

    void createReview(const QString& name) { create(*this, name); }
    static void create(WindowFixture& window, const QString& name)
    {
        FormNewReview* dialog = window.form.formNewReview();
        whenOpened(dialog, [dialog, name] {
            dialog->findChild<QLineEdit*>("editName")->setText(name);
            dialog->findChild<QPushButton*>("bttnCreate")->click();
        });
        window.form.bttnNewReviewClick();
    }

    void renameReview(const QString& name)
    {
        FormChangeReview* dialog = form.formChangeReview();
        whenOpened(dialog, [dialog, name] {
            dialog->findChild<QLineEdit*>("editNewName")->setText(name);
            dialog->findChild<QPushButton*>("bttnChange")->click();
        });
        form.bttnChangeNameClick();
    }

    void deleteReview(bool confirmed = true)
    {
        FormDeleteReview* dialog = form.formDeleteReview();
        whenOpened(dialog, [dialog, confirmed] {
            dialog->findChild<QPushButton*>(confirmed ? "bttnOk" : "bttnCancel")->click();
        });
        form.bttnDeleteReviewClick();
    }
};

QStringList namesFrom(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("R%1").arg(i);
    return names;
}

// A settings file as a user writes it by hand: one review, "names", that
// publishes a name (by the method of that number: 1 a DNS update, 2 a
// dynamic DNS service) and has no FTP values at all.
void writeNameReviewFile(const QByteArray& nameValues, int method = 1)
{
    storedsettings::clear();
    QFile file(storedsettings::raw().fileName());
    const QByteArray text = "[Service]\ndropServerReview%7CItems%7CText=names\\r\\n\n"
                            "names\\Remote\\dropPublishMethod%7CItemIndex=" +
                            QByteArray::number(method) +
                            "\n"
                            "names\\Remote\\editRemote%7CText=\n"
                            "names\\Remote\\editAccount%7CText=\n"
                            "names\\Remote\\editPassword%7CText=\n"
                            "names\\Remote\\editFile%7CText=\n" +
                            nameValues;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

const QByteArray GOOD_NAME_VALUES = "names\\Name\\editDnsServer%7CText=127.0.0.1:5353\n"
                                    "names\\Name\\editDnsName%7CText=www.home.test\n"
                                    "names\\Name\\editDnsKeyName%7CText=rivo-key\n"
                                    "names\\Name\\dropDnsAlgorithm%7CText=hmac-sha512\n"
                                    "names\\Name\\editDnsSecret%7CText=c2VjcmV0\n";

const QByteArray GOOD_SERVICE_VALUES =
    "names\\Name\\editServiceUrl%7CText=https://dyn.example.org/nic/update\n"
    "names\\Name\\editServiceAccount%7CText=taro\n"
    "names\\Name\\editServicePassword%7CText=typed\n"
    "names\\Name\\editServiceHosts%7CText=\"home.example.org,www.example.org\"\n";

// A settings file written by hand: one review, "sftp", whose page goes by
// SFTP to sftp.example as taro, with no password, and the values given.
void writeSftpReviewFile(const QByteArray& values)
{
    storedsettings::clear();
    QFile file(storedsettings::raw().fileName());
    const QByteArray text = "[Service]\ndropServerReview%7CItems%7CText=sftp\\r\\n\n"
                            "sftp\\Remote\\dropEncryption%7CItemIndex=2\n"
                            "sftp\\Remote\\editRemote%7CText=sftp.example\n"
                            "sftp\\Remote\\editAccount%7CText=taro\n"
                            "sftp\\Remote\\editPassword%7CText=\n"
                            "sftp\\Remote\\editFile%7CText=index.html\n" +
                            values;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private key file in the user's ~/.ssh; what it holds is the log-in's
// to judge, not the window's.
QString userKeyFile(const QString& name,
                    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    const QString path = QDir::home().filePath(QStringLiteral(".ssh/") + name);
    if (!QDir::home().mkpath(QStringLiteral(".ssh")))
        qFatal("cannot make ~/.ssh");
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write("-----BEGIN OPENSSH PRIVATE KEY-----\n") < 0)
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    file.setPermissions(permissions);
    return path;
}

// Chooses an entry of a list as the user does, its handler running.
void choose(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The name of the widget that holds the keyboard focus, or of the nearest
// named widget around it.
QString focusedControl()
{
    QWidget* focused = QApplication::focusWidget();
    while (focused && (focused->objectName().isEmpty() || focused->objectName().startsWith("qt_")))
        focused = focused->parentWidget();
    return focused ? focused->objectName() : QString();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// From the window's first focus to the shown review's 接続 page, as a user
// with only the keyboard gets there: the focus ends on the method list.
// Returns the review's tabs.
QTabWidget* walkToConnectionPage(WindowFixture& window)
{
    window.form.show();
    QApplication::setActiveWindow(&window.form);
    if (!QTest::qWaitForWindowActive(&window.form))
        return nullptr;
    if (focusedControl() != u"pagePreferences")
        return nullptr;
    press(Qt::Key_Right); // サービス
    while (focusedControl() != u"pageReview")
        press(Qt::Key_Tab);
    auto* reviewPages = window.get<QTabWidget>("pageReview");
    while (reviewPages->currentWidget()->objectName() != u"tabsConnection")
        press(Qt::Key_Right);
    press(Qt::Key_Tab);
    return reviewPages;
}

} // namespace

Q_DECLARE_METATYPE(UiLanguage)

class SettingsReviewsTest : public QObject {
    Q_OBJECT

private slots:
    void dialogLayouts_data();
    void dialogLayouts();
    void createSwitchEditSwitchBack();
    void newReviewValues();
    void newReviewPageLanguageFollowsTheWindow_data();
    void newReviewPageLanguageFollowsTheWindow();
    void cancelledCreationEmptiesNameField();
    void namesFollowEveryChangeOfTheList();
    void refusedNames_data();
    void refusedNames();
    void renameKeepsValuesAndDialogText();
    void renameToOwnNameChangesNothing();
    void pastedLineBreakIsRefused();
    void backslashInsideANameIsKept();
    void nameBesideOneTheEarlierLayoutMerged_data();
    void nameBesideOneTheEarlierLayoutMerged();
    void everyNameOfAnotherProgramsFileKeepsItsValues();
    void renameThenCancel();
    void deleteMovesSlots_data();
    void deleteMovesSlots();
    void deleteCancelledChangesNothing();
    void deleteButtonNeedsTwoReviews();
    void sixtyFourReviewsAtMost();
    void cancelShowsFirstReviewAndNextSwitchStoresIntoIt();
    void savedRenameLeavesOldKeys();
    void nameReviewSetUpFromTheKeyboard();
    void handWrittenNameReviewSavesWithoutFtpFields();
    void handWrittenServiceReviewSavesWithoutFtpFields();
    void nameReviewValuesRefusedOnSave_data();
    void nameReviewValuesRefusedOnSave();
    void sftpReviewSetUpFromTheKeyboard();
    void sftpControls_data();
    void sftpControls();
    void serverPortFollowsTheProtocol_data();
    void serverPortFollowsTheProtocol();
    void keyFileCheckedOnSave_data();
    void keyFileCheckedOnSave();
    void trustFollowsTheServer_data();
    void trustFollowsTheServer();
};

void SettingsReviewsTest::dialogLayouts_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("texts"); // "<control> <text>"
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("firstFocus");

    QTest::newRow("formNewReview")
        << "formNewReview"
        << "新規レビュー作成" << QSize(205, 91)
        << QStringList{"lablNewReview 新しいサーバーレビューを作成します。",
                       "lablName レビュー名：", "bttnCreate 作成", "bttnCancel キャンセル"}
        << "bttnCreate"
        << "editName";
    QTest::newRow("formChangeReview")
        << "formChangeReview"
        << "レビュー名変更" << QSize(229, 110)
        << QStringList{"lablChangeReview レビュー名を変更します。",
                       "lablNewName 新しいレビュー名：", "lablOldName 現在のレビュー名：",
                       "bttnChange 変更", "bttnCancel キャンセル"}
        << "bttnChange"
        << "editNewName";
    QTest::newRow("formDeleteReview")
        << "formDeleteReview"
        << "レビューの消去" << QSize(261, 103)
        << QStringList{"lablDelete レビューを消去してもよろしいですか？", "bttnOk OK",
                       "bttnCancel キャンセル"}
        << "bttnOk"
        << "bttnOk";
}

void SettingsReviewsTest::dialogLayouts()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QStringList, texts);
    QFETCH(QString, defaultButton);
    QFETCH(QString, firstFocus);

    ReviewWindow window({"A", "B"});
    QDialog* shown = dialog == "formNewReview" ? static_cast<QDialog*>(window.form.formNewReview())
                     : dialog == "formChangeReview"
                         ? static_cast<QDialog*>(window.form.formChangeReview())
                         : static_cast<QDialog*>(window.form.formDeleteReview());
    QCOMPARE(shown->objectName(), dialog);
    QCOMPARE(shown->windowTitle(), caption);
    QCOMPARE(shown->size(), size);
    QCOMPARE(shown->minimumSize(), shown->maximumSize());
    QCOMPARE(shown->font().pixelSize(), 12);
    for (const QString& entry : texts) {
        const QString name = entry.section(u' ', 0, 0);
        const QString text = entry.section(u' ', 1);
        QObject* control = shown->findChild<QObject*>(name);
        QVERIFY2(control, qPrintable(name));
        QString shown = control->property("text").toString();
        if (auto* label = qobject_cast<QLabel*>(control);
            label && label->textFormat() == Qt::RichText)
            shown = QTextDocumentFragment::fromHtml(shown).toPlainText();
        QCOMPARE(shown, text);
    }
    QVERIFY(shown->findChild<QPushButton*>(defaultButton)->isDefault());
    if (dialog == "formDeleteReview")
        QVERIFY(!shown->findChild<QLabel*>("imagCaution")->pixmap().isNull());

    // Opened, the first control holds the focus, also when the last use left
    // it elsewhere; Esc cancels.
    auto* cancel = shown->findChild<QPushButton*>("bttnCancel");
    cancel->setFocus();
    QCOMPARE(shown->focusWidget(), cancel);
    QString focused;
    whenOpened(shown, [&] {
        if (QTest::qWaitForWindowActive(shown) && shown->focusWidget())
            focused = shown->focusWidget()->objectName();
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    QCOMPARE(shown->exec(), int(QDialog::Rejected));
    QCOMPARE(focused, firstFocus);
}

void SettingsReviewsTest::createSwitchEditSwitchBack()
{
    ReviewWindow window({"A"});
    window.get<QLineEdit>("editAccount")->setText("edited in A");
    window.createReview("B");

    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B"}));
    QCOMPARE(window.list()->currentIndex(), 1);
    QCOMPARE(window.form.shownReview(), 1);
    QCOMPARE(window.values.reviewTable[0].editAccount, QStringLiteral("edited in A"));
    QCOMPARE(window.shownRemote(), QStringLiteral("FTPサーバーのアドレス"));
    QVERIFY(window.get<QPushButton>("bttnDeleteReview")->isEnabled());

    window.get<QLineEdit>("editRemote")->setText("b.example");
    window.select(0);
    QCOMPARE(window.form.shownReview(), 0);
    QCOMPARE(window.shownRemote(), QStringLiteral("A.example"));
    QCOMPARE(window.get<QLineEdit>("editAccount")->text(), QStringLiteral("edited in A"));
    QCOMPARE(window.slotRemote(1), QStringLiteral("b.example"));

    window.select(1);
    QCOMPARE(window.shownRemote(), QStringLiteral("b.example"));
    // Nothing of it reached the store.
    QCOMPARE(storedsettings::read(SERVICE, "dropServerReview|Items|Text"), QStringLiteral("A\r\n"));
}

void SettingsReviewsTest::newReviewValues()
{
    ReviewWindow window({"A"});
    window.files.answers = {"/srv/a-start.html", "/srv/a-end.html"};
    window.get<QCheckBox>("cboxOriginalHTML")->click();
    window.get<QAbstractButton>("sbtnOpenHTML_Start")->click();
    window.get<QAbstractButton>("sbtnOpenHTML_End")->click();
    window.get<QCheckBox>("cboxServer")->click();
    window.get<QCheckBox>("cboxTiming")->click();
    window.get<QComboBox>("dropProtocol")->setCurrentIndex(1);
    window.createReview("B");

    window.form.StoreReview(1);
    // New reviews go passive first and binary; nothing else differs from
    // a review the store holds no values for.
    ServerReview expected = ServerReview::examples();
    QCOMPARE(expected.dropDataConnection, 2);
    QCOMPARE(expected.dropTransferMode, 1);
    QCOMPARE(expected.dropEncryption, 0);
    expected.cboxOriginalHTML = true;
    expected.editOrgHTML_Start = "/srv/a-start.html";
    expected.editOrgHTML_End = "/srv/a-end.html";
    QCOMPARE(window.values.reviewTable[1], expected);
    // The groups follow the new values at once.
    QVERIFY(window.get<QWidget>("gboxServer")->isHidden());
    QVERIFY(window.get<QWidget>("gboxTiming")->isHidden());
    QVERIFY(!window.get<QWidget>("gboxOriginalHTML")->isHidden());
    QCOMPARE(window.get<QLabel>("lablDinamicServer2")->text(),
             QStringLiteral("http://現在のIPアドレス/"));
}

void SettingsReviewsTest::newReviewPageLanguageFollowsTheWindow_data()
{
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("newPages");
    QTest::newRow("Japanese window") << UiLanguage::Japanese << "日本語";
    QTest::newRow("English window") << UiLanguage::English << "English";
}

// A new review's pages speak the window's language, as its example title and
// notice do; a stored review without the value keeps its Japanese pages.
void SettingsReviewsTest::newReviewPageLanguageFollowsTheWindow()
{
    QFETCH(UiLanguage, language);
    QFETCH(QString, newPages);
    UiTranslations translations;
    QVERIFY(translations.install(language));
    ReviewWindow window({"A"});
    auto* pageLanguage = window.get<QComboBox>("dropPageLanguage");
    QCOMPARE(pageLanguage->currentText(), QStringLiteral("日本語"));
    window.createReview("B");
    QCOMPARE(pageLanguage->currentText(), newPages);
    window.form.StoreReview(1);
    QCOMPARE(window.values.reviewTable[1].dropPageLanguage, newPages == u"English" ? 1 : 0);
    QCOMPARE(window.values.reviewTable[0].dropPageLanguage, 0);
}

// A send reads the names for every review; each change of the list shows.
void SettingsReviewsTest::namesFollowEveryChangeOfTheList()
{
    ReviewWindow window({"A", "B"});
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B"}));
    window.createReview("C");
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B", "C"}));
    window.select(0);
    window.renameReview("A2");
    QCOMPARE(window.form.reviewNames(), (QStringList{"A2", "B", "C"}));
    window.select(1);
    window.deleteReview();
    QCOMPARE(window.form.reviewNames(), (QStringList{"A2", "C"}));
    window.form.LoadSettings();
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B"}));
}

void SettingsReviewsTest::cancelledCreationEmptiesNameField()
{
    ReviewWindow window({"A"});
    FormNewReview* dialog = window.form.formNewReview();
    whenOpened(dialog, [dialog] {
        dialog->findChild<QLineEdit*>("editName")->setText("typed");
        dialog->findChild<QPushButton*>("bttnCancel")->click();
    });
    window.form.bttnNewReviewClick();
    QCOMPARE(window.form.reviewNames(), QStringList{"A"});
    QCOMPARE(window.form.shownReview(), 0);
    QCOMPARE(dialog->findChild<QLineEdit*>("editName")->text(), QString());

    window.createReview("B");
    QCOMPARE(dialog->findChild<QLineEdit*>("editName")->text(), QString());
}

void SettingsReviewsTest::refusedNames_data()
{
    QTest::addColumn<bool>("renaming");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    const QString empty =
        QStringLiteral("レビュー名が入力されていません。レビュー名を入力してください。");
    QTest::newRow("new, empty") << false << "" << empty;
    QTest::newRow("new, taken")
        << false << "B"
        << "「B」という名前のレビューは既にあります。別のレビュー名を入力してください。";
    const QString lineBreak = QStringLiteral(
        "レビュー名に改行や制御文字は使えません。一行のレビュー名を入力してください。");
    QTest::newRow("new, line break") << false << "二行\n目" << lineBreak;
    QTest::newRow("new, carriage return") << false << "二行\r目" << lineBreak;
    QTest::newRow("new, tab") << false << "a\tb" << lineBreak;
    QTest::newRow("rename, line separator") << true << "a\u2028b" << lineBreak;
    QTest::newRow("rename, empty") << true << "" << empty;
    QTest::newRow("rename, another's name")
        << true << "B"
        << "「B」という名前のレビューは既にあります。別のレビュー名を入力してください。";
}

void SettingsReviewsTest::refusedNames()
{
    QFETCH(bool, renaming);
    QFETCH(QString, name);
    QFETCH(QString, message);

    ReviewWindow window({"A", "B"});
    QDialog* dialog = renaming ? static_cast<QDialog*>(window.form.formChangeReview())
                               : static_cast<QDialog*>(window.form.formNewReview());
    auto* field = dialog->findChild<QLineEdit*>(renaming ? "editNewName" : "editName");
    auto* action = dialog->findChild<QPushButton*>(renaming ? "bttnChange" : "bttnCreate");
    bool stayedOpen = false;
    QString kept;
    whenOpened(dialog, [&] {
        field->setText(name);
        action->click();
        stayedOpen = dialog->isVisible();
        kept = field->text();
        dialog->reject();
    });
    if (renaming)
        window.form.bttnChangeNameClick();
    else
        window.form.bttnNewReviewClick();

    QCOMPARE(window.boxes.messages, QStringList{message});
    QVERIFY(stayedOpen);
    QCOMPARE(kept, name);
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B"}));
}

void SettingsReviewsTest::renameKeepsValuesAndDialogText()
{
    ReviewWindow window({"A", "B", "C"});
    window.select(1);
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B", "C"}));
    window.renameReview("B2");
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B2", "C"}));
    QCOMPARE(window.list()->currentIndex(), 1);
    QCOMPARE(window.form.shownReview(), 1);
    QCOMPARE(window.shownRemote(), QStringLiteral("B.example"));
    QCOMPARE(window.slotRemote(1), QStringLiteral("B.example"));

    // Next time the old name is refilled and the new-name field holds what
    // was typed last.
    window.select(2);
    FormChangeReview* dialog = window.form.formChangeReview();
    QString oldName;
    QString newName;
    whenOpened(dialog, [&] {
        oldName = dialog->findChild<QLineEdit*>("editOldName")->text();
        newName = dialog->findChild<QLineEdit*>("editNewName")->text();
        dialog->findChild<QPushButton*>("bttnCancel")->click();
    });
    window.form.bttnChangeNameClick();
    QCOMPARE(oldName, QStringLiteral("C"));
    QCOMPARE(newName, QStringLiteral("B2"));
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B2", "C"}));
}

// The user pastes a name copied with its line break and presses Enter.
void SettingsReviewsTest::pastedLineBreakIsRefused()
{
    ReviewWindow window({"A"});
    FormNewReview* dialog = window.form.formNewReview();
    QApplication::clipboard()->setText(QStringLiteral("ミラー\n"));
    bool stayedOpen = false;
    whenOpened(dialog, [&] {
        auto* field = dialog->findChild<QLineEdit*>("editName");
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Return);
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });
    window.form.bttnNewReviewClick();
    QVERIFY(stayedOpen);
    QCOMPARE(window.boxes.messages.size(), 1);
    QVERIFY(window.boxes.messages[0].startsWith(QStringLiteral("レビュー名に改行や制御文字")));
    QCOMPARE(window.form.reviewNames(), QStringList{"A"});
}

// A backslash inside a name leads one level deeper in the store and keeps
// the review's own values.
void SettingsReviewsTest::backslashInsideANameIsKept()
{
    ReviewWindow window({"A"});
    window.createReview("A\\B");
    window.form.findChild<QLineEdit*>("editRemote")->setText("deeper.example");
    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages, QStringList());

    WindowFixture reloaded;
    reloaded.form.LoadSettings();
    QCOMPARE(reloaded.form.reviewNames(), (QStringList{"A", "A\\B"}));
    QCOMPARE(reloaded.values.reviewTable[0].editRemote, window.values.reviewTable[0].editRemote);
    QCOMPARE(reloaded.values.reviewTable[1].editRemote, QStringLiteral("deeper.example"));
}

namespace {

// A settings file written through QSettings as copies before names had keys
// of their own laid it out: each review's values right below its name, where
// '/' and '\\' lead one level deeper.
void writeThroughQSettings(const QStringList& names, const QStringList& servers)
{
    storedsettings::clear();
    QSettings file = storedsettings::raw();
    file.setValue("Service/dropServerReview|Items|Text", names.join("\r\n") + "\r\n");
    for (qsizetype i = 0; i < names.size(); ++i)
        file.setValue("Service/" + QString(names[i]).replace(u'\\', u'/') +
                          "/Remote/editRemote|Text",
                      servers[i]);
    file.sync();
}

} // namespace

void SettingsReviewsTest::nameBesideOneTheEarlierLayoutMerged_data()
{
    QTest::addColumn<QString>("inFile");
    QTest::addColumn<QString>("created");
    QTest::newRow("a/b, then a\\b") << "a/b"
                                    << "a\\b";
    QTest::newRow("a\\b, then a/b") << "a\\b"
                                    << "a/b";
    QTest::newRow("b, then /b") << "b"
                                << "/b";
    QTest::newRow("b, then b/") << "b"
                                << "b/";
    QTest::newRow("x, then x\\") << "x"
                                 << "x\\";
    QTest::newRow("a\\b, then a\\\\b") << "a\\b"
                                       << "a\\\\b";
    QTest::newRow("%41, then A") << "%41"
                                 << "A";
    QTest::newRow("a%2Fb, then a/b") << "a%2Fb"
                                     << "a/b";
}

// A file holds one review; a new one made in the window, whose name the
// earlier layout would have kept in the same place, gets values of its own,
// and the review of the file keeps those it had.
void SettingsReviewsTest::nameBesideOneTheEarlierLayoutMerged()
{
    QFETCH(QString, inFile);
    QFETCH(QString, created);
    writeThroughQSettings({inFile}, {"host-a.example"});
    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.get<QLineEdit>("editRemote")->text(), QStringLiteral("host-a.example"));

    ReviewWindow::create(window, created);
    window.get<QLineEdit>("editRemote")->setText("host-b.example");
    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages, QStringList());

    WindowFixture restarted;
    restarted.form.LoadSettings();
    QCOMPARE(restarted.form.reviewNames(), (QStringList{inFile, created}));
    QCOMPARE(restarted.values.reviewTable[0].editRemote, QStringLiteral("host-a.example"));
    QCOMPARE(restarted.values.reviewTable[1].editRemote, QStringLiteral("host-b.example"));
}

// Thirteen names, each with its own server in a file that another program
// wrote: those the earlier layout kept apart read as written; every server
// changed in the window and stored is read back for its own review, and the
// file holds one server for each.
void SettingsReviewsTest::everyNameOfAnotherProgramsFileKeepsItsValues()
{
    const QStringList names{"a/b",   "a\\b", "x=y",   "#hash",  ";semi",
                            "[sec]", "%41",  " lead", "日本語", QString(5000, u'長'),
                            "b",     "/b",   "b/"};
    const QStringList merged{"a/b", "a\\b", "b", "/b", "b/"};
    QStringList servers;
    for (qsizetype i = 0; i < names.size(); ++i)
        servers << QStringLiteral("host%1.example").arg(i);
    writeThroughQSettings(names, servers);

    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.form.reviewNames(), names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!merged.contains(names[i]))
            QCOMPARE(window.values.reviewTable[i].editRemote, servers[i]);
    }
    auto* list = window.get<QComboBox>("dropServerReview");
    for (qsizetype i = 0; i < names.size(); ++i) {
        list->setCurrentIndex(int(i));
        window.form.dropServerReviewChange();
        window.get<QLineEdit>("editRemote")->setText(QStringLiteral("changed%1.example").arg(i));
    }
    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages, QStringList());

    WindowFixture restarted;
    restarted.form.LoadSettings();
    QCOMPARE(restarted.form.reviewNames(), names);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(restarted.values.reviewTable[i].editRemote,
                 QStringLiteral("changed%1.example").arg(i));
    QSettings file = storedsettings::raw();
    QStringList changed;
    for (const QString& key : file.allKeys()) {
        if (key.endsWith("/Remote/editRemote|Text") &&
            file.value(key).toString().startsWith("changed"))
            changed << file.value(key).toString();
    }
    QCOMPARE(changed.size(), names.size());
}

void SettingsReviewsTest::renameToOwnNameChangesNothing()
{
    ReviewWindow window({"A", "B"});
    window.renameReview("A");
    QVERIFY(window.boxes.messages.isEmpty());
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B"}));
    QCOMPARE(window.form.shownReview(), 0);
}

void SettingsReviewsTest::renameThenCancel()
{
    ReviewWindow window({"A", "B"});
    window.form.show();
    window.select(1);
    window.renameReview("X");
    window.createReview("N");
    window.form.bttnCancelClick();
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B"}));
    QCOMPARE(window.list()->currentIndex(), 0);
    QCOMPARE(window.form.shownReview(), 0);
    QCOMPARE(window.shownRemote(), QStringLiteral("A.example"));
    QVERIFY(!window.form.isVisible());
}

void SettingsReviewsTest::deleteMovesSlots_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("selected");

    QTest::newRow("first") << 0 << QStringList{"B", "C", "D"} << 0;
    QTest::newRow("middle") << 1 << QStringList{"A", "C", "D"} << 1;
    QTest::newRow("last") << 3 << QStringList{"A", "B", "C"} << 2;
}

void SettingsReviewsTest::deleteMovesSlots()
{
    QFETCH(int, deleted);
    QFETCH(QStringList, names);
    QFETCH(int, selected);

    ReviewWindow window({"A", "B", "C", "D"});
    window.select(deleted);
    // The window's edits of the deleted review go with it.
    window.get<QLineEdit>("editRemote")->setText("dropped");
    window.deleteReview();

    QCOMPARE(window.form.reviewNames(), names);
    QCOMPARE(window.list()->currentIndex(), selected);
    QCOMPARE(window.form.shownReview(), selected);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(window.slotRemote(i), names[i] + ".example");
    QCOMPARE(window.shownRemote(), names[selected] + ".example");
}

void SettingsReviewsTest::deleteCancelledChangesNothing()
{
    ReviewWindow window({"A", "B"});
    window.select(1);
    window.deleteReview(false);
    QCOMPARE(window.form.reviewNames(), (QStringList{"A", "B"}));
    QCOMPARE(window.form.shownReview(), 1);
    QCOMPARE(window.shownRemote(), QStringLiteral("B.example"));
}

void SettingsReviewsTest::deleteButtonNeedsTwoReviews()
{
    ReviewWindow window({"A"});
    auto* deleteButton = window.get<QPushButton>("bttnDeleteReview");
    QVERIFY(!deleteButton->isEnabled());
    window.createReview("B");
    QVERIFY(deleteButton->isEnabled());
    window.deleteReview();
    QCOMPARE(window.form.reviewNames(), QStringList{"A"});
    QVERIFY(!deleteButton->isEnabled());
    QCOMPARE(window.shownRemote(), QStringLiteral("A.example"));
}

void SettingsReviewsTest::sixtyFourReviewsAtMost()
{
    ReviewWindow window(namesFrom(63));
    auto* newButton = window.get<QPushButton>("bttnNewReview");
    QVERIFY(newButton->isEnabled());
    window.createReview("R63");
    QCOMPARE(window.form.reviewNames().size(), 64);
    QVERIFY(!newButton->isEnabled());

    window.deleteReview();
    QVERIFY(newButton->isEnabled());
}

void SettingsReviewsTest::cancelShowsFirstReviewAndNextSwitchStoresIntoIt()
{
    ReviewWindow window({"A", "B"});
    window.select(1);
    window.form.bttnCancelClick();
    QCOMPARE(window.form.shownReview(), 0);
    window.get<QLineEdit>("editAccount")->setText("after cancel");
    window.select(1);
    QCOMPARE(window.values.reviewTable[0].editAccount, QStringLiteral("after cancel"));
    QCOMPARE(window.values.reviewTable[1].editAccount, QStringLiteral("アカウント名"));
    QCOMPARE(window.shownRemote(), QStringLiteral("B.example"));
}

void SettingsReviewsTest::savedRenameLeavesOldKeys()
{
    ReviewWindow window({"A"});
    window.renameReview("C");
    window.get<QLineEdit>("editRemote")->setText("c.example");
    window.form.bttnAcceptClick();
    QVERIFY(window.boxes.messages.isEmpty());
    QCOMPARE(storedsettings::read("Service\\C\\Remote", "editRemote|Text"),
             QStringLiteral("c.example"));
    QCOMPARE(storedsettings::read("Service\\A\\Remote", "editRemote|Text"),
             QStringLiteral("A.example"));
}

// A user who has only the keyboard sets the one review up to publish a name:
// from the window's first focus to the 接続 page, the method, the fields,
// the name pasted with the line break its copy carried, and Enter for OK.
void SettingsReviewsTest::nameReviewSetUpFromTheKeyboard()
{
    ReviewWindow window({"A"});
    auto* reviewPages = walkToConnectionPage(window);
    QVERIFY(reviewPages);
    QCOMPARE(focusedControl(), QStringLiteral("dropPublishMethod"));
    press(Qt::Key_Down);
    QCOMPARE(window.get<QComboBox>("dropPublishMethod")->currentIndex(), 1);
    for (const char* page : {"tabsRemote2", "tabsDinamic", "tabsMessage", "tabsPublish"})
        QVERIFY(!reviewPages->isTabEnabled(reviewPages->indexOf(window.get<QWidget>(page))));
    QVERIFY(!window.get<QLineEdit>("editRemote")->isEnabled());

    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("editDnsServer"));
    QTest::keyClicks(QApplication::focusWidget(), "127.0.0.1:5353");
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("editDnsName"));
    QApplication::clipboard()->setText(QStringLiteral("www.home.test\n"));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("editDnsZone"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("editDnsTtl"));
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "300");
    press(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "rivo-key");
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("dropDnsAlgorithm"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("editDnsSecret"));
    QTest::keyClicks(QApplication::focusWidget(), "c2VjcmV0");
    press(Qt::Key_Return);

    QCOMPARE(window.boxes.messages, QStringList());
    QVERIFY(!window.form.isVisible());
    const QString name = "Service\\A\\Name";
    QCOMPARE(storedsettings::read("Service\\A\\Remote", "dropPublishMethod|ItemIndex"), "1");
    QCOMPARE(storedsettings::read(name, "editDnsServer|Text"), "127.0.0.1:5353");
    QCOMPARE(storedsettings::read(name, "editDnsName|Text"), "www.home.test");
    QCOMPARE(storedsettings::read(name, "editDnsZone|Text"), "");
    QCOMPARE(storedsettings::read(name, "editDnsTtl|Value"), "300");
    QCOMPARE(storedsettings::read(name, "editDnsKeyName|Text"), "rivo-key");
    QCOMPARE(storedsettings::read(name, "dropDnsAlgorithm|Text"), "hmac-sha256");
    const QString storedSecret = storedsettings::read(name, "editDnsSecret|Text");
    QVERIFY(!storedSecret.contains("c2VjcmV0"));
    QVERIFY(!storedSecret.isEmpty());

    // Shown again, the secret stays behind its mask and cannot be copied out.
    WindowFixture reloaded;
    reloaded.form.LoadSettings();
    auto* secret = reloaded.get<QLineEdit>("editDnsSecret");
    QCOMPARE(secret->text(), QStringLiteral("c2VjcmV0"));
    QCOMPARE(secret->echoMode(), QLineEdit::Password);
    QCOMPARE(reloaded.get<QSpinBox>("editDnsTtl")->value(), 300);
}

// The FTP fields mean nothing to a review that publishes a name: 記憶 does
// not ask for them, and the name values come back as the file held them.
void SettingsReviewsTest::handWrittenNameReviewSavesWithoutFtpFields()
{
    writeNameReviewFile(GOOD_NAME_VALUES);
    WindowFixture window;
    window.form.LoadSettings();
    auto* reviewPages = window.get<QTabWidget>("pageReview");
    QVERIFY(!window.get<QLineEdit>("editDnsServer")->isHidden());
    QVERIFY(window.get<QComboBox>("dropDataConnection")->isHidden());
    QVERIFY(!reviewPages->isTabEnabled(reviewPages->indexOf(window.get<QWidget>("tabsMessage"))));
    QCOMPARE(window.get<QComboBox>("dropDnsAlgorithm")->currentText(), "hmac-sha512");

    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages, QStringList());
    const ServerReview saved = window.values.reviewTable[0];
    QCOMPARE(saved.editDnsServer, "127.0.0.1:5353");
    QCOMPARE(saved.editDnsAlgorithm, "hmac-sha512");
    QCOMPARE(saved.editDnsSecret, "c2VjcmV0");
    QCOMPARE(saved.editDnsTtl, 60);
    QVERIFY(
        !storedsettings::read("Service\\names\\Name", "editDnsSecret|Text").contains("c2VjcmV0"));

    // Back to the page: the pages that shape it take input again.
    auto* method = window.get<QComboBox>("dropPublishMethod");
    method->setCurrentIndex(0);
    emit method->activated(0);
    QVERIFY(reviewPages->isTabEnabled(reviewPages->indexOf(window.get<QWidget>("tabsMessage"))));
    QVERIFY(window.get<QLineEdit>("editRemote")->isEnabled());
    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages.size(), 1);
    QVERIFY(window.boxes.messages[0].contains("names の サーバー名"));
}

// A review that publishes through a dynamic DNS service shows the service's
// fields, offers no deletion of the name, and keeps its password masked and
// stored protected.
void SettingsReviewsTest::handWrittenServiceReviewSavesWithoutFtpFields()
{
    writeNameReviewFile(GOOD_SERVICE_VALUES, 2);
    WindowFixture window;
    window.form.LoadSettings();
    QVERIFY(!window.get<QLineEdit>("editServiceUpdateUrl")->isHidden());
    QVERIFY(window.get<QLineEdit>("editDnsServer")->isHidden());
    QCOMPARE(window.get<QLineEdit>("editServicePassword")->echoMode(), QLineEdit::Password);
    auto* endRecord = window.get<QComboBox>("dropEndRecord");
    QVERIFY(!endRecord->isHidden());
    QCOMPARE(endRecord->y(), window.get<QLineEdit>("editServiceHosts")->y() + 23);
    QVERIFY(!(endRecord->model()->flags(endRecord->model()->index(1, 0)) & Qt::ItemIsEnabled));

    window.get<QLineEdit>("editServiceHosts")->setText(" home.example.org , www.example.org,\n");
    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages, QStringList());
    QCOMPARE(storedsettings::read("Service\\names\\Name", "editServiceHosts|Text"),
             "home.example.org,www.example.org");
    const QString password =
        storedsettings::read("Service\\names\\Name", "editServicePassword|Text");
    QVERIFY(!password.contains("typed"));
    QCOMPARE(window.values.reviewTable[0].editServicePassword, "typed");

    // As a DNS update, the same review may delete its name at the end.
    auto* method = window.get<QComboBox>("dropPublishMethod");
    method->setCurrentIndex(1);
    emit method->activated(1);
    QVERIFY(endRecord->model()->flags(endRecord->model()->index(1, 0)) & Qt::ItemIsEnabled);
    QCOMPARE(endRecord->y(), window.get<QLineEdit>("editDnsSecret")->y() + 23);
}

void SettingsReviewsTest::nameReviewValuesRefusedOnSave_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("nameValues");
    QTest::addColumn<QString>("message");

    const auto without = [](const char* value, const QByteArray& values = GOOD_NAME_VALUES) {
        QByteArray text;
        for (const QByteArray& line : values.split('\n')) {
            if (!line.isEmpty() && !line.contains(value))
                text += line + '\n';
        }
        return text;
    };
    QTest::newRow("nothing filled in")
        << 1 << QByteArray()
        << "names の DNSサーバー、names の 公開する名前、names の TSIG 鍵の名前、names の TSIG "
           "鍵の秘密、が入力されていません。";
    QTest::newRow("no secret") << 1 << without("editDnsSecret") << "names の TSIG 鍵の秘密、が入力";
    QTest::newRow("server with a space")
        << 1 << without("editDnsServer") + "names\\Name\\editDnsServer%7CText=ns example\n"
        << "レビュー「names」の DNSサーバー: host か host:port";
    QTest::newRow("port out of range")
        << 1 << without("editDnsServer") + "names\\Name\\editDnsServer%7CText=ns.example:99999\n"
        << "レビュー「names」の DNSサーバー: host か host:port";
    QTest::newRow("line break inside the name")
        << 1 << without("editDnsName") + "names\\Name\\editDnsName%7CText=www\\nhome.test\n"
        << "レビュー「names」の 公開する名前: 名前 www";
    QTest::newRow("zone that is no name")
        << 1 << GOOD_NAME_VALUES + "names\\Name\\editDnsZone%7CText=home..test\n"
        << "レビュー「names」の ゾーン: 名前 home..test は DNS の名前になりません。";
    QTest::newRow("hmac-md5 written by hand")
        << 1 << without("dropDnsAlgorithm") + "names\\Name\\dropDnsAlgorithm%7CText=hmac-md5\n"
        << "レビュー「names」の TSIG 鍵: hmac-md5 は使えません。";
    QTest::newRow("unknown algorithm")
        << 1 << without("dropDnsAlgorithm") + "names\\Name\\dropDnsAlgorithm%7CText=hmac-sha3\n"
        << "レビュー「names」の TSIG 鍵: TSIG のアルゴリズム hmac-sha3 は使えません";
    QTest::newRow("secret that is not base64")
        << 1 << without("editDnsSecret") + "names\\Name\\editDnsSecret%7CText=not base64!\n"
        << "レビュー「names」の TSIG 鍵: TSIG 鍵の秘密がないか、base64 になっていません。";
    QTest::newRow("service: nothing filled in")
        << 2 << QByteArray()
        << "names の 更新 URL、names の サービスのアカウント、names の サービスのパスワード、"
           "names の ホスト名、が入力されていません。";
    QTest::newRow("service: update address in clear")
        << 2
        << without("editServiceUrl", GOOD_SERVICE_VALUES) +
               "names\\Name\\editServiceUrl%7CText=http://dyn.example.org/nic/update\n"
        << "レビュー「names」の 更新 URL: http:// は使えません。";
    QTest::newRow("service: a host that is no name")
        << 2
        << without("editServiceHosts", GOOD_SERVICE_VALUES) +
               "names\\Name\\editServiceHosts%7CText=\"home.example.org,bad name.org\"\n"
        << "レビュー「names」の ホスト名: 名前 bad name.org は DNS の名前になりません。";
    QTest::newRow("service: deleting the name, written by hand")
        << 2 << GOOD_SERVICE_VALUES + "names\\Name\\dropEndRecord%7CItemIndex=1\n"
        << "レビュー「names」の 終了時のレコード: ダイナミック DNS "
           "サービスの名前は削除できません。";
}

// A refused value is said with its review and field, the 接続 page is put
// in front, and nothing is stored.
void SettingsReviewsTest::nameReviewValuesRefusedOnSave()
{
    QFETCH(int, method);
    QFETCH(QByteArray, nameValues);
    QFETCH(QString, message);

    writeNameReviewFile(nameValues, method);
    QFile file(storedsettings::raw().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    WindowFixture window;
    window.form.LoadSettings();
    window.get<QTabWidget>("pageReview")->setCurrentIndex(0);
    window.form.show();
    window.form.bttnOKClick();
    QCOMPARE(window.boxes.messages.size(), 1);
    QVERIFY2(window.boxes.messages[0].contains(message), qPrintable(window.boxes.messages[0]));
    QVERIFY(window.form.isVisible());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    if (!message.contains(u'、'))
        QCOMPARE(window.get<QTabWidget>("pageReview")->currentWidget()->objectName(),
                 QStringLiteral("tabsConnection"));
}

// A user who has only the keyboard turns an FTP review into an SFTP one
// that logs in with a key: the list, the key file pasted with the line break
// its copy carried, the 参照 button, and Enter for OK.
void SettingsReviewsTest::sftpReviewSetUpFromTheKeyboard()
{
    const QString key = userKeyFile(QStringLiteral("id_rivo"));
    writeSftpReviewFile("sftp\\Remote\\dropEncryption%7CItemIndex=0\n"
                        "sftp\\Remote\\editRemote%7CText=127.0.0.1:21\n");
    WindowFixture window;
    window.form.LoadSettings();
    auto* reviewPages = walkToConnectionPage(window);
    QVERIFY(reviewPages);
    QCOMPARE(focusedControl(), QStringLiteral("dropPublishMethod"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("dropDataConnection"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("dropEncryption"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(window.get<QComboBox>("dropEncryption")->currentText(), QStringLiteral("SFTP (SSH)"));
    // FTP's own port gives way to SSH's.
    QCOMPARE(window.get<QLineEdit>("editRemote")->text(), QStringLiteral("127.0.0.1:22"));
    QCOMPARE(window.get<QLabel>("lablPassword")->text(), QStringLiteral(" パスワード："));

    // The transfer mode takes no input: Tab passes over it to the key file.
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("editKeyFile"));
    QApplication::clipboard()->setText(QStringLiteral("~/.ssh/id_rivo\n"));
    press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.get<QLabel>("lablPassword")->text(), QStringLiteral(" パスフレーズ："));
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("bttnKeyFile"));
    press(Qt::Key_Space);
    QCOMPARE(window.files.dialogs, QStringList{"key"});
    QCOMPARE(window.files.openedOn, QStringList{key});
    // The dialog was cancelled: the pasted path stays, and Enter is OK.
    press(Qt::Key_Return);

    QCOMPARE(window.boxes.messages, QStringList());
    QVERIFY(!window.form.isVisible());
    const QString remote = "Service\\sftp\\Remote";
    QCOMPARE(storedsettings::read(remote, "dropEncryption|ItemIndex"), "2");
    QCOMPARE(storedsettings::read(remote, "editRemote|Text"), "127.0.0.1:22");
    QCOMPARE(storedsettings::read(remote, "editKeyFile|Text"), key);
    // With a key and no passphrase there is no password to ask for.
    QCOMPARE(window.values.reviewTable[0].editPassword, QString());
}

void SettingsReviewsTest::sftpControls_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("encryption");
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<bool>("keyFileShown");
    QTest::addColumn<QString>("passwordLabel");
    QTest::addColumn<QString>("passwordHint");

    QTest::newRow("FTP") << 0 << 0 << "" << false << "*パスワード："
                         << "";
    QTest::newRow("FTPS") << 0 << 1 << "" << false << "*パスワード："
                          << "";
    QTest::newRow("SFTP, no key file")
        << 0 << 2 << "" << true << " パスワード："
        << "SFTP では省略できます。SSH_AUTH_SOCK があれば、まず ssh-agent "
           "の鍵でログインし、通らなければこのパスワードを使います。";
    QTest::newRow("SFTP, key file") << 0 << 2 << "~/.ssh/id_ed25519" << true << " パスフレーズ："
                                    << "秘密鍵ファイルのパスフレーズです。サーバーには送りません。"
                                       "パスフレーズのない鍵では空にします。";
    QTest::newRow("SFTP, only spaces in the key file") << 0 << 2 << "  " << true << " パスワード："
                                                       << "SFTP では省略できます。";
    QTest::newRow("a name by DNS update, its SFTP left behind")
        << 1 << 2 << "~/.ssh/id_ed25519" << false << "*パスワード："
        << "";
}

// The 接続 page offers what the review's way of sending uses: the key file
// for SFTP alone, FTP's data connection and transfer mode for FTP alone. The
// password says what it is for. Back on FTP, all is as it was.
void SettingsReviewsTest::sftpControls()
{
    QFETCH(int, method);
    QFETCH(int, encryption);
    QFETCH(QString, keyFile);
    QFETCH(bool, keyFileShown);
    QFETCH(QString, passwordLabel);
    QFETCH(QString, passwordHint);

    ReviewWindow window({"A"});
    auto* dataConnection = window.get<QComboBox>("dropDataConnection");
    auto* transferMode = window.get<QComboBox>("dropTransferMode");
    auto* password = window.get<QLabel>("lablPassword");
    window.get<QLineEdit>("editKeyFile")->setText(keyFile);
    choose(window.get<QComboBox>("dropEncryption"), encryption);
    choose(window.get<QComboBox>("dropPublishMethod"), method);

    for (const char* control : {"lablKeyFile", "editKeyFile", "bttnKeyFile", "lablKeyFileNote"})
        QCOMPARE(!window.get<QWidget>(control)->isHidden(), keyFileShown);
    const bool sftp = method == 0 && encryption == 2;
    const QString ftpOnly =
        sftp ? "SFTP では使いません。ページは SSH の接続でそのまま送ります。" : "";
    for (QComboBox* list : {dataConnection, transferMode}) {
        QCOMPARE(list->isEnabled(), !sftp);
        QCOMPARE(list->toolTip(), ftpOnly);
    }
    QCOMPARE(password->text(), passwordLabel);
    QCOMPARE(password->toolTip().left(passwordHint.size()), passwordHint);
    QCOMPARE(window.get<QLineEdit>("editPassword")->toolTip(), password->toolTip());

    choose(window.get<QComboBox>("dropPublishMethod"), 0);
    choose(window.get<QComboBox>("dropEncryption"), 0);
    QVERIFY(window.get<QWidget>("editKeyFile")->isHidden());
    QVERIFY(dataConnection->isEnabled() && transferMode->isEnabled());
    QCOMPARE(dataConnection->toolTip(), QString());
    QCOMPARE(password->text(), QStringLiteral("*パスワード："));
    QCOMPARE(password->toolTip(), QString());
}

void SettingsReviewsTest::serverPortFollowsTheProtocol_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no port: each protocol's own") << 0 << "example.org" << 2 << "example.org";
    QTest::newRow("FTP's port to SFTP") << 0 << "example.org:21" << 2 << "example.org:22";
    QTest::newRow("FTP's port pasted with a space")
        << 0 << "example.org:21 " << 2 << "example.org:22";
    QTest::newRow("FTP's port of an IPv6 address")
        << 0 << "[2001:db8::1]:21" << 2 << "[2001:db8::1]:22";
    QTest::newRow("a port of the user's own") << 0 << "example.org:2121" << 2 << "example.org:2121";
    QTest::newRow("SSH's port back to FTP") << 2 << "example.org:22" << 0 << "example.org:21";
    QTest::newRow("SSH's port to FTPS") << 2 << "example.org:22" << 1 << "example.org:21";
    QTest::newRow("FTP to FTPS keeps the port") << 0 << "example.org:21" << 1 << "example.org:21";
    QTest::newRow("SFTP's port of the user's own")
        << 2 << "example.org:2222" << 0 << "example.org:2222";
    QTest::newRow("no port number") << 0 << "example.org:" << 2 << "example.org:";
}

void SettingsReviewsTest::serverPortFollowsTheProtocol()
{
    QFETCH(int, from);
    QFETCH(QString, server);
    QFETCH(int, to);
    QFETCH(QString, shown);

    ReviewWindow window({"A"});
    window.get<QComboBox>("dropEncryption")->setCurrentIndex(from);
    window.get<QLineEdit>("editRemote")->setText(server);
    choose(window.get<QComboBox>("dropEncryption"), to);
    QCOMPARE(window.get<QLineEdit>("editRemote")->text(), shown);
}

void SettingsReviewsTest::keyFileCheckedOnSave_data()
{
    QTest::addColumn<int>("encryption");
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QString>("message");

    const QString ssh = QDir::home().filePath(".ssh");
    const QString refused = QStringLiteral("レビュー「sftp」の 秘密鍵ファイル: ");
    QTest::newRow("a readable key") << 2 << ssh + "/id_rivo"
                                    << "";
    QTest::newRow("no key file") << 2 << ""
                                 << "";
    QTest::newRow("no such file") << 2 << ssh + "/id_gone"
                                  << refused + "ファイル " + ssh + "/id_gone がありません";
    QTest::newRow("a folder") << 2 << ssh << refused + ssh + " はファイルではありません";
    QTest::newRow("a key the user may not read")
        << 2 << ssh + "/id_locked"
        << refused + "ファイル " + ssh + "/id_locked を読む権限がありません";
    QTest::newRow("a path of the working folder")
        << 2 << "id_rivo" << refused + "絶対パスか ~/ で始まるパスで指定してください";
    QTest::newRow("a line break inside")
        << 2 << ssh + "/id_rivo\nid_gone" << refused + "改行や制御文字は使えません";
    // A review that sends by FTP does not use its key file: it is kept as
    // it is, and nothing is said of it.
    QTest::newRow("an FTP review's missing key file") << 0 << ssh + "/id_gone"
                                                      << "";
}

// 記憶 checks an SFTP review's key file by the rules of `rivo --set`: a
// refusal says which review and why, puts its 接続 page in front and
// stores nothing; a key file that can be used is stored as it was.
void SettingsReviewsTest::keyFileCheckedOnSave()
{
    QFETCH(int, encryption);
    QFETCH(QString, keyFile);
    QFETCH(QString, message);
    userKeyFile(QStringLiteral("id_rivo"));
    userKeyFile(QStringLiteral("id_locked"), QFile::WriteOwner);
    if (QTest::currentDataTag() == QByteArray("a key the user may not read") &&
        QFileInfo(QDir::home().filePath(".ssh/id_locked")).isReadable())
        QSKIP("The tests run as root here, who reads every file.");

    writeSftpReviewFile(
        "sftp\\Remote\\dropEncryption%7CItemIndex=" + QByteArray::number(encryption) + "\n");
    storedsettings::write("Service\\sftp\\Remote", "editKeyFile|Text", keyFile);
    // The password an FTP review needs.
    storedsettings::write("Service\\sftp\\Remote", "editPassword|Text", "typed");
    const QByteArray before = fileBytes(storedsettings::raw().fileName());

    WindowFixture window;
    window.form.LoadSettings();
    window.get<QTabWidget>("pageReview")->setCurrentIndex(0);
    window.form.show();
    window.form.bttnOKClick();
    if (message.isEmpty()) {
        QCOMPARE(window.boxes.messages, QStringList());
        QCOMPARE(storedsettings::read("Service\\sftp\\Remote", "editKeyFile|Text"), keyFile);
        return;
    }
    QCOMPARE(window.boxes.messages, QStringList{message});
    QVERIFY(window.form.isVisible());
    QCOMPARE(fileBytes(storedsettings::raw().fileName()), before);
    QCOMPARE(window.get<QTabWidget>("pageReview")->currentWidget()->objectName(),
             QStringLiteral("tabsConnection"));
}

void SettingsReviewsTest::trustFollowsTheServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("kept");

    QTest::newRow("untouched") << "sftp.example" << true;
    QTest::newRow("the host in capitals") << "SFTP.Example" << true;
    QTest::newRow("SSH's port named") << "sftp.example:22" << true;
    QTest::newRow("another port") << "sftp.example:2222" << false;
    QTest::newRow("another host") << "other.example" << false;
}

// A hand-written SFTP review goes through the window and 記憶 as the file
// held it; the host key and certificate it trusts were for its server, and
// another server or port starts with none.
void SettingsReviewsTest::trustFollowsTheServer()
{
    QFETCH(QString, server);
    QFETCH(bool, kept);

    const QString key = userKeyFile(QStringLiteral("id_rivo"));
    const QString hostKey = "SHA256:" + QString(43, u'k');
    const QString certificate = QString(64, u'c');
    writeSftpReviewFile("sftp\\Remote\\TrustedHostKey%7CSHA256=" + hostKey.toLatin1() +
                        "\n"
                        "sftp\\Remote\\TrustedCertificate%7CSHA256=" +
                        certificate.toLatin1() +
                        "\n"
                        "sftp\\Remote\\editKeyFile%7CText=" +
                        QFile::encodeName(key) + "\n");
    WindowFixture window;
    window.form.LoadSettings();
    QCOMPARE(window.get<QLineEdit>("editKeyFile")->text(), key);
    if (server != window.get<QLineEdit>("editRemote")->text())
        window.get<QLineEdit>("editRemote")->setText(server);
    window.form.bttnAcceptClick();
    QCOMPARE(window.boxes.messages, QStringList());

    const QString remote = "Service\\sftp\\Remote";
    QCOMPARE(storedsettings::read(remote, "TrustedHostKey|SHA256"), kept ? hostKey : "");
    QCOMPARE(storedsettings::read(remote, "TrustedCertificate|SHA256"), kept ? certificate : "");
    QCOMPARE(storedsettings::read(remote, "editKeyFile|Text"), key);
    QCOMPARE(storedsettings::read(remote, "dropEncryption|ItemIndex"), "2");
}

QTEST_MAIN(SettingsReviewsTest)
#include "test_settings_reviews.moc"
