/*
 * Tests three argument readers through QTest data rows. requestedMessage reads only the first
 * argument as a start or end switch. startRequest sorts the whole list into a mode and names the
 * first argument it refuses. commandLineArguments builds the list from a raw argv. The last test
 * checks that the list it builds still gives requestedMessage the argument the user typed first.
 */
#include "commandline.h"

#include <QTest>

// These declarations let QTest columns and QFETCH hold std::optional<MessageKind> and the Mode
// enum, which the metatype system does not know by default.
Q_DECLARE_METATYPE(std::optional<MessageKind>)
Q_DECLARE_METATYPE(StartRequest::Mode)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the switch grammar: the full word or its two-letter form, a leading slash,
    // ASCII letters matched in any case, and the whole argument matched rather than a prefix. A
    // non-switch in first place hides any switch after it.
    void requestedMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<MessageKind>>("expected");

        const auto start = std::optional<MessageKind>(MessageKind::StartMessage);
        const auto end = std::optional<MessageKind>(MessageKind::EndMessage);
        const auto none = std::optional<MessageKind>();

        QTest::newRow("no argument") << QStringList{} << none;
        QTest::newRow("/starttext") << QStringList{"/starttext"} << start;
        QTest::newRow("/st") << QStringList{"/st"} << start;
        QTest::newRow("/endtext") << QStringList{"/endtext"} << end;
        QTest::newRow("/et") << QStringList{"/et"} << end;
        QTest::newRow("capitals /ST") << QStringList{"/ST"} << start;
        QTest::newRow("mixed /St") << QStringList{"/St"} << start;
        QTest::newRow("capitals /STARTTEXT") << QStringList{"/STARTTEXT"} << start;
        QTest::newRow("mixed /Et") << QStringList{"/Et"} << end;
        QTest::newRow("dash instead of slash") << QStringList{"-st"} << none;
        QTest::newRow("shortened word") << QStringList{"/start"} << none;
        // A trailing colon makes the argument too long, so it does not match "/st".
        QTest::newRow("lengthened word") << QStringList{"/st:"} << none;
        QTest::newRow("no slash") << QStringList{"st"} << none;
        QTest::newRow("empty argument") << QStringList{""} << none;
        QTest::newRow("only the first counts") << QStringList{"/et", "/st"} << end;
        QTest::newRow("non-switch first") << QStringList{"file", "/st"} << none;
        // Only A to Z are folded: full-width capitals stay as they are.
        QTest::newRow("full-width letters") << QStringList{QStringLiteral("/ＳＴ")} << none;
    }

    void requestedMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<MessageKind>, expected);
        // The global-scope qualifier calls the free function and not this slot, which has the same
        // name.
        QCOMPARE(::requestedMessage(arguments), expected);
    }

    // Toolkit options leave the mode at Tray: single-dash flags, options followed by their values,
    // the "=" form and two-dash forms. --help wins over --version and over an unknown or headless
    // option before it. A headless option must come first. Any other leftover is refused and
    // reported exactly as given.
    void startRequest_data()
    {
        using Mode = StartRequest::Mode;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("refused");

        QTest::newRow("no argument") << QStringList{} << Mode::Tray << QString();
        QTest::newRow("/st") << QStringList{"/st"} << Mode::Tray << QString();
        QTest::newRow("/ENDTEXT") << QStringList{"/ENDTEXT"} << Mode::Tray << QString();
        QTest::newRow("toolkit flag") << QStringList{"-reverse"} << Mode::Tray << QString();
        QTest::newRow("toolkit option and value")
            << QStringList{"-style", "fusion"} << Mode::Tray << QString();
        QTest::newRow("toolkit option with =")
            << QStringList{"/et", "-style=fusion"} << Mode::Tray << QString();
        QTest::newRow("toolkit option with two dashes")
            << QStringList{"--platform", "offscreen", "-widgetcount"} << Mode::Tray << QString();
        // -qwindowtitle takes a value, so it takes the following "/st" as that value and the
        // argument is never read as a switch.
        QTest::newRow("toolkit option's value looks like a switch")
            << QStringList{"-qwindowtitle", "/st"} << Mode::Tray << QString();
        QTest::newRow("--help") << QStringList{"--help"} << Mode::Help << QString();
        QTest::newRow("-h") << QStringList{"-h"} << Mode::Help << QString();
        QTest::newRow("--help after an unknown one")
            << QStringList{"--bogus", "--help"} << Mode::Help << QString();
        QTest::newRow("--help after a headless option")
            << QStringList{"--headless", "--help"} << Mode::Help << QString();
        QTest::newRow("--version") << QStringList{"--version"} << Mode::Version << QString();
        QTest::newRow("--help before --version")
            << QStringList{"--version", "--help"} << Mode::Help << QString();
        // Each of these options gives Headless mode only in first place; the "x" after it shows
        // that the arguments following it are not checked here.
        for (const char* option :
             {"--headless", "--status", "--set", "--set-password", "--show-settings"})
            QTest::newRow(option) << QStringList{option, "x"} << Mode::Headless << QString();
        QTest::newRow("headless option not first")
            << QStringList{"-reverse", "--status"} << Mode::Refused << "--status";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << Mode::Refused << "--bogus";
        QTest::newRow("unknown single-dash option")
            << QStringList{"-bogus"} << Mode::Refused << "-bogus";
        QTest::newRow("toolkit option with = it does not take")
            << QStringList{"-reverse=1"} << Mode::Refused << "-reverse=1";
        QTest::newRow("word") << QStringList{"file"} << Mode::Refused << "file";
        QTest::newRow("empty argument") << QStringList{""} << Mode::Refused << "";
        QTest::newRow("shortened switch") << QStringList{"/start"} << Mode::Refused << "/start";
        // Only one switch is allowed, and the report names the second one, not the first.
        QTest::newRow("second switch") << QStringList{"/st", "/et"} << Mode::Refused << "/et";
        // -reverse takes no value, so the "/st" after it is a switch out of first place and is
        // refused.
        QTest::newRow("switch after a toolkit option")
            << QStringList{"-reverse", "/st"} << Mode::Refused << "/st";
        // A value-taking option at the end with nothing left to take is still accepted.
        QTest::newRow("toolkit option without its value at the end")
            << QStringList{"/st", "-style"} << Mode::Tray << QString();
    }

    void startRequest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(StartRequest::Mode, mode);
        QFETCH(QString, refused);
        // Both fields are compared, so modes that refuse nothing must also leave refusedArgument
        // empty.
        const StartRequest request = ::startRequest(arguments);
        QCOMPARE(request.mode, mode);
        QCOMPARE(request.refusedArgument, refused);
    }

    // The first argument is the one the user typed first, whatever options of
    // the toolkit stand among the arguments.
    void firstArgumentAsGiven_data()
    {
        // Each row starts with the program name, as a real argv does.
        QTest::addColumn<QByteArrayList>("argv");
        QTest::addColumn<std::optional<MessageKind>>("expected");

        const auto start = std::optional<MessageKind>(MessageKind::StartMessage);
        const auto end = std::optional<MessageKind>(MessageKind::EndMessage);
        const auto none = std::optional<MessageKind>();

        QTest::newRow("program name only") << QByteArrayList{"rivo"} << none;
        QTest::newRow("switch") << QByteArrayList{"rivo", "/et"} << end;
        // "-reverse" sits in argv[1], so "/st" is not the first argument and no message is
        // requested.
        QTest::newRow("toolkit option first") << QByteArrayList{"rivo", "-reverse", "/st"} << none;
        QTest::newRow("toolkit option with a value first")
            << QByteArrayList{"rivo", "-style", "fusion", "/et"} << none;
        QTest::newRow("toolkit option after the switch")
            << QByteArrayList{"rivo", "/ST", "-reverse"} << start;
    }

    void firstArgumentAsGiven()
    {
        QFETCH(QByteArrayList, argv);
        QFETCH(std::optional<MessageKind>, expected);

        // The pointers point into the QByteArrays of argv, which live until the end of this slot,
        // so they are valid for the call.
        std::vector<const char*> pointers;
        for (const QByteArray& argument : argv)
            pointers.push_back(argument.constData());
        const QStringList arguments = commandLineArguments(int(pointers.size()), pointers.data());

        // The result is exactly one element shorter: the program name is dropped and toolkit
        // options are kept, and the switch rows depend on that.
        QCOMPARE(arguments.size(), argv.size() - 1);
        QCOMPARE(::requestedMessage(arguments), expected);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
