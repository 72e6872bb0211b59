/*
 * Publishes the job's address under the review's DNS name through a chain of asynchronous steps:
 * find the server's address, optionally find the zone by an SOA query, send the signed update,
 * then query the name to confirm it. Each step records m_step and the outgoing request, and every
 * answer from m_exchange comes back through answered(), which checks the signature, sorts the
 * rcode and then advances by step. m_attempt is bumped by publish and by closeSession, so host
 * lookups and queued calls from earlier attempts do nothing. Every failure goes through fail or
 * failForTheUser, and both return the step to Idle.
 */
#include "dnsupdatemethod.h"

#include "ftpclient.h"
#include "ldnslibrary.h"
#include "rivoerror.h"
#include "serverreview.h"
#include "tracetext.h"

#include <QCoreApplication>
#include <QHostInfo>

namespace {

// Default port when the server field names none; for example "ns.example" gives port 53,
// "ns.example:5353" gives 5353, and "[::1]:5353" gives ::1 on port 5353.
constexpr quint16 DNS_PORT = 53;
// The review's choice of what the end message does with the name.
constexpr int END_DELETES_RECORD = 1;

QString UPDATING()
{
    return QCoreApplication::translate("DnsUpdateMethod", "名前を更新しています。");
}

} // namespace

DnsUpdateMethod::DnsUpdateMethod(PublishSend& send, QObject* parent) : PublishMethod(send, parent)
{
    // Connected once for the object's life: answers and failures go through send().runPeerStep,
    // while display lines go straight to the trace.
    connect(&m_exchange, &DnsExchange::answered, this,
            [this](const QByteArray& wire) { this->send().runPeerStep([&] { answered(wire); }); });
    connect(&m_exchange, &DnsExchange::failed, this, [this](const QString& reason) {
        this->send().runPeerStep([&] { exchangeFailed(reason); });
    });
    connect(&m_exchange, &DnsExchange::display, this,
            [this](const QString& line) { this->send().traceLine(line); });
}

DnsUpdateMethod::~DnsUpdateMethod() = default;

QString DnsUpdateMethod::startingState(const PublishJob&) const
{
    return UPDATING();
}

// Returns the first problem in the order server, name, zone (checked only when given), key, then
// address, or empty when all pass. It reads m_key, m_address and m_deleting, so publish must fill
// those first.
QString DnsUpdateMethod::settingRefusal() const
{
    const ServerReview& review = *m_job.review;
    if (review.editDnsServer.trimmed().isEmpty() ||
        !parseFtpHostField(review.editDnsServer.trimmed(), DNS_PORT))
        return QCoreApplication::translate("DnsUpdateMethod",
                                           "DNSサーバーのアドレスが正しくありません。");
    if (const QString refusal = dnsNameRefusal(review.editDnsName.trimmed()); !refusal.isEmpty())
        return refusal;
    if (!review.editDnsZone.trimmed().isEmpty()) {
        if (const QString refusal = dnsNameRefusal(review.editDnsZone.trimmed());
            !refusal.isEmpty())
            return refusal;
    }
    if (const QString refusal = tsigKeyRefusal(m_key); !refusal.isEmpty())
        return refusal;
    // An unparsable job address gives a null QHostAddress; a deletion carries no address, so it is
    // not required then.
    if (m_address.isNull() && !m_deleting)
        return QCoreApplication::translate("DnsUpdateMethod", "アドレス %1 は公開できません。")
            .arg(m_job.address);
    return {};
}

