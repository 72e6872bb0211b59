// One signed DNS update of a name's address at a local BIND 9, by RIVO's DNS
// update method against nsupdate -y doing the same signed update, in the same
// run against the same server. RIVO's time covers its whole publish: the
// update and the signed query that checks the name afterwards; nsupdate's
// covers its process, the update and its answer. Prints the median of each
// over the rounds and the ratio.
//
//     bench_dns_update [rounds]     (default 21)

#include "bindprocess.h"
#include "dnsupdatemethod.h"
#include "serverreview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The send the method works for: it only waits for the method's report.
class WaitingSend : public PublishSend {
public:
    QEventLoop loop;
    bool published = false;
    QString state;

    void traceLine(const QString&) override {}
    void showState(const QString&) override {}
    void reviewPublished(const QString&) override
    {
        published = true;
        loop.quit();
    }
    void reviewFailed(const QString& why, bool, bool) override
    {
        state = why;
        loop.quit();
    }
    void logInRefused() override { loop.quit(); }
    bool askYesNo(const QString&) override { return false; }
    void keepTrustedCertificate(const QString&) override {}
    void restartReview() override {}
    void runPeerStep(const std::function<void()>& step) override { step(); }
};

QString addressOfRound(int round)
{
    return QStringLiteral("198.51.100.%1").arg(10 + round % 200);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    BindProcess bind;
    if (const QString reason = bind.unavailableReason(); !reason.isEmpty()) {
        std::printf("SKIP: %s\n", qPrintable(reason));
        return 0;
    }
    if (!bind.start()) {
        std::printf("FAILED: BIND did not start: %s\n", qPrintable(bind.errorString()));
        return 1;
    }

    ServerReview review = ServerReview::defaults();
    review.dropPublishMethod = 1;
    review.editDnsServer = bind.hostField();
    review.editDnsName = QStringLiteral("bench.home.test");
    review.editDnsZone = QStringLiteral("home.test");
    review.editDnsKeyName = QStringLiteral("rivo-key");
    review.editDnsSecret = bind.keySecret();
    WaitingSend send;
    DnsUpdateMethod method(send);

    const auto rivoUpdate = [&](const QString& address) {
        send.published = false;
        method.publish(PublishJob{0, QStringLiteral("bench"), address, &review, nullptr});
        send.loop.exec();
        return send.published;
    };
    const auto nsupdate = [&](const QString& address) {
        QProcess process;
        process.start(
            QStringLiteral("/usr/bin/nsupdate"),
            {QStringLiteral("-y"), QStringLiteral("hmac-sha256:rivo-key:") + bind.keySecret()});
        process.write(QStringLiteral("server 127.0.0.1 %1\nzone home.test\n"
                                     "update delete bench.home.test A\n"
                                     "update add bench.home.test 60 A %2\nsend\n")
                          .arg(bind.port())
                          .arg(address)
                          .toLatin1());
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitCode() == 0;
    };

    // The first publish loads ldns, as the program's first name does once.
    if (!rivoUpdate(addressOfRound(rounds)) || !nsupdate(addressOfRound(rounds + 1))) {
        std::printf("FAILED: the first updates did not go through: %s\n", qPrintable(send.state));
        return 1;
    }
    std::vector<double> rivoTimes;
    std::vector<double> nsupdateTimes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!rivoUpdate(addressOfRound(round))) {
            std::printf("FAILED: RIVO: %s\n", qPrintable(send.state));
            return 1;
        }
        rivoTimes.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        if (!nsupdate(addressOfRound(round + 100))) {
            std::printf("FAILED: nsupdate\n");
            return 1;
        }
        nsupdateTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double rivo = median(rivoTimes);
    const double other = median(nsupdateTimes);
    std::printf("One signed update to BIND, median of %d rounds:\n\n", rounds);
    std::printf("| measure | RIVO | nsupdate -y | ratio | goal |\n");
    std::printf("|---|---:|---:|---:|---|\n");
    std::printf("| update (RIVO: and its check) | %.1f ms | %.1f ms | %.2f× | ≤ 1× |\n", rivo,
                other, rivo / other);
    return 0;
}
