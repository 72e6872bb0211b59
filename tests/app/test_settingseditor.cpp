#include "passwordprotector.h"
#include "reviewsettings.h"
#include "settingseditor.h"
#include "settingsstore.h"
#include "uilanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using Values = QList<QPair<QString, QString>>; // store key (section/name) and text

Q_DECLARE_METATYPE(UiLanguage)

// Filling in the settings without the window: every assignment is checked
// before anything is written, a refusal writes nothing at all, and what is
// written reads back through the store as the window would read it.
class TestSettingsEditor : public QObject {
    Q_OBJECT

private:
    static QString settingsFile() { return SettingsStore().fileName(); }

    static QByteArray settingsBytes()
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString stored(const QString& key)
    {
        const qsizetype slash = key.lastIndexOf(u'/');
        return SettingsStore().readText(key.left(slash), key.mid(slash + 1),
                                        QStringLiteral("<missing>"));
    }

    static QString shown(const QString& key)
    {
        for (const QString& line : SettingsEditor().show()) {
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1);
        }
        return QStringLiteral("<missing>");
    }

private slots:
    void init()
    {
        QFile::remove(settingsFile());
        QFile::remove(PasswordProtector::defaultKeyFilePath());
        // Two reviews, as a user who set them up in the window would have.
        QCOMPARE(SettingsEditor().set({"reviews=alpha,beta"}), QStringList());
    }

    void accepted_data()
    {
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<Values>("expected");

        QTest::newRow("texts of the user")
            << QStringList{"name=山田 太郎", "email=taro@example.org"}
            << Values{{"User/editName|Text", "山田 太郎"},
                      {"User/editEmail|Text", "taro@example.org"}};
        QTest::newRow("flags in every spelling")
            << QStringList{"check=ON", "forward=yes", "schedule=1", "start-end=false",
                           "hang-up=off"}
            << Values{{"Misc/cboxRAS|Checked", "1"},
                      {"Misc/cboxForward|Checked", "1"},
                      {"Misc/cboxTimeSchedule|Checked", "1"},
                      {"Misc/cboxStartEnd|Checked", "0"},
                      {"Misc/cboxRASDisconnect|Checked", "0"}};
        QTest::newRow("interval in seconds, lowest")
            << QStringList{"interval=10"}
            << Values{{"Misc/tbarDurationMin|Position", "0"},
                      {"Misc/tbarDurationSec|Position", "10"}};
        QTest::newRow("interval in seconds, highest")
            << QStringList{"interval=599"}
            << Values{{"Misc/tbarDurationMin|Position", "9"},
                      {"Misc/tbarDurationSec|Position", "59"}};
        QTest::newRow("end time") << QStringList{"end-time=23:05"}
                                  << Values{{"Misc/sedtTimeSchedule_End_H|Value", "23"},
                                            {"Misc/sedtTimeSchedule_End_M|Value", "5"}};
        QTest::newRow("address from a network interface")
            << QStringList{"source=interface", "source-interface=eth0", "source-ipv6=on"}
            << Values{{"Misc/dropAddressSource|ItemIndex", "1"},
                      {"Misc/dropInterface|Text", "eth0"},
                      {"Misc/cboxIPv6|Checked", "1"}};
        QTest::newRow("back to the dial-up link, interface cleared")
            << QStringList{"source=dialup", "source-interface="}
            << Values{{"Misc/dropAddressSource|ItemIndex", "0"}, {"Misc/dropInterface|Text", ""}};
        QTest::newRow("address from the router")
            << QStringList{"source=router"} << Values{{"Misc/dropAddressSource|ItemIndex", "2"}};
        QTest::newRow("address from a web service")
            << QStringList{"source=web", "source-url=https://ip.example.org/"}
            << Values{{"Misc/dropAddressSource|ItemIndex", "3"},
                      {"Misc/editServiceUrl|Text", "https://ip.example.org/"}};
        QTest::newRow("a review's server with a port")
            << QStringList{"review.alpha.server=ftp.example.org:2121"}
            << Values{{"Service/alpha/Remote/editRemote|Text", "ftp.example.org:2121"}};
        QTest::newRow("an empty directory is the account's own")
            << QStringList{"review.beta.directory="}
            << Values{{"Service/beta/Remote/editDirectory|Text", "./"}};
        QTest::newRow("a text of lines, escapes taken")
            << QStringList{"review.alpha.end-text=閉店中\\nまた来てね \\\\o/"}
            << Values{
                   {"Service/alpha/Message/memoEndText|Lines|Text", "閉店中\r\nまた来てね \\o/"}};
        QTest::newRow("protocol by name")
            << QStringList{"review.alpha.protocol=FTP"}
            << Values{{"Service/alpha/Dinamic/dropProtocol|ItemIndex", "1"}};
        QTest::newRow("page language by code")
            << QStringList{"review.alpha.page-language=EN", "review.beta.page-language=ja"}
            << Values{{"Service/alpha/Message/dropPageLanguage|ItemIndex", "1"},
                      {"Service/beta/Message/dropPageLanguage|ItemIndex", "0"}};
        QTest::newRow("a review added and filled in one go")
            << QStringList{"review.gamma.file=index.html", "reviews=alpha,beta,gamma"}
            << Values{{"Service/dropServerReview|Items|Text", "alpha\r\nbeta\r\ngamma\r\n"},
                      {"Service/gamma/Remote/editFile|Text", "index.html"}};
        QTest::newRow("how a review's page travels")
            << QStringList{"review.alpha.data-connection=Passive", "review.alpha.encryption=tls",
                           "review.alpha.transfer-mode=server",
                           "review.alpha.certificate=AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:"
                           "12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12"}
            << Values{{"Service/alpha/Remote/dropDataConnection|ItemIndex", "1"},
                      {"Service/alpha/Remote/dropEncryption|ItemIndex", "1"},
                      {"Service/alpha/Remote/dropTransferMode|ItemIndex", "0"},
                      {"Service/alpha/Remote/TrustedCertificate|SHA256",
                       "ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12"}};
        QTest::newRow("a review added starts as the window starts one; listed ones keep theirs")
            << QStringList{"review.alpha.data-connection=active", "reviews=alpha,beta,gamma"}
            << Values{{"Service/alpha/Remote/dropDataConnection|ItemIndex", "0"},
                      {"Service/gamma/Remote/dropDataConnection|ItemIndex", "2"},
                      {"Service/gamma/Remote/dropTransferMode|ItemIndex", "1"}};
        QTest::newRow("a review added with its own connection values")
            << QStringList{"reviews=gamma", "review.gamma.data-connection=active",
                           "review.gamma.transfer-mode=server"}
            << Values{{"Service/gamma/Remote/dropDataConnection|ItemIndex", "0"},
                      {"Service/gamma/Remote/dropTransferMode|ItemIndex", "0"}};
        QTest::newRow("a review's name with a dot")
            << QStringList{"reviews=www.example.org", "review.www.example.org.account=me"}
            << Values{{"Service/www.example.org/Remote/editAccount|Text", "me"}};
        QTest::newRow("hang-up with the start and end pages")
            << QStringList{"start-end=on", "hang-up=on"}
            << Values{{"Misc/cboxRASDisconnect|Checked", "1"}};
        QTest::newRow("scheduled end page with the check")
            << QStringList{"schedule=on", "check=on"}
            << Values{{"Misc/cboxTimeSchedule|Checked", "1"}};
        QTest::newRow("a comment, as --show-settings prints the password")
            << QStringList{"# review.alpha.password: ********", "name=x"}
            << Values{{"User/editName|Text", "x"}};
        QTest::newRow("the example server, as --show-settings prints an unfilled review")
            << QStringList{"review.alpha.server=FTP server address"}
            << Values{{"Service/alpha/Remote/editRemote|Text", "FTP server address"}};
        QTest::newRow("a value with an equals sign")
            << QStringList{"review.alpha.server-path=cgi?a=b"}
            << Values{{"Service/alpha/Dinamic/editDinamicServer|Text", "cgi?a=b"}};
        // The key file a user keeps in ~/.ssh, named as the shell would.
        const QString key = QDir::home().filePath(".ssh/id_ed25519");
        QVERIFY(QDir::home().mkpath(".ssh"));
        QFile keyFile(key);
        QVERIFY(keyFile.open(QIODevice::WriteOnly));
        keyFile.close();
        QTest::newRow("a key file under the home folder")
            << QStringList{"review.alpha.encryption=sftp",
                           "review.alpha.key-file=~/.ssh/id_ed25519"}
            << Values{{"Service/alpha/Remote/editKeyFile|Text", key}};
        QTest::newRow("no key file any more")
            << QStringList{"review.alpha.key-file="}
            << Values{{"Service/alpha/Remote/editKeyFile|Text", ""}};
    }

    void accepted()
    {
        QFETCH(QStringList, assignments);
        QFETCH(Values, expected);
        QCOMPARE(SettingsEditor().set(assignments), QStringList());
        for (const auto& [key, text] : expected)
            QCOMPARE(stored(key), text);
    }

    // What was trusted for one server is not trusted for another, as in the
    // window: a host key or certificate goes with the server it was seen on.
    void trustFollowsTheServer_data()
    {
        QTest::addColumn<QString>("encryption");
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("hostKey"); // stored afterwards

        const QString trusted = QStringLiteral("SHA256:") + QString(43, u'A');
        const QString other = QStringLiteral("SHA256:") + QString(43, u'B');
        QTest::newRow("another host")
            << "tls" << QStringList{"review.alpha.server=www.example.org"} << false << "";
        QTest::newRow("another port")
            << "tls" << QStringList{"review.alpha.server=ftp.example.org:2121"} << false << "";
        QTest::newRow("the same host in capitals")
            << "tls" << QStringList{"review.alpha.server=FTP.Example.org"} << true << trusted;
        QTest::newRow("FTP's port written out")
            << "tls" << QStringList{"review.alpha.server=ftp.example.org:21"} << true << trusted;
        QTest::newRow("SSH's port written out")
            << "sftp" << QStringList{"review.alpha.server=ftp.example.org:22"} << true << trusted;
        QTest::newRow("FTP's port for SFTP is another port")
            << "sftp" << QStringList{"review.alpha.server=ftp.example.org:21"} << false << "";
        QTest::newRow("another server and its key in one go")
            << "sftp"
            << QStringList{"review.alpha.server=www.example.org", "review.alpha.host-key=" + other}
            << false << other;
        QTest::newRow("another account on the same server")
            << "sftp" << QStringList{"review.alpha.account=someone"} << true << trusted;
    }

    void trustFollowsTheServer()
    {
        QFETCH(QString, encryption);
        QFETCH(QStringList, assignments);
        QFETCH(bool, kept);
        QFETCH(QString, hostKey);
        const QString certificate = QString(64, u'c');
        QCOMPARE(SettingsEditor().set({"review.alpha.server=ftp.example.org",
                                       "review.alpha.encryption=" + encryption,
                                       "review.alpha.certificate=" + certificate,
                                       "review.alpha.host-key=SHA256:" + QString(43, u'A')}),
                 QStringList());

        QCOMPARE(SettingsEditor().set(assignments), QStringList());
        QCOMPARE(stored("Service/alpha/Remote/TrustedCertificate|SHA256"),
                 kept ? certificate : QString());
        QCOMPARE(stored("Service/alpha/Remote/TrustedHostKey|SHA256"), hostKey);
        // The other review keeps what it holds.
        QCOMPARE(stored("Service/beta/Remote/TrustedHostKey|SHA256"), QStringLiteral("<missing>"));
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QString>("refusedKey");

        QTest::newRow("unknown key") << QStringList{"name=x", "colour=blue"} << "colour";
        QTest::newRow("no equals sign") << QStringList{"check"} << "'check'";
        QTest::newRow("empty key") << QStringList{"=on"} << "'=on'";
        QTest::newRow("flag word") << QStringList{"check=maybe"} << "check";
        QTest::newRow("unknown address source") << QStringList{"source=modem"} << "source";
        QTest::newRow("interface name with a slash")
            << QStringList{"source-interface=eth0/1"} << "source-interface";
        QTest::newRow("interface source without an interface")
            << QStringList{"source=interface"} << "source: ";
        QTest::newRow("interface source with its name cleared")
            << QStringList{"source=interface", "source-interface="} << "source: ";
        QTest::newRow("web service URL in the clear")
            << QStringList{"source-url=http://ip.example.org/"} << "source-url";
        QTest::newRow("web service without a URL") << QStringList{"source=web"} << "source: ";
        QTest::newRow("interval too short") << QStringList{"interval=9"} << "interval";
        QTest::newRow("interval too long") << QStringList{"interval=600"} << "interval";
        QTest::newRow("interval not a number") << QStringList{"interval=1m"} << "interval";
        QTest::newRow("interval overflowing") << QStringList{"interval=99999999999"} << "interval";
        QTest::newRow("end hour 24") << QStringList{"end-time=24:00"} << "end-time";
        QTest::newRow("end time without minutes") << QStringList{"end-time=7"} << "end-time";
        QTest::newRow("name pasted with a line break") << QStringList{"name=太郎\n"} << "name";
        QTest::newRow("terminal escape") << QStringList{"email=\x1b[2J"} << "email";
        QTest::newRow("server with a bad port")
            << QStringList{"review.alpha.server=host:70000"} << "review.alpha.server";
        QTest::newRow("server with a space")
            << QStringList{"review.alpha.server=ftp example"} << "review.alpha.server";
        QTest::newRow("empty account")
            << QStringList{"review.alpha.account="} << "review.alpha.account";
        QTest::newRow("password on the command line")
            << QStringList{"review.alpha.password=secret"} << "--set-password alpha";
        QTest::newRow("review not in the list")
            << QStringList{"review.delta.file=x.html"} << "review.delta.file";
        QTest::newRow("review removed in the same command")
            << QStringList{"reviews=alpha", "review.beta.file=x.html"} << "review.beta.file";
        QTest::newRow("unknown field of a review")
            << QStringList{"review.alpha.colour=blue"} << "review.alpha.colour";
        QTest::newRow("review key without a review")
            << QStringList{"review.file=x"} << "review.file";
        QTest::newRow("protocol") << QStringList{"review.alpha.protocol=gopher"}
                                  << "review.alpha.protocol";
        QTest::newRow("encryption word")
            << QStringList{"review.alpha.encryption=ssl"} << "review.alpha.encryption";
        QTest::newRow("fingerprint one digit short")
            << QStringList{"review.alpha.certificate=" + QString(63, u'a')}
            << "review.alpha.certificate";
        QTest::newRow("fingerprint not hex")
            << QStringList{"review.alpha.certificate=" + QString(64, u'g')}
            << "review.alpha.certificate";
        QTest::newRow("page language")
            << QStringList{"review.alpha.page-language=english"} << "review.alpha.page-language";
        QTest::newRow("delay") << QStringList{"review.alpha.delay=-1"} << "review.alpha.delay";
        QTest::newRow("duplicate review names") << QStringList{"reviews=a,b,a"} << "reviews";
        QTest::newRow("empty review name") << QStringList{"reviews=a,,b"} << "reviews";
        QTest::newRow("more reviews than slots") << QStringList{"reviews=" + [] {
            QStringList names;
            for (int i = 0; i <= 64; ++i)
                names << QString::number(i);
            return names.join(u',');
        }()} << "reviews";
        QTest::newRow("hang-up without the start and end pages")
            << QStringList{"start-end=off", "hang-up=on"} << "hang-up: ";
        QTest::newRow("scheduled end page without the check")
            << QStringList{"schedule=on"} << "schedule: ";
        QTest::newRow("scheduled end page, the check turned off beside it")
            << QStringList{"check=off", "schedule=on"} << "schedule: ";
        QTest::newRow("control character in a text of lines")
            << QStringList{"review.alpha.description=a\tb"} << "review.alpha.description";
        QTest::newRow("publishing method")
            << QStringList{"review.alpha.method=sftp"} << "review.alpha.method";
        QTest::newRow("DNS server with a bad port")
            << QStringList{"review.alpha.dns-server=ns:0"} << "review.alpha.dns-server";
        QTest::newRow("DNS name pasted with a line break")
            << QStringList{"review.alpha.dns-name=www.example.org\n"} << "review.alpha.dns-name";
        QTest::newRow("DNS name with a space")
            << QStringList{"review.alpha.dns-zone=example org"} << "review.alpha.dns-zone";
        QTest::newRow("TTL too long")
            << QStringList{"review.alpha.dns-ttl=604801"} << "review.alpha.dns-ttl";
        QTest::newRow("hmac-md5") << QStringList{"review.alpha.dns-algorithm=hmac-md5"}
                                  << "hmac-md5 は使えません";
        QTest::newRow("TSIG secret on the command line")
            << QStringList{"review.alpha.dns-secret=c2VjcmV0"} << "--set-password alpha";
        QTest::newRow("service password on the command line")
            << QStringList{"review.alpha.service-password=secret"} << "--set-password alpha";
        QTest::newRow("service update address in clear")
            << QStringList{"review.alpha.service-url=http://dyn.example.org/nic/update"}
            << "パスワードが暗号化されずに";
        QTest::newRow("service update address that is no URL")
            << QStringList{"review.alpha.service-url=dyn.example.org/nic/update"}
            << "review.alpha.service-url";
        QTest::newRow("service update address holding the password")
            << QStringList{"review.alpha.service-url=https://me:secret@dyn.example.org/"}
            << "review.alpha.service-url";
        QTest::newRow("service hosts separated by a line break")
            << QStringList{"review.alpha.service-hosts=home.example.org\nwww.example.org"}
            << "review.alpha.service-hosts";
        QTest::newRow("service host list with a bad name")
            << QStringList{"review.alpha.service-hosts=home.example.org,bad name.org"}
            << "review.alpha.service-hosts";
        QTest::newRow("end record word")
            << QStringList{"review.alpha.end-record=remove"} << "review.alpha.end-record";
        QTest::newRow("key file that is not there")
            << QStringList{"review.alpha.key-file=~/.ssh/id_gone"}
            << "review.alpha.key-file: ファイル " + QDir::home().filePath(".ssh/id_gone") +
                   " がありません";
        QTest::newRow("key file of the working folder")
            << QStringList{"review.alpha.key-file=id_ed25519"}
            << "review.alpha.key-file: 絶対パスか ~/ で始まるパスで指定してください";
        QTest::newRow("key file that is a folder")
            << QStringList{"review.alpha.key-file=/"}
            << "review.alpha.key-file: / はファイルではありません";
        QTest::newRow("key file pasted with a line break")
            << QStringList{"review.alpha.key-file=/etc/hostname\n"} << "review.alpha.key-file";
        QTest::newRow("deleting a name a service keeps")
            << QStringList{"review.alpha.method=service", "review.alpha.end-record=delete"}
            << "review.alpha.end-record";
    }

    void refused()
    {
        QFETCH(QStringList, assignments);
        QFETCH(QString, refusedKey);
        const QByteArray before = settingsBytes();
        const QStringList refusals = SettingsEditor().set(assignments);
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(refusedKey), qPrintable(refusals.first()));
        QCOMPARE(settingsBytes(), before);
    }

    void bytesThatAreNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("assignment");
        QTest::addColumn<QString>("refusedKey");
        QTest::newRow("name in Shift_JIS") << QByteArray("name=\x8e\x52\x93\x63") << "name: ";
        QTest::newRow("server name in Latin-1")
            << QByteArray("review.alpha.server-name=caf\xe9") << "review.alpha.server-name: ";
        QTest::newRow("description, a lone continuation byte")
            << QByteArray("review.alpha.description=a\x80"
                          "b")
            << "review.alpha.description: ";
        QTest::newRow("a key cut in the middle of a character") << QByteArray("na\xe3me=x") << "na";
    }

    // Read as text, such bytes would become U+FFFD and be stored as that.
    void bytesThatAreNotUtf8()
    {
        QFETCH(QByteArray, assignment);
        QFETCH(QString, refusedKey);
        const QStringList refusals =
            SettingsEditor::refusedBytes({QByteArray("email=ok@example.org"), assignment});
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().startsWith(refusedKey), qPrintable(refusals.first()));
        QCOMPARE(SettingsEditor::refusedBytes({QByteArray("name=山田")}), QStringList());
    }

    void everyRefusalIsNamed()
    {
        const QStringList refusals =
            SettingsEditor().set({"check=maybe", "name=ok", "interval=5", "nonsense=1"});
        QCOMPARE(refusals.size(), 3);
        QCOMPARE(stored("User/editName|Text"), QStringLiteral("<missing>"));
    }

    void showGivesBackWhatSetTakes()
    {
        const QStringList assignments{
            "name=太郎",
            "check=on",
            "interval=75",
            "end-time=6:05",
            "source=web",
            "source-url=https://ip.example.org/",
            "review.alpha.server=127.0.0.1:21",
            "review.alpha.start-text=一行目\\n二行目 C:\\\\www",
            "review.beta.protocol=ftp",
            "review.beta.encryption=tls",
            "review.beta.certificate=AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:AB:12:"
            "AB:12:AB:12:AB:12:AB:12:AB:12:AB:12",
            "review.alpha.page-language=en",
            "review.beta.method=dns",
            "review.beta.dns-server=[::1]:5353",
            "review.beta.dns-name=www.example.org.",
            "review.beta.dns-zone=example.org",
            "review.beta.dns-ttl=300",
            "review.beta.dns-key=rivo-key",
            "review.beta.dns-algorithm=hmac-sha512",
            "review.beta.end-record=delete",
            "review.alpha.method=service",
            "review.alpha.service-url=https://dyn.example.org:8443/nic/update?system=dyndns",
            "review.alpha.service-account=太郎",
            "review.alpha.service-hosts=home.example.org,www.example.org"};
        QCOMPARE(SettingsEditor().set(assignments), QStringList());
        const QStringList shownLines = SettingsEditor().show();
        for (const QString& assignment : assignments)
            QVERIFY2(shownLines.contains(assignment), qPrintable(assignment));

        // Setting everything shown again, as printed, changes nothing.
        QCOMPARE(SettingsEditor().set(shownLines), QStringList());
        QCOMPARE(SettingsEditor().show(), shownLines);
    }

    void printedSettingsGoOntoAnotherMachine_data()
    {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QStringList>("assignments"); // on the first machine
        QTest::newRow("a fresh file, in English") << UiLanguage::English << QStringList{};
        QTest::newRow("a fresh file, in Japanese") << UiLanguage::Japanese << QStringList{};
        QTest::newRow("hang-up and schedule on, the review unfilled")
            << UiLanguage::English
            << QStringList{"check=on", "schedule=on", "end-time=23:59", "hang-up=on"};
        QTest::newRow("reviews whose names the store escapes")
            << UiLanguage::Japanese
            << QStringList{"reviews=a/b,a\\b,%41", "review.a/b.server=a.example",
                           "review.a\\b.server=b.example"};
    }

    // `rivo --show-settings` on one machine, every printed line given to
    // `rivo --set` on a fresh one: the same settings, the password left to
    // --set-password as the printed comment says.
    void printedSettingsGoOntoAnotherMachine()
    {
        QFETCH(UiLanguage, language);
        QFETCH(QStringList, assignments);
        UiTranslations translations;
        QVERIFY(translations.install(language));
        QFile::remove(settingsFile());
        if (!assignments.isEmpty())
            QCOMPARE(SettingsEditor().set(assignments), QStringList());
        const QStringList printed = SettingsEditor().show();

        QFile::remove(settingsFile());
        QCOMPARE(SettingsEditor().set(printed), QStringList());
        QCOMPARE(SettingsEditor().show(), printed);
    }

    void passwordLine_data()
    {
        QTest::addColumn<QString>("password"); // none, set or lost
        QTest::addColumn<QString>("line");
        const QString hint = QStringLiteral("（rivo --set-password alpha で設定します）");
        QTest::newRow("none") << "none"
                              << "# review.alpha.password: ありません" + hint;
        QTest::newRow("set") << "set"
                             << "# review.alpha.password: ********" + hint;
        QTest::newRow("lost") << "lost"
                              << "# review.alpha.password: 読み出せません" + hint;
    }

    void passwordLine()
    {
        QFETCH(QString, password);
        QFETCH(QString, line);
        if (password != u"none")
            QCOMPARE(SettingsEditor().setPassword("alpha", "pa55-word"), QString());
        if (password == u"lost")
            QVERIFY(QFile::remove(PasswordProtector::defaultKeyFilePath()));
        const QStringList lines = SettingsEditor().show();
        QVERIFY2(lines.contains(line), qPrintable(lines.filter("password").join(u'\n')));
        QVERIFY(!lines.join(u'\n').contains("pa55-word"));
    }

    void namesTheEarlierLayoutMerged_data()
    {
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<QString>("added");
        QTest::newRow("a/b, then a\\b") << "a/b"
                                        << "a\\b";
        QTest::newRow("b, then /b") << "b"
                                    << "/b";
        QTest::newRow("b, then b/") << "b"
                                    << "b/";
        QTest::newRow("%41, then A") << "%41"
                                     << "A";
    }

    // A file written through QSettings as copies before names had keys of
    // their own laid it out: each review's values right below its name, where
    // '/' and '\\' lead one level deeper. A review that --set adds beside one
    // gets its own values; one that --set changes keeps the values it did not
    // change.
    void namesTheEarlierLayoutMerged()
    {
        QFETCH(QString, inFile);
        QFETCH(QString, added);
        QFile::remove(settingsFile());
        {
            QSettings file(QSettings::NativeFormat, QSettings::UserScope, "VEQ", "RIVO");
            file.setValue("Service/dropServerReview|Items|Text", inFile + "\r\n");
            const QString section = "Service/" + QString(inFile).replace(u'\\', u'/') + "/Remote/";
            file.setValue(section + "editRemote|Text", "host-a.example");
            file.setValue(section + "editAccount|Text", "account-a");
        }
        QCOMPARE(shown("review." + inFile + ".server"), QStringLiteral("host-a.example"));

        QCOMPARE(SettingsEditor().set({"reviews=" + inFile + "," + added,
                                       "review." + added + ".server=host-b.example",
                                       "review." + inFile + ".file=a.html"}),
                 QStringList());
        QCOMPARE(shown("review." + inFile + ".server"), QStringLiteral("host-a.example"));
        QCOMPARE(shown("review." + inFile + ".account"), QStringLiteral("account-a"));
        QCOMPARE(shown("review." + inFile + ".file"), QStringLiteral("a.html"));
        QCOMPARE(shown("review." + added + ".server"), QStringLiteral("host-b.example"));
        QCOMPARE(shown("review." + added + ".account"), QStringLiteral("アカウント名"));
    }

    // The first start's example review and one that reviews= adds start
    // alike, as one made in the window does.
    void everyNewReviewStartsAlike_data()
    {
        QTest::addColumn<QString>("review");
        QTest::addColumn<QStringList>("before"); // written into a fresh file
        QTest::newRow("the first start's review, read") << "メインレビュー" << QStringList{};
        QTest::newRow("the first start's review, kept")
            << "メインレビュー" << QStringList{"check=on"};
        QTest::newRow("added by reviews=")
            << "gamma" << QStringList{"reviews=メインレビュー,gamma"};
    }

    void everyNewReviewStartsAlike()
    {
        QFETCH(QString, review);
        QFETCH(QStringList, before);
        QFile::remove(settingsFile());
        if (!before.isEmpty())
            QCOMPARE(SettingsEditor().set(before), QStringList());
        QCOMPARE(shown("review." + review + ".data-connection"), QStringLiteral("auto"));
        QCOMPARE(shown("review." + review + ".transfer-mode"), QStringLiteral("binary"));
    }

    void passwordIsStoredProtectedAndShownMasked()
    {
        QCOMPARE(SettingsEditor().setPassword("alpha", "pa ss=word"), QString());
        const QString storedPassword = stored("Service/alpha/Remote/editPassword|Text");
        QVERIFY(PasswordProtector::isProtected(storedPassword));
        QVERIFY(!settingsBytes().contains("pa ss=word"));
        QCOMPARE(PasswordProtector().reveal(storedPassword), QString("pa ss=word"));
        QVERIFY(SettingsEditor().show().contains(
            "# review.alpha.password: ********（rivo --set-password alpha で設定します）"));
        QVERIFY(!SettingsEditor().show().join(u'\n').contains("pa ss=word"));
        QCOMPARE(QFileInfo(PasswordProtector::defaultKeyFilePath()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // A review that publishes by a DNS update keeps its key's secret where
    // the FTP password would be kept: protected, shown masked.
    void tsigSecretIsStoredProtectedAndShownMasked()
    {
        const QString secret = QStringLiteral("bm90IGEgcmVhbCBrZXkgYnV0IGJhc2U2NA==");
        QCOMPARE(SettingsEditor().set({"review.alpha.method=dns"}), QStringList());
        QVERIFY(SettingsEditor().setPassword("alpha", "not base64!").contains("base64"));
        QCOMPARE(SettingsEditor().setPassword("alpha", secret), QString());
        const QString kept = stored("Service/alpha/Name/editDnsSecret|Text");
        QVERIFY(PasswordProtector::isProtected(kept));
        QCOMPARE(PasswordProtector().reveal(kept), secret);
        QVERIFY(!settingsBytes().contains(secret.toLatin1()));
        const QStringList comments =
            SettingsEditor().show().filter(QStringLiteral("# review.alpha.dns-secret: "));
        QCOMPARE(comments.size(), 1);
        QVERIFY2(comments.first().startsWith("# review.alpha.dns-secret: " +
                                             SettingsEditor::PASSWORD_MASK),
                 qPrintable(comments.first()));
    }

    // A review that publishes through a dynamic DNS service keeps the
    // account's password protected too, and shows it masked.
    void servicePasswordIsStoredProtectedAndShownMasked()
    {
        QCOMPARE(SettingsEditor().set({"review.alpha.method=service"}), QStringList());
        QCOMPARE(SettingsEditor().setPassword("alpha", "pa ss=word"), QString());
        const QString kept = stored("Service/alpha/Name/editServicePassword|Text");
        QVERIFY(PasswordProtector::isProtected(kept));
        QCOMPARE(PasswordProtector().reveal(kept), QString("pa ss=word"));
        QCOMPARE(stored("Service/alpha/Remote/editPassword|Text"), QStringLiteral("<missing>"));
        QVERIFY(!settingsBytes().contains("pa ss=word"));
        const QStringList comments =
            SettingsEditor().show().filter(QStringLiteral("# review.alpha.service-password: "));
        QCOMPARE(comments.size(), 1);
        QVERIFY2(comments.first().startsWith("# review.alpha.service-password: " +
                                             SettingsEditor::PASSWORD_MASK),
                 qPrintable(comments.first()));
    }

    // Host names pasted with spaces after the commas and a line break at the
    // end are stored as the list the service is sent.
    void serviceHostsAreStoredAsTheServiceTakesThem()
    {
        QCOMPARE(
            SettingsEditor().set({"review.alpha.service-hosts= a.example.org , b.example.org,\n"}),
            QStringList());
        QCOMPARE(stored("Service/alpha/Name/editServiceHosts|Text"),
                 QStringLiteral("a.example.org,b.example.org"));
    }

    // A settings file that holds nothing shows its example review in the
    // program's language; whatever is written into it first keeps that review
    // as it was shown, so the file then reads the same in either language. A
    // file that holds anything reads what it lacks as the Japanese defaults.
    void examplesOfAFreshFile_data()
    {
        QTest::addColumn<UiLanguage>("language");
        QTest::addColumn<QByteArray>("handWritten"); // the file's contents before
        QTest::addColumn<QString>("write");          // set:…, password or certificate
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("server");

        const auto ja = UiLanguage::Japanese;
        const auto en = UiLanguage::English;
        const QString main = QStringLiteral("Main review");
        const QString jaMain = QStringLiteral("メインレビュー");
        const QString example = QStringLiteral("FTP server address");
        const QString jaExample = QStringLiteral("FTPサーバーのアドレス");
        QTest::newRow("Japanese, read only") << ja << QByteArray() << "" << jaMain << jaExample;
        QTest::newRow("English, read only") << en << QByteArray() << "" << main << example;
        QTest::newRow("Japanese, a program-wide value")
            << ja << QByteArray() << "set:check=on" << jaMain << jaExample;
        QTest::newRow("English, a program-wide value")
            << en << QByteArray() << "set:check=on" << main << example;
        QTest::newRow("English, a value of the example review")
            << en << QByteArray() << "set:review.Main review.account=taro" << main << example;
        QTest::newRow("English, the example review's server")
            << en << QByteArray() << "set:review.Main review.server=ftp.example.org" << main
            << "ftp.example.org";
        QTest::newRow("English, another review list") << en << QByteArray() << "set:reviews=web"
                                                      << "web" << example;
        QTest::newRow("English, a password") << en << QByteArray() << "password" << main << example;
        QTest::newRow("English, a trusted certificate")
            << en << QByteArray() << "certificate" << main << example;
        QTest::newRow("English, a hand-written file without the review")
            << en << QByteArray("[Misc]\ncboxRAS%7CChecked=1\n") << "" << jaMain << jaExample;
        QTest::newRow("English, a file of comments only")
            << en << QByteArray("; nothing yet\n") << "set:check=on" << jaMain << jaExample;
    }

    void examplesOfAFreshFile()
    {
        QFETCH(UiLanguage, language);
        QFETCH(QByteArray, handWritten);
        QFETCH(QString, write);
        QFETCH(QString, review);
        QFETCH(QString, server);

        QFile::remove(settingsFile());
        if (!handWritten.isEmpty()) {
            QFile file(settingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(handWritten);
        }
        UiTranslations translations;
        QVERIFY(translations.install(language));
        if (write.startsWith(u"set:"))
            QCOMPARE(SettingsEditor().set({write.mid(4)}), QStringList());
        else if (write == u"password")
            QCOMPARE(SettingsEditor().setPassword(review, "pw"), QString());
        else if (write == u"certificate")
            ReviewSettings::keepTrustedCertificate(review, "AB:12");
        const QString prefix = QStringLiteral("review.") + review + u'.';

        QCOMPARE(shown("reviews"), review);
        QCOMPARE(shown(prefix + "server"), server);
        // The example review's pages speak the language of its example texts.
        QCOMPARE(shown(prefix + "page-language"),
                 language == UiLanguage::English && handWritten.isEmpty() ? "en" : "ja");
        if (write.isEmpty()) {
            // Reading alone writes nothing.
            QCOMPARE(settingsBytes(), handWritten);
            return;
        }
        // The comments, the password's among them, speak the reader's language.
        const auto values = [] {
            QStringList lines = SettingsEditor().show();
            lines.removeIf([](const QString& line) { return line.startsWith(u'#'); });
            return lines;
        };
        const QStringList written = values();
        QVERIFY(translations.install(language == UiLanguage::English ? UiLanguage::Japanese
                                                                     : UiLanguage::English));
        QCOMPARE(values(), written);
        if (language == UiLanguage::Japanese)
            QVERIFY(!settingsBytes().contains("editRemote"));
        if (review != u"Main review")
            QVERIFY(!settingsBytes().contains("Main review"));
    }

    void passwordRefusals_data()
    {
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("password");
        QTest::newRow("unknown review") << "delta"
                                        << "secret";
        QTest::newRow("empty") << "alpha"
                               << "";
        QTest::newRow("control character") << "alpha"
                                           << "sec\x7fret";
    }

    void passwordRefusals()
    {
        QFETCH(QString, review);
        QFETCH(QString, password);
        const QByteArray before = settingsBytes();
        QVERIFY(!SettingsEditor().setPassword(review, password).isEmpty());
        QCOMPARE(settingsBytes(), before);
    }
};

QTEST_GUILESS_MAIN(TestSettingsEditor)
#include "test_settingseditor.moc"
