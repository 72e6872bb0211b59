// The address source group of the その他 page: what a settings file gives it,
// what it stores, what it refuses, and the hang-up box it rules.

#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

const QString MISC = QStringLiteral("Misc");

} // namespace

class AddressSourceSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { storedsettings::clear(); }

    void loadedChoice_data();
    void loadedChoice();
    void storedAndReadBack();
    void refusedChoiceIsNotStored_data();
    void refusedChoiceIsNotStored();
    void groupFitsBelowTheDocumentControls();
    void keyboardWalksTheShownFields_data();
    void keyboardWalksTheShownFields();
};

void AddressSourceSettingsTest::loadedChoice_data()
{
    QTest::addColumn<QStringList>("stored"); // name, text, name, text, …
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QString>("url");

    QTest::newRow("file without the values") << QStringList{} << 0 << "" << false << "";
    QTest::newRow("interface, IPv6") << QStringList{"dropAddressSource|ItemIndex",
                                                    "1",
                                                    "dropInterface|Text",
                                                    "wan0",
                                                    "cboxIPv6|Checked",
                                                    "1"}
                                     << 1 << "wan0" << true << "";
    QTest::newRow("web service") << QStringList{"dropAddressSource|ItemIndex", "3",
                                                "editServiceUrl|Text", "https://ip.example.net/"}
                                 << 3 << "" << false << "https://ip.example.net/";
    QTest::newRow("router") << QStringList{"dropAddressSource|ItemIndex", "2"} << 2 << "" << false
                            << "";
    QTest::newRow("unknown kind") << QStringList{"dropAddressSource|ItemIndex", "7"} << 0 << ""
                                  << false << "";
    QTest::newRow("kind not a number")
        << QStringList{"dropAddressSource|ItemIndex", "eth0", "dropInterface|Text", "eth0"} << 0
        << "eth0" << false << "";
}

void AddressSourceSettingsTest::loadedChoice()
{
    QFETCH(QStringList, stored);
    QFETCH(int, kind);
    QFETCH(QString, interfaceName);
    QFETCH(bool, ipv6);
    QFETCH(QString, url);

    for (qsizetype i = 0; i + 1 < stored.size(); i += 2)
        storedsettings::write(MISC, stored[i], stored[i + 1]);
    WindowFixture window;
    window.form.LoadSettings();

    const AddressSourceChoice choice = window.form.addressSourceChoice();
    QCOMPARE(int(choice.kind), kind);
    QCOMPARE(choice.interfaceName, interfaceName);
    QCOMPARE(choice.ipv6, ipv6);
    QCOMPARE(choice.webServiceUrl, url);
    QCOMPARE(window.get<QComboBox>("dropAddressSource")->currentIndex(), kind);

    // Only the chosen source's own fields are there to fill in.
    QCOMPARE(!window.get<QWidget>("dropInterface")->isHidden(), kind == 1);
    QCOMPARE(!window.get<QWidget>("cboxIPv6")->isHidden(), kind == 1);
    QCOMPARE(!window.get<QWidget>("editServiceUrl")->isHidden(), kind == 3);

    // The hang-up is for the dial-up link alone, and the box says why.
    auto* hangUp = window.get<QCheckBox>("cboxRASDisconnect");
    QCOMPARE(hangUp->isEnabled(), kind == 0);
    QCOMPARE(hangUp->toolTip().contains(QStringLiteral("ダイヤルアップ")), kind != 0);
}

void AddressSourceSettingsTest::storedAndReadBack()
{
    WindowFixture first;
    first.form.LoadSettings();
    first.get<QLineEdit>("editRemote")->setText("ftp.example.jp");
    first.get<QLineEdit>("editAccount")->setText("rivo");
    first.get<QLineEdit>("editFile")->setText("index.html");
    first.get<QCheckBox>("cboxRASDisconnect")->setChecked(true);
    auto* kind = first.get<QComboBox>("dropAddressSource");
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    QVERIFY(!first.get<QCheckBox>("cboxRASDisconnect")->isEnabled());
    // A name pasted with its line break.
    first.get<QComboBox>("dropInterface")->setEditText(" enp3s0\n");
    first.get<QCheckBox>("cboxIPv6")->setChecked(true);
    QSignalSpy applied(&first.form, &FormMain::controlStatesUpdated);

    first.get<QPushButton>("bttnAccept")->click();
    QCOMPARE(first.boxes.messages, QStringList());
    QCOMPARE(applied.count(), 1);
    QCOMPARE(storedsettings::read(MISC, "dropAddressSource|ItemIndex"), QStringLiteral("1"));
    QCOMPARE(storedsettings::read(MISC, "dropInterface|Text"), QStringLiteral("enp3s0"));

    WindowFixture second;
    second.form.LoadSettings();
    const AddressSourceChoice expected{AddressSourceKind::NetworkInterface, "enp3s0", true, {}};
    QCOMPARE(second.form.addressSourceChoice(), expected);
    // The hang-up setting stays stored for a return to the dial-up link.
    QVERIFY(second.get<QCheckBox>("cboxRASDisconnect")->isChecked());
    QVERIFY(!second.get<QCheckBox>("cboxRASDisconnect")->isEnabled());

    // The web service and its address, pasted with a line break.
    auto* secondKind = second.get<QComboBox>("dropAddressSource");
    secondKind->setCurrentIndex(3);
    emit secondKind->activated(3);
    second.get<QLineEdit>("editServiceUrl")->setText("https://ip.example.net/plain\n");
    second.get<QPushButton>("bttnAccept")->click();
    QCOMPARE(second.boxes.messages, QStringList());
    QCOMPARE(storedsettings::read(MISC, "dropAddressSource|ItemIndex"), QStringLiteral("3"));
    QCOMPARE(storedsettings::read(MISC, "editServiceUrl|Text"),
             QStringLiteral("https://ip.example.net/plain"));
}

