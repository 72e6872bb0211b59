#include "webserviceaddresssource.h"

#include "addressanswer.h"
#include "boundedfetch.h"
#include "linkchangewatcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

using namespace std::chrono_literals;

namespace {

constexpr int MAX_REDIRECTS = 5;

} // namespace

WebServiceAddressSource::WebServiceAddressSource(QUrl url, Options options, QObject* parent)
    : AddressSource(parent), m_url(std::move(url)), m_options(std::move(options)),
      // A child, not a member: its replies go after this object's connections.
      m_network(new QNetworkAccessManager(this))
{
    m_problem = tr("Web サービス %1 に問い合わせています").arg(m_url.host());
    m_askAfterLimit.setSingleShot(true);
    connect(&m_askAfterLimit, &QTimer::timeout, this, &WebServiceAddressSource::askWhenAllowed);
    auto* localLinks = new LinkChangeWatcher(
        LinkChangeWatcher::NameMatch([](const QString&) { return true; }), this);
    connect(localLinks, &LinkChangeWatcher::linkChanged, this,
            &WebServiceAddressSource::localNetworkChanged);
}

void WebServiceAddressSource::localNetworkChanged()
{
    m_localChangeUnasked = true;
    askWhenAllowed();
}

void WebServiceAddressSource::askWhenAllowed()
{
    // An answer on its way may predate the change: the next ask waits for it.
    if (!m_localChangeUnasked || m_asking)
        return;
    if (!m_nextAsk.hasExpired()) {
        m_askAfterLimit.start(std::chrono::milliseconds(m_nextAsk.remainingTime()) + 1ms);
        return;
    }
    ask();
}

std::optional<QString> WebServiceAddressSource::currentAddress()
{
    if (!m_asking && m_nextAsk.hasExpired())
        ask();
    return m_address;
}

void WebServiceAddressSource::ask()
{
    m_asking = true;
    m_localChangeUnasked = false;
    m_askAfterLimit.stop();
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Moved services are followed, but never from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MAX_REDIRECTS);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Adding any authority, even none, ends the loading of the system's
    // authorities as a certificate needs them (the hash links of
    // /etc/ssl/certs): then they must be named too, or none of them counts.
    if (!m_options.extraAuthorities.isEmpty())
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                              m_options.extraAuthorities);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    BoundedFetch::watch(m_network->get(request), m_options.timeout, MAX_ANSWER_BYTES,
                        [this](const FetchOutcome& outcome) { answered(outcome); });
}

void WebServiceAddressSource::answered(const FetchOutcome& outcome)
{
    m_asking = false;
    // Counted from the answer: a slow peer is not asked again at once.
    m_nextAsk.setRemainingTime(m_options.minimumInterval);
    askWhenAllowed();
    std::optional<QString> address;
    QString problem;
    const std::optional<QHostAddress> answer = outcome.failure == FetchOutcome::Failure::None
                                                   ? addressInAnswer(outcome.body)
                                                   : std::nullopt;
    if (!answer) {
        problem = problemOf(outcome);
    } else if (const AddressReach reach = reachOf(*answer); reach != AddressReach::Internet) {
        problem = tr("Web サービス %1 の答えたアドレス %2 は%3。インターネットからは届かないため、"
                     "公開しません")
                      .arg(m_url.host(), answer->toString(), reachText(reach));
    } else {
        address = answer->toString();
    }
    // A new reason is news too: the check tells it now, not an interval later.
    if (address == m_address && problem == m_problem)
        return;
    m_address = address;
    m_problem = problem;
    emit changed();
}

QString WebServiceAddressSource::problemOf(const FetchOutcome& outcome) const
{
    const QString host = m_url.host();
    switch (outcome.failure) {
    case FetchOutcome::Failure::None:
        return tr("Web サービス %1 の答えは IP アドレスではありません").arg(host);
    case FetchOutcome::Failure::Unreachable:
        return tr("Web サービス %1 に接続できません（%2）").arg(host, outcome.detail);
    case FetchOutcome::Failure::Certificate:
        return tr("Web サービス %1 の証明書を信頼できないため、答えを使いません（%2）")
            .arg(host, outcome.detail);
    case FetchOutcome::Failure::TimedOut:
        return tr("Web サービス %1 が %2 秒以内に答えませんでした").arg(host, outcome.detail);
    case FetchOutcome::Failure::TooLarge:
        return tr("Web サービス %1 の答えが長すぎます（%2 バイトまで）").arg(host, outcome.detail);
    case FetchOutcome::Failure::HttpStatus:
        return tr("Web サービス %1 が HTTP %2 で答えました").arg(host, outcome.detail);
    }
    return {};
}
