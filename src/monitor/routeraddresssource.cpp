#include "routeraddresssource.h"

#include "addressanswer.h"
#include "boundedfetch.h"
#include "routerevents.h"

#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUdpSocket>
#include <utility>

namespace {

// The largest datagram read; a longer search reply is no reply of a router.
constexpr qint64 MAX_SEARCH_REPLY_BYTES = 4096;

} // namespace

RouterAddressSource::RouterAddressSource(Options options, QObject* parent)
    : AddressSource(parent), m_options(std::move(options)),
      // A child, not a member: its replies go after this object's connections.
      m_network(new QNetworkAccessManager(this)),
      m_events(new RouterEvents(m_network,
                                {.requestTimeout = m_options.requestTimeout,
                                 .requestedDuration = m_options.eventDuration,
                                 .retryAfterRefusal = m_options.eventRetry},
                                this))
{
    // The router is on the local network: never ask it through a proxy.
    m_network->setProxy(QNetworkProxy::NoProxy);
    connect(m_events, &RouterEvents::externalAddressNotified, this,
            &RouterAddressSource::externalAddressNotified);
    connect(m_events, &RouterEvents::subscribed, this, [this] {
        noteOnce(true, tr("ルーター %1 が外部アドレスの変化を通知します")
                           .arg(m_service ? m_service->controlUrl.host() : QString()));
    });
    connect(m_events, &RouterEvents::refused, this, [this](const QString& why) {
        noteOnce(false,
                 tr("ルーター %1 の変化の通知を受けられないため、定期確認で問い合わせます（%2）")
                     .arg(m_service ? m_service->controlUrl.host() : QString(), why));
    });
    // A router that restarted on another port is found anew by a search.
    connect(m_events, &RouterEvents::unreachable, this, [this] {
        m_service.reset();
        if (!m_asking)
            ask();
    });
    m_searchWindow.setSingleShot(true);
    connect(&m_searchWindow, &QTimer::timeout, this, &RouterAddressSource::tryNextRouter);
    m_problem = tr("ルーターに問い合わせています");
}

std::optional<QString> RouterAddressSource::currentAddress()
{
    if (!m_asking && m_nextAsk.hasExpired())
        ask();
    return m_address;
}

void RouterAddressSource::ask()
{
    m_asking = true;
    if (m_service)
        askService(*m_service, true);
    else
        search();
}

void RouterAddressSource::search()
{
    m_routers.clear();
    m_routersSeen.clear();
    m_routerProblem.clear();
    delete m_searchSocket;
    m_searchSocket = new QUdpSocket(this);
    connect(m_searchSocket, &QUdpSocket::readyRead, this, &RouterAddressSource::readSearchReplies);
    if (!m_searchSocket->bind(QHostAddress::AnyIPv4, 0)) {
        finish(std::nullopt, tr("ルーターを探せません（%1）").arg(m_searchSocket->errorString()));
        return;
    }
    m_searchSocket->setSocketOption(QAbstractSocket::MulticastTtlOption, 2);
    const QString host =
        QStringLiteral("%1:%2").arg(m_options.searchAddress.toString()).arg(m_options.searchPort);
    for (const QString& target : upnp::SEARCH_TARGETS)
        m_searchSocket->writeDatagram(upnp::searchRequest(target, host), m_options.searchAddress,
                                      m_options.searchPort);
    m_searchWindow.start(m_options.searchWait);
}

void RouterAddressSource::readSearchReplies()
{
    while (m_searchSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_searchSocket->receiveDatagram(MAX_SEARCH_REPLY_BYTES);
        const std::optional<QUrl> url =
            upnp::descriptionUrlInReply(datagram.data(), datagram.senderAddress());
        if (!url || m_routersSeen.contains(*url))
            continue;
        m_routersSeen << *url;
        m_routers.enqueue(*url);
    }
    tryNextRouter();
}

// Routers are read one after the other, in the order they answered, until one
// tells its address; the search goes on meanwhile for more of them.
void RouterAddressSource::tryNextRouter()
{
    if (!m_asking || m_readingRouter)
        return;
    if (!m_routers.isEmpty()) {
        readDescription(m_routers.dequeue());
        return;
    }
    if (m_searchWindow.isActive())
        return;
    finish(std::nullopt, m_routerProblem.isEmpty()
                             ? tr("UPnP に答えるルーターが見つかりません（%1 秒待ちました）")
                                   .arg(m_options.searchWait.count() / 1000.0)
                             : m_routerProblem);
}

void RouterAddressSource::readDescription(const QUrl& url)
{
    m_readingRouter = true;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    BoundedFetch::watch(
        m_network->get(request), m_options.requestTimeout, MAX_DESCRIPTION_BYTES,
        [this, url](const FetchOutcome& outcome) {
            if (outcome.failure != FetchOutcome::Failure::None) {
                routerFailed(fetchProblem(url, outcome));
                return;
            }
            const std::optional<upnp::ConnectionService> service =
                upnp::connectionServiceIn(outcome.body, url);
            if (!service) {
                routerFailed(
                    tr("ルーター %1 には外部アドレスを教えるサービスがありません").arg(url.host()));
                return;
            }
            askService(*service, false);
        });
}