void AddressSourceSettingsTest::refusedChoiceIsNotStored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("interface without a name")
        << 1 << ""
        << "アドレスを調べるネットワークインターフェースを指定してください。";
    QTest::newRow("interface name with a space")
        << 1 << "eth 0"
        << "ネットワークインターフェース名「eth 0」は正しくありません。";
    const QString needsHttps = QStringLiteral(
        "アドレスを調べる Web サービスの URL は、https:// で始まる正しい URL で指定してください。");
    QTest::newRow("web service without a URL") << 3 << "" << needsHttps;
    QTest::newRow("web service over plain http") << 3 << "http://ip.example.net/" << needsHttps;
    QTest::newRow("web service URL without a host") << 3 << "https:///ip" << needsHttps;
}

void AddressSourceSettingsTest::refusedChoiceIsNotStored()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, message);

    WindowFixture window;
    window.form.LoadSettings();
    window.get<QLineEdit>("editRemote")->setText("ftp.example.jp");
    window.get<QLineEdit>("editAccount")->setText("rivo");
    window.get<QLineEdit>("editFile")->setText("index.html");
    window.get<QComboBox>("dropAddressSource")->setCurrentIndex(kind);
    window.get<QComboBox>("dropInterface")->setEditText(text);
    window.get<QLineEdit>("editServiceUrl")->setText(text);
    window.form.show();

    window.get<QPushButton>("bttnOK")->click();
    QCOMPARE(window.boxes.messages, QStringList{message});
    QVERIFY(window.form.isVisible());
    QVERIFY(storedsettings::read(MISC, "dropAddressSource|ItemIndex").isNull());
}

void AddressSourceSettingsTest::groupFitsBelowTheDocumentControls()
{
    WindowFixture window;
    window.form.LoadSettings();
    window.get<QCheckBox>("cboxRAS")->setChecked(true);
    window.get<QCheckBox>("cboxTimeSchedule")->setChecked(true);
    window.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));

    const QRect group = window.get<QGroupBox>("gboxAddressSource")->geometry();
    const QWidget* page = window.get<QWidget>("tabsMisc");
    QVERIFY(page->rect().contains(group));
    for (const char* above : {"cboxTimeSchedule", "gboxDuration", "gboxTimeSchedule"})
        QVERIFY2(window.get<QWidget>(above)->geometry().bottom() < group.top(), above);
    for (const char* inside : {"dropAddressSource", "dropInterface", "editServiceUrl", "cboxIPv6"})
        QVERIFY2(QRect(QPoint(), group.size()).contains(window.get<QWidget>(inside)->geometry()),
                 inside);
}

void AddressSourceSettingsTest::keyboardWalksTheShownFields_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("dial-up") << 0 << QStringList{"dropAddressSource", "bttnOK"};
    QTest::newRow("interface") << 1
                               << QStringList{"dropAddressSource", "dropInterface", "cboxIPv6",
                                              "bttnOK"};
    QTest::newRow("router") << 2 << QStringList{"dropAddressSource", "bttnOK"};
    QTest::newRow("web service") << 3
                                 << QStringList{"dropAddressSource", "editServiceUrl", "bttnOK"};
}

void AddressSourceSettingsTest::keyboardWalksTheShownFields()
{
    QFETCH(int, kind);
    QFETCH(QStringList, order);

    storedsettings::write(MISC, "dropAddressSource|ItemIndex", QString::number(kind));
    WindowFixture window;
    window.form.LoadSettings();
    window.get<QTabWidget>("pagePreferences")->setCurrentWidget(window.get<QWidget>("tabsMisc"));
    window.form.show();
    QApplication::setActiveWindow(&window.form);
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    window.get<QWidget>("dropAddressSource")->setFocus(Qt::TabFocusReason);

    QStringList met{QApplication::focusWidget()->objectName()};
    for (qsizetype press = 1; press < order.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // An editable list holds the focus in its line field.
        while (focused && focused->objectName().isEmpty())
            focused = focused->parentWidget();
        met << (focused ? focused->objectName() : QString());
    }
    QCOMPARE(met, order);
}

QTEST_MAIN(AddressSourceSettingsTest)
#include "test_settings_address_source.moc"
