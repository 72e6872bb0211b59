/*
 * Checks the values of a review that publishes a name and gives the first reason they cannot be
 * used, led by its field's translated label, or an empty string when all pass. dnsUpdateRefusal
 * and serviceUpdateRefusal build every field's refusal in the form's order and keep the first;
 * publishedNameRefusal picks between them by the review's method.
 */
#include "namerules.h"

#include "dnsmessage.h"
#include "ftpclient.h"
#include "publishmethodkind.h"
#include "servicesettings.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <initializer_list>

QString dnsServerRefusal(const QString& server)
{
    // Any white space, even between host and port, refuses the field before the parser sees it;
    // without a port the parser is given DNS_SERVER_PORT.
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

namespace {

// The label comes untranslated from QT_TRANSLATE_NOOP and is translated here in the NameRules
// context; an empty refusal stays empty so that firstOf passes over it.
QString fieldRefusal(const char* label, const QString& refusal)
{
    return refusal.isEmpty() ? QString()
                             : QCoreApplication::translate("NameRules", "%1: %2")
                                   .arg(QCoreApplication::translate("NameRules", label), refusal);
}

QString firstOf(std::initializer_list<QString> refusals)
{
    // Every refusal in the list is already computed before the call, so all checks run even when
    // an earlier field refuses.
    for (const QString& refusal : refusals) {
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

} // namespace

QString dnsUpdateRefusal(const ServerReview& review)
{
    const QString zone = review.editDnsZone.trimmed();
    // An empty zone is left unchecked, and the TTL accepts 0 to MAX_DNS_TTL seconds, that is 0 to
    // 604800 inclusive.
    return firstOf({
        fieldRefusal(QT_TRANSLATE_NOOP("NameRules", "DNSサーバー"),
                     dnsServerRefusal(review.editDnsServer.trimmed())),
        fieldRefusal(QT_TRANSLATE_NOOP("NameRules", "公開する名前"),
                     dnsNameRefusal(review.editDnsName.trimmed())),
        fieldRefusal(QT_TRANSLATE_NOOP("NameRules", "ゾーン"),
                     zone.isEmpty() ? QString() : dnsNameRefusal(zone)),
        fieldRefusal(
            QT_TRANSLATE_NOOP("NameRules", "TTL"),
            review.editDnsTtl < 0 || review.editDnsTtl > MAX_DNS_TTL
                ? QCoreApplication::translate("NameRules", "0〜%1 の秒数で指定してください")
                      .arg(MAX_DNS_TTL)
                : QString()),
        fieldRefusal(
            QT_TRANSLATE_NOOP("NameRules", "TSIG 鍵"),
            tsigKeyRefusal({review.editDnsKeyName.trimmed(), review.editDnsAlgorithm.trimmed(),
                            review.editDnsSecret.trimmed()})),
    });
}

QString serviceUpdateRefusal(const ServerReview& review)
{
    return firstOf({
        fieldRefusal(QT_TRANSLATE_NOOP("NameRules", "更新 URL"),
                     serviceUrlRefusal(review.editServiceUrl.trimmed())),
        fieldRefusal(QT_TRANSLATE_NOOP("NameRules", "ホスト名"),
                     serviceHostsRefusal(review.editServiceHosts)),
        fieldRefusal(QT_TRANSLATE_NOOP("NameRules", "終了時のレコード"),
                     review.dropEndRecord != 0
                         ? QCoreApplication::translate(
                               "NameRules", "ダイナミック DNS サービスの名前は削除できません。")
                         : QString()),
    });
}

QString publishedNameRefusal(const ServerReview& review)
{
    switch (publishMethodOf(review)) {
    case PublishMethodKind::DnsUpdate:
        return dnsUpdateRefusal(review);
    case PublishMethodKind::Service:
        return serviceUpdateRefusal(review);
    case PublishMethodKind::Page:
        break;
    }
    return {};
}
