#include "namerules.h"

#include "dnsmessage.h"
#include "ftpclient.h"
#include "serverreview.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString dnsServerRefusal(const QString& server)
{
    if (server.contains(QRegularExpression(QStringLiteral("\\s"))) ||
        !parseFtpHostField(server, DNS_SERVER_PORT))
        return QCoreApplication::translate(
            "NameRules", "host か host:port（ポートは 1〜65535、既定は 53）で指定してください");
    return {};
}

QString tsigAlgorithmRefusal(const QString& algorithm)
{
    // Any base64 secret: only the algorithm is in question here.
    return tsigKeyRefusal({QStringLiteral("key"), algorithm, QStringLiteral("AA==")});
}

QString dnsUpdateRefusal(const ServerReview& review)
{
    const auto field = [](const char* label, const QString& refusal) {
        return refusal.isEmpty()
                   ? QString()
                   : QCoreApplication::translate("NameRules", "%1: %2")
                         .arg(QCoreApplication::translate("NameRules", label), refusal);
    };
    const QString zone = review.editDnsZone.trimmed();
    const QString refusals[] = {
        field(QT_TRANSLATE_NOOP("NameRules", "DNSサーバー"),
              dnsServerRefusal(review.editDnsServer.trimmed())),
        field(QT_TRANSLATE_NOOP("NameRules", "公開する名前"),
              dnsNameRefusal(review.editDnsName.trimmed())),
        field(QT_TRANSLATE_NOOP("NameRules", "ゾーン"),
              zone.isEmpty() ? QString() : dnsNameRefusal(zone)),
        field(QT_TRANSLATE_NOOP("NameRules", "TTL"),
              review.editDnsTtl < 0 || review.editDnsTtl > MAX_DNS_TTL
                  ? QCoreApplication::translate("NameRules", "0〜%1 の秒数で指定してください")
                        .arg(MAX_DNS_TTL)
                  : QString()),
        field(QT_TRANSLATE_NOOP("NameRules", "TSIG 鍵"),
              tsigKeyRefusal({review.editDnsKeyName.trimmed(), review.editDnsAlgorithm.trimmed(),
                              review.editDnsSecret.trimmed()})),
    };
    for (const QString& refusal : refusals) {
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}