void RouterAddressSource::askService(const upnp::ConnectionService& service, bool searchOnFailure)
{
    m_readingRouter = true;
    QNetworkRequest request(service.controlUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("text/xml; charset=\"utf-8\""));
    request.setRawHeader("SOAPAction", upnp::externalAddressAction(service.serviceType));
    QNetworkReply* reply =
        m_network->post(request, upnp::externalAddressRequest(service.serviceType));
    BoundedFetch::watch(reply, m_options.requestTimeout, MAX_ANSWER_BYTES,
                        [this, service, searchOnFailure](const FetchOutcome& outcome) {
                            serviceAnswered(service, outcome, searchOnFailure);
                        });
}

void RouterAddressSource::serviceAnswered(const upnp::ConnectionService& service,
                                          const FetchOutcome& outcome, bool searchOnFailure)
{
    const QString host = service.controlUrl.host();
    QString problem;
    std::optional<QString> address;
    if (outcome.failure != FetchOutcome::Failure::None) {
        problem = fetchProblem(service.controlUrl, outcome);
    } else if (const std::optional<QString> text = upnp::externalAddressIn(outcome.body); !text) {
        problem = tr("ルーター %1 の答えに外部アドレスがありません").arg(host);
    } else if (text->isEmpty() || *text == QLatin1String("0.0.0.0")) {
        // What a router says while its own line to the provider is down; it
        // is the router's answer, so no other router is asked.
        m_service = service;
        finish(std::nullopt,
               tr("ルーター %1 には外部アドレスがありません（インターネット側が未接続です）")
                   .arg(host));
        return;
    } else if (const std::optional<QHostAddress> external = addressInAnswer(text->toUtf8());
               !external) {
        problem =
            tr("ルーター %1 の答えた外部アドレスは使える IP アドレスではありません").arg(host);
    } else if (const AddressReach reach = reachOf(*external); reach != AddressReach::Internet) {
        // The router's own line: another router would not know better.
        m_service = service;
        finish(std::nullopt,
               tr("ルーターのインターネット側のアドレス %1 は%2。インターネットからは届かないため、"
                  "公開しません")
                   .arg(external->toString(), reachText(reach)));
        return;
    } else {
        address = external->toString();
    }
    if (address) {
        m_service = service;
        finish(address, QString());
        return;
    }
    if (searchOnFailure) {
        // The router may have restarted with another address: find it anew.
        m_service.reset();
        m_readingRouter = false;
        search();
        return;
    }
    routerFailed(problem);
}

void RouterAddressSource::routerFailed(const QString& problem)
{
    m_routerProblem = problem;
    m_readingRouter = false;
    tryNextRouter();
}

void RouterAddressSource::finish(std::optional<QString> address, const QString& problem)
{
    m_asking = false;
    // Counted from the answer: a slow peer is not asked again at once.
    m_nextAsk.setRemainingTime(m_options.minimumInterval);
    m_readingRouter = false;
    m_searchWindow.stop();
    m_routers.clear();
    if (m_searchSocket) {
        // A late answer may still arrive before the socket is gone.
        m_searchSocket->disconnect(this);
        m_searchSocket->deleteLater();
        m_searchSocket = nullptr;
    }
    const QString why = address ? QString() : problem;
    if (m_service) {
        if (m_service->eventUrl.isEmpty())
            noteOnce(false, tr("ルーター %1 は変化を通知しないため、定期確認で問い合わせます")
                                .arg(m_service->controlUrl.host()));
        else
            m_events->follow(*m_service);
    }
    // A new reason is news too: the check tells it now, not an interval later.
    if (address != m_address || why != m_problem) {
        m_address = std::move(address);
        m_problem = why;
        emit changed();
    }
    // The answer may predate the change the router reported meanwhile.
    if (std::exchange(m_askAgain, false) && !m_asking)
        ask();
}

bool RouterAddressSource::reportsChangesAtOnce() const
{
    return m_events->isSubscribed();
}

// The event only says that the address changed: the router is asked at
// once, through the same checks as at the periodic check. What the event
// carries decides only whether to ask: an address that would not be
// published anyway waits for the periodic check.
void RouterAddressSource::externalAddressNotified(const QString& text)
{
    const bool lineDown = text.isEmpty() || text == QLatin1String("0.0.0.0");
    if (!lineDown) {
        const std::optional<QHostAddress> notified = addressInAnswer(text.toUtf8());
        if (!notified || reachOf(*notified) != AddressReach::Internet)
            return;
    }
    if (m_asking)
        m_askAgain = true;
    else
        ask();
}

void RouterAddressSource::noteOnce(bool atOnce, const QString& line)
{
    if (m_notedAtOnce == atOnce)
        return;
    m_notedAtOnce = atOnce;
    emit noted(line);
}

QString RouterAddressSource::fetchProblem(const QUrl& url, const FetchOutcome& outcome) const
{
    const QString host = url.host();
    switch (outcome.failure) {
    case FetchOutcome::Failure::None:
        break;
    case FetchOutcome::Failure::Unreachable:
    case FetchOutcome::Failure::Certificate:
        return tr("ルーター %1 に接続できません（%2）").arg(host, outcome.detail);
    case FetchOutcome::Failure::TimedOut:
        return tr("ルーター %1 が %2 秒以内に答えませんでした").arg(host, outcome.detail);
    case FetchOutcome::Failure::TooLarge:
        return tr("ルーター %1 の答えが長すぎます（%2 バイトまで）").arg(host, outcome.detail);
    case FetchOutcome::Failure::HttpStatus:
        return tr("ルーター %1 が HTTP %2 で答えました").arg(host, outcome.detail);
    }
    return {};
}
