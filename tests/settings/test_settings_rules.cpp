/*
 * Data-driven Qt test of withCrLfBreaks. Each row pairs an input text with the text expected once
 * every line break in it reads CR LF. The test slot fetches both columns of a row and compares the
 * function's result with the expected text.
 */
#include "settingsrules.h"

#include <QTest>

class SettingsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void memoBreaks_data();
    void memoBreaks();
};

void SettingsRulesTest::memoBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withCrLf");

    QTest::newRow("none") << "one line"
                          << "one line";
    QTest::newRow("CR LF stays") << "a\r\nb"
                                 << "a\r\nb";
    QTest::newRow("lone LF") << "a\nb"
                             << "a\r\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\r\nb";
    // A CR followed by CR LF counts as a break of its own, so the expected text holds two CR LF
    // pairs.
    QTest::newRow("CR before CR LF") << "a\r\r\nb"
                                     << "a\r\n\r\nb";
    // LF then CR are read as two separate breaks, never as one reversed pair.
    QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                         << "a\r\n\r\nb";
    QTest::newRow("break at the end") << "a\n"
                                      << "a\r\n";
    QTest::newRow("empty lines") << "\n\n"
                                 << "\r\n\r\n";
    QTest::newRow("empty") << ""
                           << "";
}

void SettingsRulesTest::memoBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, withCrLf);
    QCOMPARE(withCrLfBreaks(text), withCrLf);
}

QTEST_MAIN(SettingsRulesTest)
#include "test_settings_rules.moc"
