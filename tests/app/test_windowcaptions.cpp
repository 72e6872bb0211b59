/*
 * Checks, on an X display of the test's own, that window captions reach the X server unchanged,
 * that Qt's built-in texts come out in Japanese, and that the main form and its three review
 * dialogs ask the window manager for no minimise or maximise. main starts the X server before the
 * application object exists, because start() puts DISPLAY and QT_QPA_PLATFORM into the environment
 * that the toolkit reads when it connects. The test class is told only whether that start worked,
 * and the slots needing a window system skip when it did not. Window properties are read back by
 * running xprop on each window's id.
 */
#include "formchangereview.h"
#include "formdeletereview.h"
#include "formmain.h"
#include "formnewreview.h"
#include "programvalues.h"
#include "qtfilechooser.h"
#include "qtmessageboxes.h"
#include "rivoapplication.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// An X server of the test's own, so that the captions are read as the window
// system holds them: the toolkit may add to a caption on the way there.
class OwnXServer {
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        // Both tools are needed, so when either is missing nothing is started and the slots that
        // need them skip.
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            return false;
        // The start point spreads parallel test runs over displays 40 to 89. For example, pid 1234
        // gives 1234 % 50 = 34 and so display 74. A socket file already present means another
        // server holds that display, so the loop moves on, giving up at 139.
        for (int display = 40 + getpid() % 50; display < 140; ++display) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
                continue;
            // Each attempt gets a fresh process, because a failed attempt has already been stopped
            // and reset at the end of the loop.
            m_process = std::make_unique<QProcess>();
            m_process->start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"),
                                    QStringLiteral("tcp"), QStringLiteral("-screen"),
                                    QStringLiteral("0"), QStringLiteral("640x480x24")});
            // A program that cannot be launched would fail the same way on every display, so this
            // returns at once instead of trying the next one.
            if (!m_process->waitForStarted())
                return false;
            const auto ready = [&] {
                return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display));
            };
            // waitForFinished(50) serves as a 50 ms pause that ends early if Xvfb exits. At most
            // 100 rounds means about five seconds before the display is given up.
            for (int i = 0; i < 100 && !ready() && m_process->state() == QProcess::Running; ++i)
                m_process->waitForFinished(50);
            // Both conditions are needed: the socket alone could belong to a server that won the
            // display while this Xvfb exited.
            if (ready() && m_process->state() == QProcess::Running) {
                qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
                qputenv("QT_QPA_PLATFORM", "xcb");
                return true;
            }
            stop();
        }
        return false;
    }

    void stop()
    {
        if (!m_process)
            return;
        // The server gets up to five seconds to quit on SIGTERM before it is killed, so a hung
        // Xvfb cannot stall the end of the run.
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process.reset();
    }

    // In main the server is declared before the application, so it is destroyed after it and the
    // display outlives every window.
    ~OwnXServer() { stop(); }

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace

// What the window system is told about the program's windows: the settings
// window "設定 - RIVO", the message boxes "RIVO" and the review dialogs carry
// their captions exactly as given, and none of the four windows offers a
// minimise or maximise button.
class TestWindowCaptions : public QObject {
    Q_OBJECT

public:
    explicit TestWindowCaptions(bool haveXServer) : m_haveXServer(haveXServer) {}

private slots:
    void captionIsTheWindowsOwn_data()
    {
        QTest::addColumn<QString>("caption");

        QTest::newRow("settings window") << QStringLiteral("設定 - RIVO");
        QTest::newRow("message box") << QStringLiteral("RIVO");
        QTest::newRow("new review") << QStringLiteral("新規レビュー作成");
        QTest::newRow("rename review") << QStringLiteral("レビュー名変更");
        QTest::newRow("delete review") << QStringLiteral("レビューの消去");
    }