void DnsUpdateMethod::publish(const PublishJob& job)
{
    // Aborts any exchange in flight and makes earlier lookups stale before the new job's state
    // overwrites the fields.
    closeSession();
    m_job = job;
    const ServerReview& review = *job.review;
    m_key = TsigKey{review.editDnsKeyName.trimmed(), review.editDnsAlgorithm.trimmed(),
                    review.editDnsSecret.trimmed()};
    m_address = QHostAddress(job.address);
    m_zone = review.editDnsZone.trimmed();
    // Deletion happens only when the job is ending and dropEndRecord equals 1; an ending job with
    // any other value keeps the name and is reported as published without contacting the server.
    m_deleting = job.ending && review.dropEndRecord == END_DELETES_RECORD;
    if (job.ending && !m_deleting) {
        send().traceLine(QCoreApplication::translate(
                             "DnsUpdateMethod", "! 終了メッセージ: 名前 %1 はそのまま残します。")
                             .arg(traceText(review.editDnsName.trimmed())));
        send().reviewPublished(QCoreApplication::translate("DnsUpdateMethod", "%1（残しました）")
                                   .arg(review.editDnsName.trimmed()));
        return;
    }
    // The keep-on-end case has already returned, so bad settings never block it.
    if (const QString refusal = settingRefusal(); !refusal.isEmpty()) {
        fail(refusal, false);
        return;
    }
    try {
        // The library is created on first need and kept for later publishes; a load failure is not
        // retryable.
        if (!m_ldns)
            m_ldns = std::make_unique<LdnsLibrary>();
    } catch (const RivoError& e) {
        fail(e.message(), false);
        return;
    }
    // The dereference relies on settingRefusal having rejected any field that parseFtpHostField
    // cannot read.
    const FtpHostPort server = *parseFtpHostField(review.editDnsServer.trimmed(), DNS_PORT);
    m_port = server.port;
    m_step = Step::FindServer;
    // Captured so that a callback can tell whether it still belongs to this publish.
    const int attempt = ++m_attempt;
    // An IP literal skips the lookup, but the queued call keeps serverFound from running inside
    // publish.
    if (const QHostAddress literal(server.host); !literal.isNull()) {
        // The answer still comes from the event loop, as a lookup's would.
        QMetaObject::invokeMethod(
            this,
            [this, attempt, literal] {
                // The step check also drops the call when the attempt has since failed, because
                // fail sets Idle.
                if (attempt == m_attempt && m_step == Step::FindServer)
                    send().runPeerStep([&] { serverFound(literal); });
            },
            Qt::QueuedConnection);
        return;
    }
    QHostInfo::lookupHost(server.host, this, [this, attempt](const QHostInfo& info) {
        if (attempt != m_attempt || m_step != Step::FindServer)
            return;
        send().runPeerStep([&] {
            // Only the first address found is used.
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
                fail(
                    QCoreApplication::translate("DnsUpdateMethod", "DNSサーバーが見つかりません。"),
                    true);
            else
                serverFound(info.addresses().constFirst());
        });
    });
}

void DnsUpdateMethod::serverFound(const QHostAddress& server)
{
    m_server = server;
    const QString name = m_job.review->editDnsName.trimmed();
    try {
        // With no zone given, an SOA query finds it first; otherwise the update goes straight out.
        // The request builders may throw RivoError, which ends the attempt as not retryable.
        if (m_zone.isEmpty())
            ask(Step::FindZone, makeSoaQuery(*m_ldns, name, m_key));
        else
            ask(Step::Update, change());
    } catch (const RivoError& e) {
        fail(e.message(), false);
    }
}

// The update the send asks for: the address published, or the name's
// address records deleted by the end message.
DnsRequest DnsUpdateMethod::change() const
{
    // m_zone comes either from the review or from zoneFound. A deletion carries neither TTL nor
    // address.
    const QString name = m_job.review->editDnsName.trimmed();
    return m_deleting ? makeAddressDeletion(*m_ldns, m_zone, name, m_key)
                      : makeAddressUpdate(*m_ldns, m_zone, name, m_address,
                                          m_job.review->editDnsTtl, m_key);
}

void DnsUpdateMethod::ask(Step step, const DnsRequest& request)
{
    m_step = step;
    // Kept because readAnswer checks the answer against the request that was sent.
    m_request = request;
    m_exchange.start(request, m_server, m_port);
}

