// One send of a page to 64 reviews on one local FTP server, against 64
// active-mode uploads of the same page by curl to the same server. Prints the
// median time of each over several runs and their ratio (ours / curl's).
//
//     bench_upload [runs]

#include "dialupaddresssource.h"
#include "ftpserverprocess.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "recordingseams.h"
#include "transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int REVIEWS = REVIEW_SLOTS;
const QString ACCOUNT = QStringLiteral("rivo");
const QString PASSWORD = QStringLiteral("bench-pw");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The idle icon is the last thing a send shows: the moment it has ended.
class EndOfSend : public RecordingTray {
public:
    using RecordingTray::RecordingTray;
    QEventLoop loop;
    void UpdateTrayIcon(int operation, const QString& tip, bool active) override
    {
        RecordingTray::UpdateTrayIcon(operation, tip, active);
        if (!active)
            loop.quit();
    }
};

struct Send {
    QStringList log;
    ProgramValues values;
    FakeLiveSettings settings;
    FakeClock clock;
    RecordingSendControls controls{log};
    EndOfSend tray{log};
    RecordingMessageBoxes boxes{log};
    FakeDialUp dialUp{log};
    DialUpAddressSource addressSource{dialUp};
    PageBuilder pageBuilder;
    Transfer transfer{values, settings, controls, tray, boxes, addressSource, pageBuilder};

    Send(const QString& transferFile, const QString& server)
        : pageBuilder(values, settings, clock, transferFile)
    {
        values.currentIp = values.shownIp = QStringLiteral("10.1.2.3");
        for (int i = 0; i < REVIEWS; ++i) {
            settings.names << QStringLiteral("レビュー%1").arg(i);
            ServerReview& r = values.reviewTable[i];
            r = ServerReview::defaults();
            r.editRemote = server;
            r.editAccount = ACCOUNT;
            r.editPassword = PASSWORD;
            r.editDirectory = QStringLiteral("www");
            r.editFile = QStringLiteral("rivo%1.html").arg(i);
        }
    }

    // Milliseconds for the whole send, or a negative number when it failed.
    double run()
    {
        log.clear();
        QElapsedTimer clock;
        clock.start();
        values.transferIndex = 0;
        QTimer::singleShot(0, &transfer, [this] { transfer.StartTransfer(0); });
        tray.loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        return log.last().contains(QStringLiteral("転送しました")) ? ms : -1;
    }
};

// Milliseconds for 64 curl uploads, one after the other, or a negative number
// when one failed.
double runCurl(const QString& page, quint16 port)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < REVIEWS; ++i) {
        const QString url = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/www/curl%4.html")
                                .arg(ACCOUNT, PASSWORD)
                                .arg(port)
                                .arg(i);
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-T"), page,
                    QStringLiteral("--ftp-port"), QStringLiteral("127.0.0.1"), url});
        if (!curl.waitForFinished(30000) || curl.exitStatus() != QProcess::NormalExit ||
            curl.exitCode() != 0) {
            std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
            return -1;
        }
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("ftp/www"));
    FtpServerProcess server;
    if (!server.start({.accounts = {{ACCOUNT, PASSWORD, dir.filePath(QStringLiteral("ftp"))}}})) {
        std::fprintf(stderr, "FTP server: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    Send send(dir.filePath(QStringLiteral("RIVO_TRANSFER.html")), server.hostField());
    const QString curlPage = dir.filePath(QStringLiteral("curl.html"));
    PageBuilder(send.values, send.settings, send.clock, curlPage)
        .BuildPage(send.values.currentIp, 0);

    std::vector<double> ours, curls;
    for (int i = 0; i < runs; ++i) {
        const double a = send.run();
        const double b = runCurl(curlPage, server.port());
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        for (int r = 0; r < REVIEWS; ++r) {
            const QString stored = dir.filePath(QStringLiteral("ftp/www/rivo%1.html").arg(r));
            if (QFileInfo(stored).size() == 0) {
                std::fprintf(stderr, "run %d: %s not stored\n", i + 1, qPrintable(stored));
                return 1;
            }
            QFile::remove(stored);
        }
        ours.push_back(a);
        curls.push_back(b);
        std::printf("run %d: send %.1f ms, curl %.1f ms\n", i + 1, a, b);
    }
    const double m = median(ours), c = median(curls);
    std::printf("%d reviews, %d runs: send median %.1f ms, curl median %.1f ms, ratio %.3f\n",
                REVIEWS, runs, m, c, m / c);
    return 0;
}
