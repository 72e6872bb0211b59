#pragma once

#include "addresssource.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
struct FetchOutcome;

// The address a web service sees this machine come from: an HTTPS address
// that answers with the caller's address as plain text. The service is asked
// in the background, no more often than once a minute however often the
// check looks; the check gets what it answered last. A change of the local
// interfaces or their addresses often means a new public address: the service
// is then asked again as soon as that limit allows.
class WebServiceAddressSource : public AddressSource {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds timeout{10000};
        std::chrono::milliseconds minimumInterval{60000};
        // Trusted besides the system's authorities, for a service with a
        // certificate of its own making.
        QList<QSslCertificate> extraAuthorities = {};
    };

    // The longest answer taken: an address with some white space around it.
    static constexpr qint64 MAX_ANSWER_BYTES = 256;

    WebServiceAddressSource(QUrl url, Options options, QObject* parent = nullptr);
    explicit WebServiceAddressSource(QUrl url, QObject* parent = nullptr)
        : WebServiceAddressSource(std::move(url), Options{}, parent)
    {
    }

    std::optional<QString> currentAddress() override;
    QString whyNoAddress() const override { return m_problem; }

    // The kernel reported a change of a local interface or address.
    void localNetworkChanged();

private:
    void ask();
    void askWhenAllowed();
    void answered(const FetchOutcome& outcome);
    QString problemOf(const FetchOutcome& outcome) const;

    QUrl m_url;
    Options m_options;
    QNetworkAccessManager* m_network;
    QDeadlineTimer m_nextAsk{0};
    bool m_asking = false;
    // Asks once the limit ends, for a local change reported before.
    QTimer m_askAfterLimit;
    bool m_localChangeUnasked = false;
    std::optional<QString> m_address;
    QString m_problem;
};