    void captionIsTheWindowsOwn()
    {
        if (!m_haveXServer)
            QSKIP("needs Xvfb and xprop (Debian packages xvfb and x11-utils)");
        QFETCH(QString, caption);

        // A plain dialog with each caption checks the path from setWindowTitle to the X property,
        // whatever form would carry that caption.
        QDialog window;
        window.setWindowTitle(caption);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QProcess xprop;
        // Outside a UTF-8 locale xprop prints the caption's non-ASCII bytes as
        // octal escapes, and a fresh machine may have no locale set at all.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides any LANG or LC_* setting the environment already has.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        xprop.setProcessEnvironment(environment);
        // With -notype xprop leaves the type name out, so the first row prints _NET_WM_NAME = "設定
        // - RIVO" and trimmed() only removes the trailing newline.
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()),
                     QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
        QVERIFY(xprop.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed(),
                 QStringLiteral("_NET_WM_NAME = \"%1\"").arg(caption));
    }

    // Qt's own texts, the standard buttons and the file dialog among them,
    // are Japanese like the program's.
    void qtTextsAreJapanese()
    {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        // Only a difference from the English source is required, so any translation of this file
        // dialog text passes.
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != u"Look in:");
    }

    void noMinimiseOrMaximise()
    {
        if (!m_haveXServer)
            QSKIP("needs Xvfb and xprop (Debian packages xvfb and x11-utils)");
        ProgramValues values;
        QtMessageBoxes boxes;
        QtFileChooser files;
        FormMain settings(values, boxes, files);
        // The form's own review dialogs are checked, not new ones, so the flags set on those very
        // objects are what reach the window manager.
        const QList<QWidget*> windows{&settings, settings.formNewReview(),
                                      settings.formChangeReview(), settings.formDeleteReview()};
        for (QWidget* window : windows) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // _MOTIF_WM_HINTS: flags, functions, decorations, ...; with no
            // functions flag the window manager offers every function.
            const QStringList hints =
                xprop(window, "_MOTIF_WM_HINTS").section(u'=', 1).split(u',', Qt::SkipEmptyParts);
            // Fewer than three fields, such as from empty xprop output, fail here with the
            // window's object name instead of indexing past the list.
            QVERIFY2(hints.size() >= 3, qPrintable(window->objectName()));
            const uint flags = hints[0].trimmed().toUInt(nullptr, 0);
            const uint functions = hints[1].trimmed().toUInt(nullptr, 0);
            const uint decorations = hints[2].trimmed().toUInt(nullptr, 0);
            // These bit values are the ones the Motif window manager hints define for the flags,
            // function and decoration fields.
            const uint functionsFlag = 1, decorationsFlag = 2;
            const uint minimiseFunction = 8, maximiseFunction = 16;
            const uint minimiseButton = 32, maximiseButton = 64;
            QVERIFY2((flags & functionsFlag) &&
                         !(functions & (minimiseFunction | maximiseFunction)),
                     qPrintable(window->objectName()));
            QVERIFY2((flags & decorationsFlag) &&
                         !(decorations & (minimiseButton | maximiseButton)),
                     qPrintable(window->objectName()));
            // Hiding each window before the next is shown keeps only one of them mapped at a time.
            window->hide();
        }
    }

private:
    // The result of waitForFinished is not checked. On a timeout whatever output arrived is
    // returned, possibly empty, and the size check in noMinimiseOrMaximise catches that.
    static QString xprop(QWidget* window, const char* property)
    {
        QProcess process;
        process.start(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(window->winId()),
                       QStringLiteral("-notype"), QString::fromLatin1(property)});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    bool m_haveXServer;
};

// The order matters: the server must set the environment before RivoApplication connects to a
// display, and the outcome is handed to the test so that X-dependent slots can skip.
int main(int argc, char** argv)
{
    OwnXServer server;
    const bool haveXServer = server.start();
    RivoApplication app(argc, argv);
    TestWindowCaptions test(haveXServer);
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowcaptions.moc"
