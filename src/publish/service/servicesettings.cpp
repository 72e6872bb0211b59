/*
 * Checks the service URL and host list a job will use, giving a translated reason to refuse or an
 * empty string when the value is acceptable.
 */
#include "servicesettings.h"

#include "dnsmessage.h"

#include <QCoreApplication>
#include <QUrl>

QString serviceUrlRefusal(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return QCoreApplication::translate(
            "ServiceSettings",
            "http:// は使えません。パスワードが暗号化されずに送られるため、https:// の URL "
            "を指定してください。");
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty())
        return QCoreApplication::translate("ServiceSettings",
                                           "https:// で始まる正しい URL で指定してください。");
    if (!parsed.userInfo().isEmpty())
        return QCoreApplication::translate(
            "ServiceSettings",
            "URL にアカウントやパスワードは書けません。アカウントは service-account、パスワードは "
            "rivo --set-password で設定します。");
    return {};
}

QStringList serviceHostList(const QString& hosts)
{
    QStringList names;
    // For example " a.example, ,b.example " gives the two names "a.example" and "b.example".
    for (const QString& host : hosts.split(u',')) {
        if (!host.trimmed().isEmpty())
            names.append(host.trimmed());
    }
    return names;
}

QString serviceHostsRefusal(const QString& hosts)
{
    const QStringList names = serviceHostList(hosts);
    if (names.isEmpty())
        return QCoreApplication::translate("ServiceSettings", "ホスト名がありません。");
    // The first name that dnsNameRefusal() refuses decides the reason; later names are not looked
    // at.
    for (const QString& name : names) {
        if (const QString refusal = dnsNameRefusal(name); !refusal.isEmpty())
            return refusal;
    }
    return {};
}
