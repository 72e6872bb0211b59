// A send of one page to 64 reviews on one local OpenSSH server by SFTP,
// against OpenSSH's own `sftp -b` putting the same page 64 times in one
// session, in the same run against the same server; then one review against
// one put. Both log in with the same ed25519 key and trust the same host
// key. Prints the median of each over the rounds and the ratios as a table.
//
//     bench_sftp [rounds]
//
// sshd with its chrooted account needs root; without it the benchmark says
// why and does nothing.

#include "dialupaddresssource.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "recordingseams.h"
#include "sendbench.h"
#include "sshdprocess.h"
#include "transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// The program's sending path around one Transfer, with recording and fake seams that write to one
// shared log. Members are built in declaration order, so the log, values, settings and fakes exist
// before the seams that take references to them.
struct Send {
    QStringList log;
    ProgramValues values;
    FakeLiveSettings settings;
    FakeClock clock;
    RecordingSendControls controls{log};
    // Its loop quits when the idle icon shows, which is what ends run.
    EndOfSend tray{log};
    RecordingMessageBoxes boxes{log};
    FakeDialUp dialUp{log};
    DialUpAddressSource addressSource{dialUp};
    PageBuilder pageBuilder;
    // Declared last because it takes references to every member above; moved higher, it would get
    // members not yet built.
    Transfer transfer{values, settings, controls, tray, boxes, addressSource, pageBuilder};

    Send(const QString& transferFile, const SshdProcess& server, const QString& key)
        : pageBuilder(values, settings, clock, transferFile)
    {
        values.currentIp = values.shownIp = QStringLiteral("10.1.2.3");
        for (int i = 0; i < REVIEW_SLOTS; ++i) {
            ServerReview& r = values.reviewTable[i];
            r = ServerReview::examples();
            r.editRemote = server.hostField();
            r.editAccount = QString::fromLatin1(SshdProcess::USER);
            r.editPassword.clear();
            r.editKeyFile = key;
            r.editDirectory = QStringLiteral("www");
            // Each slot writes its own file, rivo0.html, rivo1.html and so on, into www, which
            // checkAndClear counts.
            r.editFile = QStringLiteral("rivo%1.html").arg(i);
            r.dropEncryption = SFTP_ENCRYPTION;
            // The review trusts the same host key that the known_hosts file given to sftp holds.
            r.trustedHostKey = server.hostKeyFingerprint();
        }
    }

    // Milliseconds for the whole send, or a negative number when it failed.
    double run(int reviews)
    {
        // Only the list of names changes with `reviews`; checkAndClear then expects one RIVO file
        // for each name.
        settings.names.clear();
        for (int i = 0; i < reviews; ++i)
            settings.names << QStringLiteral("レビュー%1").arg(i);
        // Cleared so that log.last() below is this send's last line.
        log.clear();
        QElapsedTimer clock;
        clock.start();
        values.transferIndex = 0;
        // Queued by a zero timer so the send starts once tray.loop is running; a quit that came
        // before exec would be lost and the loop would wait for ever.
        QTimer::singleShot(0, &transfer, [this] { transfer.StartTransfer(0); });
        tray.loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        // A send counts as done only when the last log line contains "転送しました"; otherwise the last
        // 3000 characters of the log go to standard error.
        if (log.last().contains(QStringLiteral("転送しました")))
            return ms;
        std::fprintf(stderr, "send failed:\n%s\n", qPrintable(log.join('\n').right(3000)));
        return -1;
    }
};