void DnsUpdateMethod::answered(const QByteArray& wire)
{
    const DnsAnswer answer = readAnswer(*m_ldns, wire, m_request, m_key);
    if (answer.check == DnsAnswer::Check::Unreadable) {
        send().traceLine(QCoreApplication::translate("DnsUpdateMethod", "< (読めない答え)"));
        fail(
            QCoreApplication::translate("DnsUpdateMethod", "DNSサーバーの答えが正しくありません。"),
            true);
        return;
    }
    // Only a signed answer is trusted; an unsigned or badly signed one is refused below after any
    // TSIG error has been reported.
    const bool isSigned = answer.check == DnsAnswer::Check::Signed;
    send().traceLine(QStringLiteral("< ") + rcodeName(answer.rcode) +
                     (isSigned
                          ? QCoreApplication::translate("DnsUpdateMethod", "（署名を確認しました）")
                          : QCoreApplication::translate("DnsUpdateMethod", "（署名なし）")));

    // The server's refusals of the key come unsigned, as RFC 8945 has them;
    // they stop the review and are never taken as success.
    if (const QString refusal = tsigErrorText(answer, m_key); !refusal.isEmpty()) {
        failForTheUser(refusal);
        return;
    }
    if (!isSigned) {
        // Both cases are retryable; only the message differs between a missing signature and a bad
        // one.
        fail(
            answer.check == DnsAnswer::Check::Unsigned
                ? QCoreApplication::translate("DnsUpdateMethod",
                                              "DNSサーバーの答えに署名がありません。信じません。")
                : QCoreApplication::translate(
                      "DnsUpdateMethod", "DNSサーバーの答えの署名が正しくありません。信じません。"),
            true);
        return;
    }

    // NOERROR goes on to the step handling, NXDOMAIN is accepted only in two cases, and every
    // other code ends the attempt here.
    switch (answer.rcode) {
    case RCODE_NOERROR:
        break;
    case RCODE_NXDOMAIN:
        // No zone below the name's own, or a deleted name that holds nothing
        // else any more.
        if (m_step == Step::FindZone || (m_step == Step::Check && m_deleting))
            break;
        // NXDOMAIN in any other step is treated like a refusal of the name and is left for the
        // user to mend.
        [[fallthrough]];
    case RCODE_REFUSED:
    case RCODE_NOTAUTH:
    case RCODE_NOTZONE:
        failForTheUser(QCoreApplication::translate("DnsUpdateMethod",
                                                   "DNSサーバーが名前 %1 の更新を断りました（%2）。"
                                                   "ゾーンと、鍵に許された名前を確かめてください。")
                           .arg(m_job.review->editDnsName.trimmed(), rcodeName(answer.rcode)));
        return;
    // SERVFAIL may be retried; an rcode not listed here is not retryable.
    case RCODE_SERVFAIL:
        fail(QCoreApplication::translate("DnsUpdateMethod",
                                         "DNSサーバーが更新できませんでした（SERVFAIL）。"),
             true);
        return;
    default:
        fail(QCoreApplication::translate("DnsUpdateMethod",
                                         "DNSサーバーが更新を受け付けません（%1）。")
                 .arg(rcodeName(answer.rcode)),
             false);
        return;
    }

    switch (m_step) {
    case Step::FindZone:
        // No SOA owner in the answer leaves the user to enter the zone by hand.
        if (answer.soaOwner.isEmpty()) {
            failForTheUser(QCoreApplication::translate(
                               "DnsUpdateMethod",
                               "名前 %1 のゾーンが見つかりません。ゾーンを入力してください。")
                               .arg(m_job.review->editDnsName.trimmed()));
            return;
        }
        zoneFound(answer.soaOwner);
        return;
    case Step::Update:
        send().showState(
            QCoreApplication::translate("DnsUpdateMethod", "更新しました。確かめています。"));
        // When deleting, only the IPv4 address records are asked for; otherwise the query matches
        // the published address's family.
        ask(Step::Check,
            makeAddressQuery(*m_ldns, m_job.review->editDnsName.trimmed(),
                             m_deleting ? QAbstractSocket::IPv4Protocol : m_address.protocol(),
                             m_key));
        return;
    case Step::Check:
        if (m_deleting) {
            checkDeleted(answer);
            return;
        }
        if (!answer.addresses.contains(m_address)) {
            fail(QCoreApplication::translate("DnsUpdateMethod",
                                             "更新の後も、名前 %1 は %2 を指していません。")
                     .arg(m_job.review->editDnsName.trimmed(), m_address.toString()),
                 true);
            return;
        }
        // The step returns to Idle before the success is reported.
        m_step = Step::Idle;
        send().reviewPublished(QStringLiteral("%1 → %2").arg(m_job.review->editDnsName.trimmed(),
                                                             m_address.toString()));
        return;
    default:
        return;
    }
}

void DnsUpdateMethod::checkDeleted(const DnsAnswer& answer)
{
    const QString name = m_job.review->editDnsName.trimmed();
    // Deletion counts as done only when the answer lists no address at all.
    if (!answer.addresses.isEmpty()) {
        fail(QCoreApplication::translate("DnsUpdateMethod",
                                         "削除の後も、名前 %1 は %2 を指しています。")
                 .arg(name, answer.addresses.constFirst().toString()),
             true);
        return;
    }
    m_step = Step::Idle;
    send().reviewPublished(
        QCoreApplication::translate("DnsUpdateMethod", "%1（削除しました）").arg(name));
}

void DnsUpdateMethod::zoneFound(const QString& zone)
{
    // The zone found replaces m_zone for this publish only; the next publish resets it from the
    // review.
    m_zone = zone;
    send().traceLine(QCoreApplication::translate("DnsUpdateMethod", "! ゾーンは %1 です。")
                         .arg(traceText(zone)));
    try {
        ask(Step::Update, change());
    } catch (const RivoError& e) {
        fail(e.message(), false);
    }
}

void DnsUpdateMethod::exchangeFailed(const QString& reason)
{
    // Transport failures of the exchange are always retryable.
    fail(reason, true);
}

void DnsUpdateMethod::fail(const QString& state, bool retryable)
{
    m_step = Step::Idle;
    // Passes false where failForTheUser passes true, and leaves retrying to the caller's choice.
    send().reviewFailed(state, false, retryable);
}

// What only the user can mend: told at once, and not tried again until the
// settings change, as a certificate the user did not trust.
void DnsUpdateMethod::failForTheUser(const QString& state)
{
    m_step = Step::Idle;
    send().reviewFailed(state, true, false);
}

void DnsUpdateMethod::closeSession()
{
    m_exchange.abort();
    m_step = Step::Idle;
    // This bump makes pending lookup callbacks and queued literal deliveries return without
    // acting.
    ++m_attempt;
}
