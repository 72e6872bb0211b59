#include "commandline.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<MessageKind>)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(::requestedMessage(arguments), expected);
    }

    // The first argument is the one the user typed first, whatever options of
    // the toolkit stand among the arguments.
    void firstArgumentAsGiven_data()
    {
        QTest::addColumn<QByteArrayList>("argv");
        QTest::addColumn<std::optional<MessageKind>>("expected");

        const auto start = std::optional<MessageKind>(MessageKind::StartMessage);
        const auto end = std::optional<MessageKind>(MessageKind::EndMessage);
        const auto none = std::optional<MessageKind>();

        QTest::newRow("program name only") << QByteArrayList{"rivo"} << none;
        QTest::newRow("switch") << QByteArrayList{"rivo", "/et"} << end;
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

        std::vector<const char*> pointers;
        for (const QByteArray& argument : argv)
            pointers.push_back(argument.constData());
        const QStringList arguments = commandLineArguments(int(pointers.size()), pointers.data());

        QCOMPARE(arguments.size(), argv.size() - 1);
        QCOMPARE(::requestedMessage(arguments), expected);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