// One `sftp -b` session putting the page `puts` times.
double runSftp(int puts, const QString& page, const QString& key, const QString& knownHosts,
               quint16 port, const QString& batchFile)
{
    QFile batch(batchFile);
    // Truncate drops the lines of an earlier, longer batch.
    if (!batch.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    for (int i = 0; i < puts; ++i)
        batch.write(QStringLiteral("put %1 www/sftp%2.html\n").arg(page).arg(i).toUtf8());
    batch.close();
    QElapsedTimer clock;
    // Started after the batch is written, so the time covers sftp's start, login and puts only.
    clock.start();
    QProcess sftp;
    // Host keys are checked strictly against the written known_hosts alone, and BatchMode keeps
    // sftp from asking anything.
    sftp.start(QStringLiteral("sftp"),
               {"-q", "-b", batchFile, "-i", key, "-P", QString::number(port), "-o",
                "UserKnownHostsFile=" + knownHosts, "-o", "StrictHostKeyChecking=yes", "-o",
                "BatchMode=yes", QStringLiteral("%1@127.0.0.1").arg(SshdProcess::USER)});
    // Two minutes at most; a crash or a nonzero status counts as failure.
    if (!sftp.waitForFinished(120000) || sftp.exitStatus() != QProcess::NormalExit ||
        sftp.exitCode() != 0) {
        std::fprintf(stderr, "sftp failed: %s\n", sftp.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// Every page of the round is on the server, whole; then it goes.
bool checkAndClear(int reviews, const QByteArray& page)
{
    QDir dir(SshdProcess::webDir());
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    // Both sides put `reviews` files, so 64 reviews should leave 128. Hidden files are listed too,
    // so leftover temporary files break the count.
    bool whole = files.size() == 2 * reviews;
    for (const QString& file : files) {
        QFile f(dir.filePath(file));
        // Once whole is false the remaining files are no longer read, yet every file is still
        // removed for the next round.
        whole = whole && f.open(QIODevice::ReadOnly) && f.readAll() == page;
        dir.remove(file);
    }
    if (!whole)
        std::fprintf(stderr, "the server holds %lld files, not %d whole pages\n",
                     static_cast<long long>(files.size()), 2 * reviews);
    return whole;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which max raises to 1 round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    // An empty reason means the server can run; otherwise the benchmark exits 0 after saying why.
    const QString unavailable = SshdProcess::prepareWorld();
    if (!unavailable.isEmpty()) {
        std::printf("bench_sftp: skipped: %s\n", qPrintable(unavailable));
        return 0;
    }
    SshdProcess server;
    if (!server.start({})) {
        std::fprintf(stderr, "sshd: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString key = server.clientKey(QStringLiteral("ed25519"));
    QTemporaryDir dir;
    const QString knownHosts = dir.filePath(QStringLiteral("known_hosts"));
    {
        QFile file(knownHosts);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(server.knownHostsLine().toLatin1() + '\n') < 0)
            return 1;
    }

    Send send(dir.filePath(QStringLiteral("RIVO_TRANSFER.html")), server, key);
    const QString page = dir.filePath(QStringLiteral("page.html"));
    // Built once with slot 0 and the current address; its bytes are what every uploaded file is
    // compared with.
    PageBuilder(send.values, send.settings, send.clock, page).BuildPage(send.values.currentIp, 0);
    QFile pageFile(page);
    pageFile.open(QIODevice::ReadOnly);
    const QByteArray pageBytes = pageFile.readAll();

    // Each round sends to all slots first, then to one review; times[c] follows counts[c].
    const int counts[] = {REVIEW_SLOTS, 1};
    struct Times {
        std::vector<double> rivo, sftp;
    };
    Times times[std::size(counts)];
    for (int round = 1; round <= rounds; ++round) {
        for (size_t c = 0; c < std::size(counts); ++c) {
            const double a = send.run(counts[c]);
            const double b = runSftp(counts[c], page, key, knownHosts, server.port(),
                                     dir.filePath(QStringLiteral("batch")));
            // Any failure ends the run with status 1; checkAndClear runs after both sides, so it
            // sees 2 × counts[c] files.
            if (a < 0 || b < 0 || !checkAndClear(counts[c], pageBytes)) {
                std::fprintf(stderr, "round %d, %d reviews: failed\n", round, counts[c]);
                return 1;
            }
            times[c].rivo.push_back(a);
            times[c].sftp.push_back(b);
            // Per-round times go to standard error, leaving standard output to the table.
            std::fprintf(stderr, "round %d, %d reviews: RIVO %.1f ms, sftp -b %.1f ms\n", round,
                         counts[c], a, b);
        }
    }

    std::printf("Send of a %lld-byte page by SFTP to one sshd, median of %d rounds:\n\n",
                static_cast<long long>(pageBytes.size()), rounds);
    std::printf("| reviews | RIVO (1 session) | sftp -b (1 session) | RIVO / sftp -b |\n");
    std::printf("|---:|---:|---:|---:|\n");
    for (size_t c = 0; c < std::size(counts); ++c) {
        const double a = median(times[c].rivo), b = median(times[c].sftp);
        // A ratio below 1 means RIVO was faster: 300 ms against 400 ms prints 0.75.
        std::printf("| %d | %.0f ms | %.0f ms | %.2f |\n", counts[c], a, b, a / b);
    }
    return 0;
}
