/*
 * Publishes a job's address to a dynamic DNS service with one authenticated https GET, and turns
 * the answer into a published or failed outcome. publish() checks the settings and then consults
 * ServiceMemory: a stored fatal answer whose print still matches stops it, a wait time not yet
 * over stops it, and an address already confirmed for the same settings is reported as published
 * without a request. Only otherwise does ask() send. answered() sorts fetch failures, and read()
 * stores what the service's answer means before reporting it. m_attempt rises on each send, answer
 * and close, so a late reply to an earlier attempt is dropped.
 */
#include "serviceupdatemethod.h"

#include "boundedfetch.h"
#include "serverreview.h"
#include "serviceanswer.h"
#include "servicesettings.h"
#include "tracetext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QUrlQuery>

namespace {

// An answer is a line per host name; anything near this size is no answer.
constexpr qint64 MAX_ANSWER_BYTES = 4096;

QString UPDATING()
{
    return QCoreApplication::translate("ServiceUpdateMethod",
                                       "ダイナミック DNS サービスで名前を更新しています。");
}

// Lowercase hex of the SHA-256 of the text's UTF-8 bytes, 64 characters; both prints use it.
QString hexDigest(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

ServiceUpdateMethod::ServiceUpdateMethod(PublishSend& send, QObject* parent)
    : ServiceUpdateMethod(send, Options{}, parent)
{
}

ServiceUpdateMethod::ServiceUpdateMethod(PublishSend& send, Options options, QObject* parent)
    : PublishMethod(send, parent), m_options(std::move(options)),
      // A child, not a member: its replies go after this object's connections.
      m_network(new QNetworkAccessManager(this))
{
}

QString ServiceUpdateMethod::startingState(const PublishJob&) const
{
    return UPDATING();
}

// The checks run in this order and the first one that fails decides: URL, account, password, host
// names, then the address. publish() has already parsed the address into m_address, and an address
// QHostAddress cannot parse is null and is refused.
QString ServiceUpdateMethod::settingRefusal() const
{
    const ServerReview& review = *m_job.review;
    if (const QString refusal = serviceUrlRefusal(review.editServiceUrl.trimmed());
        !refusal.isEmpty())
        return refusal;
    if (review.editServiceAccount.isEmpty())
        return QCoreApplication::translate("ServiceUpdateMethod",
                                           "サービスのアカウントがありません。");
    if (review.editServicePassword.isEmpty())
        return QCoreApplication::translate("ServiceUpdateMethod",
                                           "サービスのパスワードがありません。");
    if (const QString refusal = serviceHostsRefusal(review.editServiceHosts); !refusal.isEmpty())
        return refusal;
    if (m_address.isNull())
        return QCoreApplication::translate("ServiceUpdateMethod", "アドレス %1 は公開できません。")
            .arg(m_job.address);
    return {};
}

QString ServiceUpdateMethod::published() const
{
    return QStringLiteral("%1 → %2").arg(m_hosts.join(u','), m_address.toString());
}

// What a confirmation holds for: the same service, account and names.
QString ServiceUpdateMethod::settingsPrint() const
{
    const ServerReview& review = *m_job.review;
    // The password is not part of this print, so a new password keeps a confirmation. Any change
    // of URL, account or host list changes it, and that includes listing the same hosts in a
    // different order.
    return hexDigest(review.editServiceUrl.trimmed() + u'\n' + review.editServiceAccount + u'\n' +
                     m_hosts.join(u','));
}

// What a fatal answer holds for: any change of the settings, the password
// too, lifts it. Salted, as it covers the password.
QString ServiceUpdateMethod::fatalPrint(const QString& salt) const
{
    // The same salt and settings always give the same digest, so publish() can recompute it with
    // the stored salt and compare. A new password changes the digest and lifts the block.
    return hexDigest(salt + u'\n' + settingsPrint() + u'\n' + m_job.review->editServicePassword);
}

void ServiceUpdateMethod::publish(const PublishJob& job)
{
    // A request still on its way for an earlier job is abandoned before the new job's fields
    // replace the old ones.
    closeSession();
    m_job = job;
    const ServerReview& review = *job.review;
    m_hosts = serviceHostList(review.editServiceHosts);
    m_address = QHostAddress(job.address);
    // An ending job reports the names as left in place and returns before any setting is checked
    // or any request is sent.
    if (job.ending) {
        // The update protocol has no way to take a name away.
        send().traceLine(
            QCoreApplication::translate("ServiceUpdateMethod",
                                        "! 終了メッセージ: 名前 %1 はそのまま残します。")
                .arg(traceText(m_hosts.join(u','))));
        send().reviewPublished(
            QCoreApplication::translate("ServiceUpdateMethod", "%1（残しました）")
                .arg(m_hosts.join(u',')));
        return;
    }
    if (const QString refusal = settingRefusal(); !refusal.isEmpty()) {
        // Not retryable: the settings must change first.
        fail(refusal, false);
        return;
    }

    ServiceMemory::Entry entry = m_options.memory.entryOf(job.name);
    if (!entry.fatalCode.isEmpty()) {
        // The print is recomputed from the current settings with the stored salt; a match means
        // nothing it covers has changed, so the block stands.
        if (entry.fatalFor == fatalPrint(entry.salt)) {
            fail(QCoreApplication::translate(
                     "ServiceUpdateMethod",
                     "サービスは前の更新に %1 と答えました。%2設定を変えるまで更新を送りません。")
                     .arg(traceText(entry.fatalCode), serviceCodeMeaning(entry.fatalCode)),
                 false);
            return;
        }
        // The settings changed since the fatal answer, so the block is cleared and written back
        // before going on; any wait time and confirmation in the entry are kept.
        entry.fatalCode.clear();
        entry.fatalFor.clear();
        entry.salt.clear();
        remember(entry);
    }
    // waitUntil is stored in UTC and compared with the current UTC time; an invalid time never
    // blocks.
    if (entry.waitUntil.isValid() && QDateTime::currentDateTimeUtc() < entry.waitUntil) {
        fail(QCoreApplication::translate("ServiceUpdateMethod",
                                         "サービスの求めにより、%1 まで更新を送りません。")
                 .arg(entry.waitUntil.toLocalTime().toString(QStringLiteral("HH:mm"))),
             true);
        return;
    }
    // Both the address and the settings print must match; a new address, or a changed URL, account
    // or host list, sends again.
    if (entry.confirmedAddress == m_address.toString() && entry.confirmedFor == settingsPrint()) {
        send().traceLine(
            QCoreApplication::translate(
                "ServiceUpdateMethod",
                "! サービスはすでに %1 を確かめています。同じアドレスの更新は送りません。")
                .arg(m_address.toString()));
        send().reviewPublished(published());
        return;
    }
    ask();
}

void ServiceUpdateMethod::ask()
{
    const ServerReview& review = *m_job.review;
    QUrl url(review.editServiceUrl.trimmed());
    // Any hostname and myip items already in the configured URL are replaced, and other query
    // items are kept.
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("hostname"));
    query.removeAllQueryItems(QStringLiteral("myip"));
    query.addQueryItem(QStringLiteral("hostname"), m_hosts.join(u','));
    query.addQueryItem(QStringLiteral("myip"), m_address.toString());
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // The account goes with every request: it must not follow a redirect to
    // wherever the answer points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("RIVO/%1").arg(QStringLiteral(RIVO_VERSION)));
    // Built for every request as the Base64 of account:password in UTF-8.
    request.setRawHeader(
        "Authorization",
        "Basic " +
            (review.editServiceAccount + u':' + review.editServicePassword).toUtf8().toBase64());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    // The trace shows the URL without user info; the Authorization header never enters it.
    send().traceLine(QStringLiteral("> GET ") +
                     traceText(url.toDisplayString(QUrl::RemoveUserInfo)));
    // The callback captures this attempt's number. If closeSession(), answered() or a later ask()
    // has raised m_attempt since, the outcome is dropped.
    const int attempt = ++m_attempt;
    m_reply = m_network->get(request);
    BoundedFetch::watch(m_reply, m_options.timeout, MAX_ANSWER_BYTES,
                        [this, attempt](const FetchOutcome& outcome) {
                            if (attempt == m_attempt)
                                send().runPeerStep([&] { answered(outcome); });
                        });
}

void ServiceUpdateMethod::answered(const FetchOutcome& outcome)
{
    // Raised first, so any further callback for this attempt finds nothing to do.
    ++m_attempt;
    using Failure = FetchOutcome::Failure;
    switch (outcome.failure) {
    case Failure::None:
        // A fetch with no failure is read as HTTP 200.
        read(readServiceAnswer(outcome.body), 200);
        return;
    case Failure::HttpStatus:
        // The body still decides under an error status; the status number taken from detail lets
        // read() treat a 401 with no known code as badauth.
        read(readServiceAnswer(outcome.body), outcome.detail.toInt());
        return;
    case Failure::Certificate:
        send().traceLine(QStringLiteral("! ") + traceText(outcome.detail));
        // Unlike the other fetch failures, this one is reported as not retryable and with the
        // second flag true, the same flags as a fatal answer in read(); nothing is remembered, so
        // the next publish() asks again.
        send().reviewFailed(QCoreApplication::translate(
                                "ServiceUpdateMethod",
                                "サービスの証明書を信頼できません。更新を送りませんでした。"),
                            true, false);
        return;
    case Failure::TimedOut:
        fail(QCoreApplication::translate("ServiceUpdateMethod",
                                         "サービスが %1 秒以内に答えませんでした。")
                 .arg(outcome.detail),
             true);
        return;
    case Failure::TooLarge:
        fail(QCoreApplication::translate("ServiceUpdateMethod",
                                         "サービスの答えが大きすぎます（%1 バイトまで）。")
                 .arg(outcome.detail),
             true);
        return;
    case Failure::Unreachable:
        fail(QCoreApplication::translate("ServiceUpdateMethod", "サービスに届きません: %1")
                 .arg(traceText(outcome.detail)),
             true);
        return;
    }
}

void ServiceUpdateMethod::read(const ServiceAnswer& answer, int httpStatus)
{
    send().traceLine(QStringLiteral("< HTTP %1 ").arg(httpStatus) + answer.text);
    ServiceMemory::Entry entry = m_options.memory.entryOf(m_job.name);
    // A refused log-in that names no code is the refusal the code would be.
    const bool refusedLogIn = httpStatus == 401 && answer.kind == ServiceAnswer::Kind::Other;
    if (answer.kind == ServiceAnswer::Kind::Fatal || refusedLogIn) {
        // For example, a 401 whose body names no known code is stored and shown as badauth.
        const QString code = refusedLogIn ? QStringLiteral("badauth") : answer.code;
        entry.fatalCode = code;
        // A fresh random 64-bit salt in hex for each fatal answer; the print stored with it is
        // checked by every later publish().
        entry.salt =
            QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16));
        entry.fatalFor = fatalPrint(entry.salt);
        remember(entry);
        send().reviewFailed(QCoreApplication::translate(
                                "ServiceUpdateMethod",
                                "サービスが %1 と答えました。%2設定を変えるまで更新を送りません。")
                                .arg(traceText(code), serviceCodeMeaning(code)),
                            true, false);
        return;
    }
    if (answer.kind == ServiceAnswer::Kind::Wait) {
        // The wait runs from now for waitAfterTrouble, 30 minutes by default, and is kept in UTC
        // in the file, so restarts and other copies of the program keep to it.
        entry.waitUntil =
            QDateTime::currentDateTimeUtc().addSecs(m_options.waitAfterTrouble.count());
        remember(entry);
        fail(QCoreApplication::translate("ServiceUpdateMethod",
                                         "サービスが %1 と答えました。%2%3 まで更新を送りません。")
                 .arg(traceText(answer.code), serviceCodeMeaning(answer.code),
                      entry.waitUntil.toLocalTime().toString(QStringLiteral("HH:mm"))),
             true);
        return;
    }
    // A confirming code counts only with status 200; otherwise it falls through to the generic
    // failure. A confirmation also clears any wait time, and the stored address and print let the
    // next publish() with the same values skip the request.
    if (answer.kind == ServiceAnswer::Kind::Confirmed && httpStatus == 200) {
        entry.confirmedAddress = m_address.toString();
        entry.confirmedFor = settingsPrint();
        entry.waitUntil = {};
        remember(entry);
        send().reviewPublished(published());
        return;
    }
    // Everything else is retryable, such as an unknown code or an empty body under a non-200
    // status; the message quotes the service's text when there is any.
    fail(answer.text.isEmpty() ? QCoreApplication::translate("ServiceUpdateMethod",
                                                             "サービスが HTTP %1 で答えました。")
                                     .arg(httpStatus)
                               : QCoreApplication::translate("ServiceUpdateMethod",
                                                             "サービスが更新を受け付けません: %1")
                                     .arg(answer.text),
         true);
}

// What cannot be kept is said in the trace: the answer itself still counts.
void ServiceUpdateMethod::remember(const ServiceMemory::Entry& entry)
{
    // A failure to keep the entry is only traced; the outcome already reported stands.
    if (const QString problem = m_options.memory.keep(m_job.name, entry); !problem.isEmpty())
        send().traceLine(QCoreApplication::translate("ServiceUpdateMethod",
                                                     "! サービスの答えを覚えておけません: %1")
                             .arg(problem));
}

// Every failure sent through here passes false as the second flag.
void ServiceUpdateMethod::fail(const QString& state, bool retryable)
{
    send().reviewFailed(state, false, retryable);
}

void ServiceUpdateMethod::closeSession()
{
    // The answer of a request still on its way is passed over.
    ++m_attempt;
    // m_reply is a QPointer, so a reply that has already been deleted is skipped.
    if (m_reply)
        m_reply->abort();
}
