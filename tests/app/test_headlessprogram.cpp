#include "clock.h"
#include "dialup.h"
#include "headlessprogram.h"
#include "settingseditor.h"
#include "settingsstore.h"
#include "tracewriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>

namespace {

// A dial-up link that is up with one address.
class LinkUp : public DialUp {
public:
    std::optional<QString> FindDialUpConnection() const override { return QStringLiteral("ppp0"); }
    QString GetDialUpAddress() const override { return QStringLiteral("192.0.2.7"); }
    bool HangUpAll(const std::function<void(const QString&)>&) override { return true; }
};

// A port of 127.0.0.1 where nothing listens: the connection is refused, a
// failure that a retry could mend.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// The copy without a display, run as a script runs it when the link comes
// up: settings filled in by --set, the trace read as the script reads it.
class TestHeadlessProgram : public QObject {
    Q_OBJECT

private slots:
    void init() { QFile::remove(SettingsStore().fileName()); }

    // With forward=on the copy sends once and ends; its result is the last
    // line of the trace, and it announces no retry that it will never make.
    void oneShotEndsWithItsResult()
    {
        const QString server = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        QCOMPARE(SettingsEditor().set({"forward=on", "check=on", "reviews=evil",
                                       "review.evil.server=" + server, "review.evil.account=a",
                                       "review.evil.file=index.html"}),
                 QStringList());
        QCOMPARE(SettingsEditor().setPassword("evil", "secret"), QString());

        std::FILE* stream = std::tmpfile();
        QVERIFY(stream != nullptr);
        SystemClock clock;
        LinkUp link;
        TraceWriter trace(stream);
        bool finished = false;
        {
            HeadlessProgram program(clock, link, trace);
            connect(&program, &HeadlessProgram::finished, this, [&] { finished = true; });
            program.start();
            QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
            QCOMPARE(program.exitCode(), 1);
            QTest::qWait(300); // whatever the event loop still held
        }

        std::rewind(stream);
        QFile file;
        QVERIFY(file.open(stream, QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        file.close();
        std::fclose(stream);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last(), QStringLiteral("転送できなかったレビューがあります。"
                                              "終了します（forward=on、終了コード 1）。"));
        QVERIFY2(lines.filter(QStringLiteral("再試行")).isEmpty(), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.contains(QStringLiteral("! 「evil」: FTPサーバーに接続できません。")),
                 qPrintable(lines.join(u'\n')));
        // How the send ended is said of the send, not of the last review.
        QVERIFY2(lines.contains(QStringLiteral("1 件のレビューを転送できませんでした。")),
                 qPrintable(lines.join(u'\n')));
    }

    // Ended (SIGTERM) while an SFTP server has taken the connection and says
    // nothing: the copy ends at once, not when the server's time is up.
    void endsAtOnceDuringStalledConnect()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this,
                [&] { held << silent.nextPendingConnection(); });
        const QString server = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        QCOMPARE(
            SettingsEditor().set({"forward=on", "check=on", "reviews=quiet",
                                  "review.quiet.encryption=sftp", "review.quiet.server=" + server,
                                  "review.quiet.account=a", "review.quiet.file=index.html"}),
            QStringList());

        std::FILE* stream = std::tmpfile();
        QVERIFY(stream != nullptr);
        SystemClock clock;
        LinkUp link;
        TraceWriter trace(stream);
        QElapsedTimer ending;
        {
            HeadlessProgram program(clock, link, trace);
            program.start();
            QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 20000);
            ending.start();
            program.terminate();
        }
        const qint64 took = ending.elapsed();
        std::fclose(stream);
        QVERIFY2(took < 5000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QTRY_VERIFY_WITH_TIMEOUT(held.first()->state() == QAbstractSocket::UnconnectedState, 5000);
    }
};

QTEST_GUILESS_MAIN(TestHeadlessProgram)
#include "test_headlessprogram.moc"
