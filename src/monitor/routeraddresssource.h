#pragma once

#include "addresssource.h"
#include "upnpmessages.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QQueue>
#include <QTimer>
#include <chrono>

class QNetworkAccessManager;
class QUdpSocket;
class RouterEvents;
struct FetchOutcome;

// The external address the home router reports over UPnP: found by an SSDP
// search, its description read for the WAN connection service, which is then
// asked GetExternalIPAddress. Everything runs through the event loop; the
// check gets what the router said last while it is asked again. The service
// found is kept and asked directly next time; when it stops answering, the
// router is searched for again. Where the service offers events, it is asked
// at once when it reports a new external address; the periodic check asks
// it besides.
class RouterAddressSource : public AddressSource {
    Q_OBJECT

public:
    struct Options {
        QHostAddress searchAddress{QStringLiteral("239.255.255.250")};
        quint16 searchPort = 1900;
        std::chrono::milliseconds searchWait{3000};
        std::chrono::milliseconds requestTimeout{5000};
        // A router whose answer changes at every question must not keep the
        // check and the uploads running.
        std::chrono::milliseconds minimumInterval{10000};
        std::chrono::milliseconds eventRetry{60000}; // after a refused subscription
        std::chrono::seconds eventDuration{1800};    // asked for at each subscription
    };

    static constexpr qint64 MAX_DESCRIPTION_BYTES = 128 * 1024;
    static constexpr qint64 MAX_ANSWER_BYTES = 16 * 1024;

    explicit RouterAddressSource(Options options, QObject* parent = nullptr);
    explicit RouterAddressSource(QObject* parent = nullptr) : RouterAddressSource(Options{}, parent)
    {
    }

    std::optional<QString> currentAddress() override;
    QString whyNoAddress() const override { return m_problem; }
    bool reportsChangesAtOnce() const override;

    const RouterEvents& events() const { return *m_events; }

private:
    void ask();
    void search();
    void readSearchReplies();
    void tryNextRouter();
    void readDescription(const QUrl& url);
    void askService(const upnp::ConnectionService& service, bool searchOnFailure);
    void serviceAnswered(const upnp::ConnectionService& service, const FetchOutcome& outcome,
                         bool searchOnFailure);
    void routerFailed(const QString& problem);
    void finish(std::optional<QString> address, const QString& problem);
    QString fetchProblem(const QUrl& url, const FetchOutcome& outcome) const;
    void externalAddressNotified(const QString& text);
    void noteOnce(bool atOnce, const QString& line);

    Options m_options;
    QNetworkAccessManager* m_network;
    QUdpSocket* m_searchSocket = nullptr;
    QTimer m_searchWindow;
    QQueue<QUrl> m_routers;       // description addresses found, not yet read
    QList<QUrl> m_routersSeen;    // one reply per search target comes from each
    bool m_readingRouter = false; // a description or question is under way
    std::optional<upnp::ConnectionService> m_service;
    QDeadlineTimer m_nextAsk{0};
    bool m_asking = false;
    bool m_askAgain = false; // the router reported a change while it was asked
    std::optional<QString> m_address;
    QString m_problem;
    QString m_routerProblem; // why the last router tried did not do
    RouterEvents* m_events;
    std::optional<bool> m_notedAtOnce; // which way the trace was last told
};
