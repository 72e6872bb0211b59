// A send of one page to 64 reviews on one local vsftpd, against curl making
// the same 64 uploads (one process and one session each) and lftp putting the
// same page 64 times in one session, all in the same run against the same
// server: in the clear with an active and a passive data connection, and
// over explicit TLS. The reviews share one session, as they do when they are
// alike; a second send, whose reviews alternate between two passwords (the
// anonymous account takes any), opens a session per review as curl does.
// Prints the median of each over the rounds and the ratios as a table.
//
//     bench_upload [rounds]
//
// vsftpd needs root; without it the benchmark says why and does nothing.

#include "dialupaddresssource.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "recordingseams.h"
#include "sendbench.h"
#include "transfer.h"
#include "vsftpdprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int REVIEWS = REVIEW_SLOTS;
const QString ACCOUNT = QStringLiteral("anonymous");

// How each program talks to the server in one row of the table.
struct Mode {
    const char* name;
    int dataConnection; // as the review stores it: 0 active, 1 passive
    bool tls;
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

    Send(const QString& transferFile, const QString& server, const QString& fingerprint)
        : pageBuilder(values, settings, clock, transferFile)
    {
        values.currentIp = values.shownIp = QStringLiteral("10.1.2.3");
        for (int i = 0; i < REVIEWS; ++i) {
            settings.names << QStringLiteral("レビュー%1").arg(i);
            ServerReview& r = values.reviewTable[i];
            r = ServerReview::examples();
            r.editRemote = server;
            r.editAccount = ACCOUNT;
            r.editDirectory = QStringLiteral("www");
            r.trustedCertificate = fingerprint;
        }
    }

    // Milliseconds for the whole send, or a negative number when it failed.
    double run(const Mode& mode, bool sessionPerReview)
    {
        for (int i = 0; i < REVIEWS; ++i) {
            ServerReview& r = values.reviewTable[i];
            r.dropDataConnection = mode.dataConnection;
            r.dropEncryption = mode.tls ? 1 : 0;
            r.editPassword =
                sessionPerReview && i % 2 ? QStringLiteral("other@") : QStringLiteral("bench@");
            r.editFile =
                (sessionPerReview ? QStringLiteral("apart%1.html") : QStringLiteral("rivo%1.html"))
                    .arg(i);
        }
        log.clear();
        QElapsedTimer clock;
        clock.start();
        values.transferIndex = 0;
        QTimer::singleShot(0, &transfer, [this] { transfer.StartTransfer(0); });
        tray.loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (log.last().contains(QStringLiteral("転送しました")))
            return ms;
        std::fprintf(stderr, "send failed:\n%s\n", qPrintable(log.join('\n').right(3000)));
        return -1;
    }
};

