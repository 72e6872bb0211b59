/*
 * Runs the built rivo through bash with RIVO_LANG set, as a user would in a shell, and checks its
 * exit code, standard output and standard error. init deletes the settings file before each row,
 * so every case starts without one. The tests compare the file's bytes before and after a refused
 * --set, feed --show-settings output back to --set, and ask a running --headless copy for --status
 * over its socket.
 */
#include "settingsstore.h"
#include "singleinstanceguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The commands of the copy without a display as a user gives them in a
// shell: the real rivo, its output read as the shell shows it.
class TestHeadlessCommands : public QObject {
    Q_OBJECT

private:
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Copies the whole environment of the test and overrides only RIVO_LANG, so the child inherits
    // everything else.
    static QProcessEnvironment environment(const QString& language)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RIVO_LANG"), language);
        return environment;
    }

    // Runs `script` in bash with $RIVO naming the program.
    static Result shell(const QString& script, const QString& language = QStringLiteral("ja"))
    {
        QProcess process;
        QProcessEnvironment env = environment(language);
        // Scripts refer to the program as "$RIVO", which names the executable path compiled into
        // the test.
        env.insert(QStringLiteral("RIVO"), QStringLiteral(RIVO_EXECUTABLE));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
        // A command that runs longer than 20 s is killed, and whatever it printed up to then is
        // still returned.
        if (!process.waitForFinished(20000))
            process.kill();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A missing file reads as an empty array, so comparing before and after also covers a file
    // that never existed.
    static QByteArray settingsBytes()
    {
        QFile file(SettingsStore().fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The socket file sits in the folder of the single-instance lock file, and its appearance
    // shows that the headless copy is ready to answer.
    static QString socketFile()
    {
        return QFileInfo(SingleInstanceGuard::defaultLockFilePath())
            .dir()
            .filePath(QStringLiteral("RIVO.socket"));
    }

private slots:
    void init() { QFile::remove(SettingsStore().fileName()); }

    void setRefusesBytesThatAreNotUtf8_data()
    {
        // printf turns each \xNN escape into a raw byte, so the argument reaches rivo as bytes
        // that are not valid UTF-8.
        QTest::addColumn<QString>("assignment"); // as printf writes it
        QTest::addColumn<QString>("key");
        QTest::newRow("name in Shift_JIS") << "name=\\x8e\\x52\\x93\\x63"
                                           << "name";
        QTest::newRow("server name in Latin-1") << "review.main.server-name=caf\\xe9"
                                                << "review.main.server-name";
        QTest::newRow("description in EUC-JP") << "review.main.description=\\xa4\\xa2\\xa4\\xa4"
                                               << "review.main.description";
    }

    // Pasted from a terminal in another encoding: refused, naming the key,
    // and nothing written.
    void setRefusesBytesThatAreNotUtf8()
    {
        QFETCH(QString, assignment);
        QFETCH(QString, key);
        // Makes sure a settings file exists, so the snapshot below is of real contents.
        QCOMPARE(shell("\"$RIVO\" --set reviews=main").exitCode, 0);
        const QByteArray before = settingsBytes();

        // The valid email= comes before the bad argument, so the settings bytes can only stay
        // equal if the whole command is refused, not just the bad key.
        const Result result =
            shell(QStringLiteral("\"$RIVO\" --set email=a@example.org \"$(printf '%1')\"")
                      .arg(assignment));
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith(QStringLiteral("RIVO: %1: ").arg(key)),
                 qPrintable(result.err));
        // The error must not show the bad bytes as U+FFFD replacement characters.
        QVERIFY(!result.err.contains(QChar::ReplacementCharacter));
        QCOMPARE(settingsBytes(), before);
    }

    void printedSettingsFedBack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("setUp");
        QTest::newRow("a fresh file, in English") << "en" << QString();
        // The single quotes pass start-text's \n to rivo as a backslash and an n, and the password
        // comes on standard input to --set-password.
        QTest::newRow("a filled-in review with a password")
            << "ja"
            << "\"$RIVO\" --set name='Taro Yamada' check=on schedule=on hang-up=on reviews=main "
               "review.main.server=ftp.example.org review.main.account=taro "
               "'review.main.start-text=one\\ntwo' && printf 'pw\\n' | \"$RIVO\" "
               "--set-password main";
    }

    // Copying the settings to a new machine: what --show-settings printed,
    // line by line, given back to --set.
    void printedSettingsFedBack()
    {
        QFETCH(QString, language);
        QFETCH(QString, setUp);
        if (!setUp.isEmpty())
            QCOMPARE(shell(setUp, language).exitCode, 0);
        const Result printed = shell("\"$RIVO\" --show-settings", language);
        QCOMPARE(printed.exitCode, 0);

        // The settings are removed so that the replay builds them from the printed lines alone.
        QFile::remove(SettingsStore().fileName());
        QTemporaryDir dir;
        QFile saved(dir.filePath("settings.txt"));
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(printed.out.toUtf8());
        saved.close();
        // mapfile -t puts each printed line into one array element without its newline, so every
        // line becomes one argument of a single --set.
        const Result replayed = shell("mapfile -t lines < '" + saved.fileName() +
                                          "' && \"$RIVO\" --set \"${lines[@]}\"",
                                      language);
        QVERIFY2(replayed.exitCode == 0, qPrintable(replayed.err));
        // A password printed as ******** cannot be set by --set, so after the replay there is none
        // and its line reads none (or ありません in Japanese). Every other line must come back
        // unchanged.
        QCOMPARE(
            shell("\"$RIVO\" --show-settings", language).out,
            QString(printed.out).replace("********", language == u"en" ? "none" : "ありません"));
    }

    void statusInTheAskersLanguage_data()
    {
        QTest::addColumn<QString>("copyLanguage");
        QTest::addColumn<QString>("askerLanguage");
        QTest::addColumn<QStringList>("expectedStarts");
        // The last line is the example review of a fresh file, named in the
        // language of the copy that made it.
        const QStringList japanese{
            "RIVO: ヘッドレス（pid ", "アドレス: ",
            "取得元: ダイヤルアップ", "変化の検出: すぐに通知（最後の変化 なし）",
            "転送: 待機中",           "次の確認: 定期確認はオフです",
            "次の再送: なし",         "レビュー「"};
        const QStringList english{
            "RIVO: headless (pid ", "Address: ",
            "Source: dial-up",      "Changes: reported at once (last change none)",
            "Sending: waiting",     "Next check: regular check is off",
            "Next retry: none",     "Review \""};
        // Each row expects the status in the asker's RIVO_LANG, whatever the language of the
        // running copy.
        QTest::newRow("Japanese copy, English shell") << "ja"
                                                      << "en" << english;
        QTest::newRow("English copy, Japanese shell") << "en"
                                                      << "ja" << japanese;
        QTest::newRow("English copy, English shell") << "en"
                                                     << "en" << english;
    }

    void statusInTheAskersLanguage()
    {
        QFETCH(QString, copyLanguage);
        QFETCH(QString, askerLanguage);
        QFETCH(QStringList, expectedStarts);
        QProcess copy;
        copy.setProcessEnvironment(environment(copyLanguage));
        // The copy's standard error goes to the test's own, so messages from a failed start are
        // visible.
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(QStringLiteral(RIVO_EXECUTABLE), {QStringLiteral("--headless")});
        QVERIFY(copy.waitForStarted());
        // Waits up to 10 s for the socket before asking, so --status does not run ahead of the
        // copy.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()), 10000);

        const Result status = shell("\"$RIVO\" --status", askerLanguage);
        copy.terminate();
        QVERIFY(copy.waitForFinished(10000));
        QCOMPARE(status.exitCode, 0);
        // Lines are compared only by their start because the pid, the address and the review name
        // change from run to run. SkipEmptyParts drops the final empty line, so the counts match.
        const QStringList lines = status.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), expectedStarts.size());
        for (qsizetype i = 0; i < expectedStarts.size(); ++i)
            QVERIFY2(lines[i].startsWith(expectedStarts[i]), qPrintable(lines[i]));
    }
};

QTEST_GUILESS_MAIN(TestHeadlessCommands)
#include "test_headlesscommands.moc"