// Milliseconds a program takes, or a negative number when it fails.
double timed(const QString& program, const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// 64 curl uploads, one after the other.
double runCurl(const Mode& mode, const QString& page, quint16 port)
{
    double total = 0;
    for (int i = 0; i < REVIEWS; ++i) {
        QStringList arguments{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-T"),
                              page};
        if (mode.dataConnection == 0)
            arguments << QStringLiteral("--ftp-port") << QStringLiteral("127.0.0.1");
        else
            arguments << QStringLiteral("--ftp-pasv");
        if (mode.tls) // the self-made certificate: curl is told not to check it
            arguments << QStringLiteral("--ftp-ssl-reqd") << QStringLiteral("-k");
        arguments << QStringLiteral("ftp://127.0.0.1:%1/www/curl%2.html").arg(port).arg(i);
        const double ms = timed(QStringLiteral("curl"), arguments);
        if (ms < 0)
            return -1;
        total += ms;
    }
    return total;
}

// One lftp session putting the page 64 times.
double runLftp(const Mode& mode, const QString& page, quint16 port)
{
    QStringList script{
        QStringLiteral("set cmd:fail-exit yes"), QStringLiteral("set net:max-retries 1"),
        QStringLiteral("set net:timeout 20"),
        QStringLiteral("set ftp:passive-mode %1").arg(mode.dataConnection == 0 ? "off" : "on")};
    if (mode.tls) {
        script << QStringLiteral("set ftp:ssl-force yes")
               << QStringLiteral("set ftp:ssl-protect-data yes")
               << QStringLiteral("set ssl:verify-certificate no");
    } else {
        script << QStringLiteral("set ftp:ssl-allow no");
    }
    script << QStringLiteral("open -u anonymous,bench@ ftp://127.0.0.1:%1").arg(port)
           << QStringLiteral("cd www");
    for (int i = 0; i < REVIEWS; ++i)
        script << QStringLiteral("put %1 -o lftp%2.html").arg(page).arg(i);
    return timed(QStringLiteral("lftp"), {QStringLiteral("-c"), script.join(QLatin1String("; "))});
}

// Every page of the round is on the server; then it goes, for the next round.
bool checkAndClear(const QString& uploadDir)
{
    QDir dir(uploadDir);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    bool whole = files.size() == 4 * REVIEWS;
    for (const QString& file : files) {
        whole = whole && QFileInfo(dir.filePath(file)).size() > 0 && !file.startsWith('.');
        dir.remove(file);
    }
    if (!whole)
        std::fprintf(stderr, "the server holds %lld files, not %d whole pages\n",
                     static_cast<long long>(files.size()), 4 * REVIEWS);
    return whole;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    const QString unavailable = VsftpdProcess::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::printf("bench_upload: skipped: %s\n", qPrintable(unavailable));
        return 0;
    }
    for (const char* program : {"curl", "lftp"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            std::fprintf(stderr,
                         "bench_upload: %s is not installed "
                         "(scripts/install-deps --bench installs it)\n",
                         program);
            return 1;
        }
    }
    VsftpdProcess server;
    if (!server.start({.tls = true, .tlsRequired = false})) {
        std::fprintf(stderr, "vsftpd: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString fingerprint = server.certificateFingerprint();

    QTemporaryDir dir;
    Send send(dir.filePath(QStringLiteral("RIVO_TRANSFER.html")), server.hostField(), fingerprint);
    const QString page = dir.filePath(QStringLiteral("page.html"));
    PageBuilder(send.values, send.settings, send.clock, page).BuildPage(send.values.currentIp, 0);

    const Mode modes[] = {{"active", 0, false}, {"passive", 1, false}, {"FTPS, passive", 1, true}};
    struct Times {
        std::vector<double> rivo, rivoSessions, curl, lftp;
    };
    std::vector<Times> times(std::size(modes));
    for (int round = 1; round <= rounds; ++round) {
        for (size_t m = 0; m < std::size(modes); ++m) {
            const double a = send.run(modes[m], false);
            const double s = send.run(modes[m], true);
            const double b = runCurl(modes[m], page, server.port());
            const double c = runLftp(modes[m], page, server.port());
            if (a < 0 || s < 0 || b < 0 || c < 0 || !checkAndClear(server.uploadDir())) {
                std::fprintf(stderr, "round %d, %s: failed\n", round, modes[m].name);
                return 1;
            }
            times[m].rivo.push_back(a);
            times[m].rivoSessions.push_back(s);
            times[m].curl.push_back(b);
            times[m].lftp.push_back(c);
            std::fprintf(stderr,
                         "round %d, %s: RIVO %.1f ms (a session per review %.1f ms), "
                         "curl %.1f ms, lftp %.1f ms\n",
                         round, modes[m].name, a, s, b, c);
        }
    }

    std::printf("Send of a %lld-byte page to %d reviews on one vsftpd, median of %d rounds:\n\n",
                static_cast<long long>(QFileInfo(page).size()), REVIEWS, rounds);
    std::printf("| data connection | RIVO | lftp (1 session) | RIVO / lftp "
                "| RIVO, a session per review | curl (64 sessions) | RIVO per review / curl |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (size_t m = 0; m < std::size(modes); ++m) {
        const double a = median(times[m].rivo), s = median(times[m].rivoSessions),
                     b = median(times[m].curl), c = median(times[m].lftp);
        std::printf("| %s | %.0f ms | %.0f ms | %.2f | %.0f ms | %.0f ms | %.2f |\n", modes[m].name,
                    a, c, a / c, s, b, s / b);
    }
    return 0;
}
