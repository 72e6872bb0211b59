/*
 * Runs a connection test for the publishing method a ServerReview describes, as a list of steps
 * taken one at a time. A page uses FTP or SFTP steps, a DNS update finds the server and sends
 * signed queries, and a service gets only a TLS handshake. next advances m_at and starts each
 * step. The step's asynchronous result comes back through a handler that calls pass, which reports
 * and moves on, or fail, which stops every transport and finishes. m_running and m_attempt make
 * late callbacks from a cancelled or earlier run return without effect, and finish emits finished
 * with the outcome and a summary.
 */
#include "connectiontest.h"

#include "ldnslibrary.h"
#include "namerules.h"
#include "publishmethodkind.h"
#include "reviewconnection.h"
#include "rivoerror.h"
#include "sftppagemethod.h"
#include "tracetext.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace {

// The handshake deadline; its timeout goes through serviceFailed, which acts only while a
// ServiceConnect step is current.
constexpr int SERVICE_DEADLINE_MS = 10 * 1000;

const QString TEST_FILE_TEXT =
    QStringLiteral("RIVO connection test. This file may be deleted.\r\n");

// A name no page of the user's has: the test must never overwrite one.
QString testFileNameBeside(const QString& pageName)
{
    // A random 32-bit value as eight zero-padded hex digits, for example "rivo-test-0000a3f1.txt".
    // It is drawn again whenever it equals the page's name, ignoring case.
    QString name;
    do {
        name = QStringLiteral("rivo-test-%1.txt")
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (name.compare(pageName, Qt::CaseInsensitive) == 0);
    return name;
}

} // namespace

ConnectionTest::ConnectionTest(QObject* parent) : QObject(parent)
{
    connect(&m_client, &FtpClient::requestDone, this, &ConnectionTest::clientDone);
    connect(&m_client, &FtpClient::display, this, &ConnectionTest::clientDisplay);
    connect(&m_exchange, &DnsExchange::answered, this, &ConnectionTest::dnsAnswered);
    connect(&m_exchange, &DnsExchange::failed, this, [this](const QString& reason) {
        // A failure after the run has ended or been cancelled is ignored; fail needs a current
        // step.
        if (m_running)
            fail(reason);
    });
    connect(&m_exchange, &DnsExchange::display, this, &ConnectionTest::display);

    // One deadline per handshake: connectToService starts it, and each outcome stops it.
    m_serviceDeadline.setSingleShot(true);
    m_serviceDeadline.setInterval(SERVICE_DEADLINE_MS);
    connect(&m_serviceDeadline, &QTimer::timeout, this, [this] {
        serviceFailed(tr("サービスが %1 秒以内に応答しません。").arg(SERVICE_DEADLINE_MS / 1000));
    });
    // Queued: the socket is ended from the handlers, never inside its own
    // signal.
    connect(
        &m_service, &QSslSocket::encrypted, this,
        [this] {
            // The handshake can complete after the step has changed or the run has ended; then the
            // signal is dropped.
            if (!m_running || m_at < 0 || m_at >= m_steps.size() ||
                m_steps[m_at] != Step::ServiceConnect)
                return;
            m_serviceDeadline.stop();
            const QSslCertificate peer = m_service.peerCertificate();
            emit display(tr("! 証明書 %1（%2 が発行）を確認しました。")
                             .arg(peer.subjectDisplayName(), peer.issuerDisplayName()));
            const QString reached = tr("%1:%2 に TLS で接続し、証明書を確かめました。"
                                       "アカウントとパスワードは最初の更新で確かめます"
                                       "（この更新のしくみには、名前を変えずにアカウントだけを"
                                       "確かめる問い合わせがありません）。")
                                        .arg(m_service.peerName())
                                        .arg(m_service.peerPort());
            // The socket is dropped as soon as the certificate checks out, so nothing is ever sent
            // over it.
            m_service.abort();
            pass(reached);
        },
        Qt::QueuedConnection);
    connect(
        &m_service, &QSslSocket::sslErrors, this,
        [this](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& error : errors)
                texts << error.errorString();
            serviceFailed(tr("サービスの証明書を確認できません（%1）。").arg(texts.join(tr("、"))));
        },
        Qt::QueuedConnection);
    connect(
        &m_service, &QAbstractSocket::errorOccurred, this,
        // After sslErrors, which says more, when the certificate failed.
        [this] {
            // Once sslErrors has failed the step, m_running is false, so serviceFailed ignores
            // this later error.
            serviceFailed(tr("サービスに接続できません（%1）。").arg(m_service.errorString()));
        },
        Qt::QueuedConnection);
}

ConnectionTest::~ConnectionTest() = default;

// Picks the steps by method. A DNS update with no zone given first finds the zone with a signed
// SOA query on the name; with a zone, it goes straight to the signed check. A page's test writes
// and deletes a file only when upload is true.
QList<ConnectionTest::Step> ConnectionTest::stepsFor(const ServerReview& review, bool upload)
{
    if (publishMethodOf(review) == PublishMethodKind::Service)
        return {Step::ServiceConnect};
    if (publishMethodOf(review) == PublishMethodKind::DnsUpdate) {
        if (review.editDnsZone.trimmed().isEmpty())
            return {Step::FindDnsServer, Step::FindZone, Step::SignedCheck};
        return {Step::FindDnsServer, Step::SignedCheck};
    }
    if (upload)
        return {Step::Connect, Step::LogIn,  Step::ChangeDirectory,
                Step::Upload,  Step::Delete, Step::Disconnect};
    return {Step::Connect, Step::LogIn, Step::ChangeDirectory, Step::Disconnect};
}

QString ConnectionTest::stepName(Step step)
{
    switch (step) {
    case Step::Connect:
        return tr("FTPサーバーへの接続");
    case Step::LogIn:
        return tr("ログイン");
    case Step::ChangeDirectory:
        return tr("ディレクトリーの変更");
    case Step::Upload:
        return tr("テストファイルの書き込み");
    case Step::Delete:
        return tr("テストファイルの削除");
    case Step::Disconnect:
        return tr("切断");
    case Step::FindDnsServer:
        return tr("DNSサーバーの検索");
    case Step::FindZone:
        return tr("ゾーンの検索（署名した問い合わせ）");
    case Step::SignedCheck:
        return tr("署名した更新の確認（レコードは変えません）");
    case Step::ServiceConnect:
        return tr("サービスへの TLS 接続");
    }
    // Reached only by a value outside the enum, since each Step case returns.
    return {};
}

void ConnectionTest::start(const ServerReview& review, bool upload)
{
    // A test still running is cancelled first, so its finished is emitted before this run's state
    // is set.
    cancel();
    m_review = review;
    // SFTP applies only to page publishing with the SFTP encryption choice; every other page test
    // speaks FTP through m_client.
    m_overSsh = publishMethodOf(review) == PublishMethodKind::Page &&
                review.dropEncryption == SFTP_ENCRYPTION;
    m_steps = stepsFor(review, upload);
    m_at = -1;
    // Callbacks of DNS lookups carry this number, so those from an earlier run are dropped.
    ++m_attempt;
    m_running = true;
    m_userSent = false;
    m_testFileName.clear();
    m_lastReply.clear();
    m_localFile.reset();
    // The first step reports from the event loop, as every later one does.
    QTimer::singleShot(0, this, [this] {
        if (m_running && m_at < 0)
            next();
    });
}

void ConnectionTest::cancel()
{
    // Does nothing when no run is going, so start can call it every time.
    if (!m_running)
        return;
    m_client.abort();
    m_exchange.abort();
    m_serviceDeadline.stop();
    m_service.abort();
    m_sftp.close();
    // m_at is -1 before the first step starts, and then no step is reported.
    if (m_at >= 0 && m_at < m_steps.size())
        emit stepEnded(m_steps[m_at], false, tr("中止しました。"));
    QString summary = tr("接続テストを中止しました。");
    // Only an interrupted Upload or Delete can leave the test file on the server.
    const bool fileMayStay =
        m_at >= 0 && (m_steps[m_at] == Step::Upload || m_steps[m_at] == Step::Delete);
    if (fileMayStay)
        summary +=
            tr("テストファイル「%1」がサーバーに残っているかもしれません。").arg(m_testFileName);
    finish(Outcome::Cancelled, summary);
}

void ConnectionTest::next()
{
    // Running past the last step is success: with four FTP steps, the fifth call finds m_at 4
    // equal to the size and finishes as Passed.
    ++m_at;
    if (m_at >= m_steps.size()) {
        finish(Outcome::Passed, tr("接続テストは成功しました。"));
        return;
    }
    const Step step = m_steps[m_at];
    emit stepStarted(step);
    // An SFTP test takes every page step on its own path, so the FTP switch below never sees them.
    if (m_overSsh) {
        nextOverSsh(step);
        return;
    }
    switch (step) {
    case Step::Connect: {
        if (ServerReview::isExampleServer(m_review.editRemote)) {
            fail(tr("FTPサーバーが例のままです。リモートのページでFTPサーバーの"
                    "アドレスを入力してください。"));
            return;
        }
        const auto server = parseFtpHostField(m_review.editRemote);
        if (!server) {
            fail(tr("FTPサーバーのアドレスが正しくありません。"));
            return;
        }
        // All connection settings go to the client before OpenAsync; the later steps reuse the
        // same client session.
        m_client.setHostName(server->host);
        m_client.setPort(server->port);
        m_client.setUserName(m_review.editAccount);
        m_client.setPassWord(m_review.editPassword);
        m_client.setHostDirName(m_review.editDirectory);
        applyConnectionOptions(m_client, m_review);
        begin(step, &FtpClient::OpenAsync);
        break;
    }
    case Step::LogIn:
        // LogIn is two requests: USER here, then PASS from clientDone, unless the server accepts
        // the user alone.
        m_userSent = false;
        begin(step, &FtpClient::UserAsync);
        break;
    case Step::ChangeDirectory:
        begin(step, &FtpClient::CwdAsync);
        break;
    case Step::Upload:
        if (!prepareTestFile()) {
            fail(tr("テストファイルを用意できません。"));
            return;
        }
        begin(step, &FtpClient::PutAsync);
        break;
    case Step::Delete:
        begin(step, &FtpClient::DeleteAsync);
        break;
    case Step::Disconnect:
        begin(step, &FtpClient::QuitAsync);
        break;
    case Step::FindDnsServer:
    case Step::FindZone:
    case Step::SignedCheck:
        nextDnsStep(step);
        break;
    case Step::ServiceConnect:
        connectToService();
        break;
    }
}

// Nothing but the TLS handshake: no request, so no account, goes out.
void ConnectionTest::connectToService()
{
    // A non-empty refusal fails the step before any connection is made.
    if (const QString refusal = serviceUpdateRefusal(m_review); !refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    // The host and port come from the service URL; with no port in the URL, 443 is used.
    const QUrl url(m_review.editServiceUrl.trimmed());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // With VerifyPeer, a certificate that cannot be verified arrives as sslErrors rather than as a
    // completed handshake.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_service.setSslConfiguration(tls);
    // Started before connecting, so a host that never answers still fails the step.
    m_serviceDeadline.start();
    m_service.connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

void ConnectionTest::serviceFailed(const QString& reason)
{
    // Signals from an earlier step or run can arrive late; only a ServiceConnect step still in
    // progress is failed.
    if (!m_running || m_at < 0 || m_at >= m_steps.size() || m_steps[m_at] != Step::ServiceConnect)
        return;
    m_serviceDeadline.stop();
    m_service.abort();
    fail(reason);
}

void ConnectionTest::nextDnsStep(Step step)
{
    // Only the FindZone query uses the name.
    const QString name = m_review.editDnsName.trimmed();
    switch (step) {
    case Step::FindDnsServer: {
        if (const QString refusal = dnsUpdateRefusal(m_review); !refusal.isEmpty()) {
            fail(refusal);
            return;
        }
        try {
            // The library is loaded once per ConnectionTest and kept for later runs; a load error
            // fails the step.
            if (!m_ldns)
                m_ldns = std::make_unique<LdnsLibrary>();
        } catch (const RivoError& error) {
            fail(error.message());
            return;
        }
        m_key = TsigKey{m_review.editDnsKeyName.trimmed(), m_review.editDnsAlgorithm.trimmed(),
                        m_review.editDnsSecret.trimmed()};
        m_zone = m_review.editDnsZone.trimmed();
        // DNS_SERVER_PORT is used when the field names no port.
        const FtpHostPort server =
            *parseFtpHostField(m_review.editDnsServer.trimmed(), DNS_SERVER_PORT);
        m_dnsPort = server.port;
        // A host that parses as an address is used directly, without a lookup.
        if (const QHostAddress literal(server.host); !literal.isNull()) {
            // Reported from the event loop, as a lookup's answer is.
            QTimer::singleShot(0, this, [this, literal, attempt = m_attempt] {
                if (m_running && attempt == m_attempt)
                    dnsServerFound(literal);
            });
            return;
        }
        // The captured attempt drops the answer to a lookup from an earlier run; of the addresses
        // returned, only the first is used.
        QHostInfo::lookupHost(
            server.host, this,
            [this, host = server.host, attempt = m_attempt](const QHostInfo& info) {
                if (!m_running || attempt != m_attempt)
                    return;
                if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
                    fail(tr("DNSサーバー「%1」が見つかりません。").arg(host));
                else
                    dnsServerFound(info.addresses().constFirst());
            });
        return;
    }
    case Step::FindZone:
    case Step::SignedCheck:
        try {
            // FindZone asks for the SOA of the name, and SignedCheck checks the zone found or
            // given; both are signed with m_key, and a library error fails the step.
            askDnsServer(step == Step::FindZone ? makeSoaQuery(*m_ldns, name, m_key)
                                                : makeZoneCheck(*m_ldns, m_zone, m_key));
        } catch (const RivoError& error) {
            fail(error.message());
        }
        return;
    default:
        return;
    }
}

void ConnectionTest::dnsServerFound(const QHostAddress& server)
{
    // Kept for both later queries; this step passes at once.
    m_dnsServer = server;
    pass(tr("%1 のポート %2 に問い合わせます。").arg(server.toString()).arg(m_dnsPort));
}

void ConnectionTest::askDnsServer(const DnsRequest& request)
{
    // Kept so that readAnswer can check the answer against its request.
    m_request = request;
    m_exchange.start(request, m_dnsServer, m_dnsPort);
}

// Why the answer does not let the step pass; empty when it does. Only a
// signed answer says anything about the key: an unsigned one may come from
// anyone who saw the request.
QString ConnectionTest::dnsAnswerRefusal(const DnsAnswer& answer) const
{
    // The checks run in order: unreadable, TSIG error, unsigned, wrongly signed, then the rcode.
    // So a bad key is reported before any rcode.
    if (answer.check == DnsAnswer::Check::Unreadable)
        return tr("DNSサーバーの答えが正しくありません。");
    if (const QString refusal = tsigErrorText(answer, m_key); !refusal.isEmpty())
        return refusal;
    if (answer.check == DnsAnswer::Check::Unsigned)
        return tr("DNSサーバーの答えに署名がありません。TSIG 鍵が確かめられません。");
    if (answer.check == DnsAnswer::Check::WronglySigned)
        return tr("DNSサーバーの答えの署名が正しくありません。TSIG 鍵の秘密を確かめてください。");
    const bool zoneSearch = m_steps[m_at] == Step::FindZone;
    // In a zone search NXDOMAIN still passes this check, because such an answer can still carry
    // the zone's SOA; dnsAnswered checks for it next.
    if (answer.rcode == RCODE_NOERROR || (zoneSearch && answer.rcode == RCODE_NXDOMAIN))
        return {};
    if (zoneSearch)
        return tr("DNSサーバーが名前 %1 のゾーンを答えません（%2）。")
            .arg(m_review.editDnsName.trimmed(), rcodeName(answer.rcode));
    return tr("DNSサーバーがゾーン %1 の更新を断りました（%2）。"
              "ゾーンと、鍵に許されたゾーンを確かめてください。")
        .arg(m_zone, rcodeName(answer.rcode));
}

void ConnectionTest::dnsAnswered(const QByteArray& wire)
{
    // An answer that comes after the run has ended is ignored.
    if (!m_running || m_at < 0)
        return;
    DnsAnswer answer;
    try {
        answer = readAnswer(*m_ldns, wire, m_request, m_key);
    } catch (const RivoError& error) {
        fail(error.message());
        return;
    }
    // No trace line for an unreadable answer; the refusal below reports it.
    if (answer.check != DnsAnswer::Check::Unreadable)
        emit display(QStringLiteral("< ") + rcodeName(answer.rcode) +
                     (answer.check == DnsAnswer::Check::Signed ? tr("（署名を確認しました）")
                                                               : tr("（署名なし）")));
    if (const QString refusal = dnsAnswerRefusal(answer); !refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    if (m_steps[m_at] == Step::FindZone) {
        // Without an SOA owner there is no zone to check, so the user must enter one.
        if (answer.soaOwner.isEmpty()) {
            fail(tr("名前 %1 のゾーンが見つかりません。ゾーンを入力してください。")
                     .arg(m_review.editDnsName.trimmed()));
            return;
        }
        // The zone found replaces the empty one from the review for the SignedCheck step.
        m_zone = answer.soaOwner;
        pass(tr("ゾーンは %1 です。").arg(traceText(m_zone)));
        return;
    }
    pass(tr("DNSサーバーは TSIG 鍵 %1 の署名を認め、ゾーン %2 を確かめました。"
            "名前 %3 を変えてよいかは、最初の更新で確かめます。")
             .arg(m_key.name, m_zone, m_review.editDnsName.trimmed()));
}

// The same steps by SFTP. Trust is not asked here: an unknown host key fails
// the test with its fingerprint, and the next send asks.
void ConnectionTest::nextOverSsh(Step step)
{
    // A local copy, so the lambdas below can capture the review by value rather than through this.
    const ServerReview review = m_review;
    SftpWorker::Step work;
    switch (step) {
    case Step::Connect: {
        if (ServerReview::isExampleServer(review.editRemote)) {
            fail(tr("SFTPサーバーが例のままです。リモートのページでサーバーの"
                    "アドレスを入力してください。"));
            return;
        }
        const auto server = parseFtpHostField(review.editRemote, 22);
        if (!server) {
            fail(tr("SFTPサーバーのアドレスが正しくありません。"));
            return;
        }
        try {
            // prepare runs on the Connect step only; if it throws, the step fails before any
            // network work.
            m_sftp.prepare();
        } catch (const RivoError& error) {
            fail(error.message());
            return;
        }
        const QString knownHosts = SftpPageMethod::knownHostsFile();
        const int limit = m_sftp.timeLimitSeconds();
        const FtpHostPort where = *server;
        // Captures only values, so the work does not depend on this function's locals.
        work = [where, knownHosts, limit](SftpConnection& connection) {
            return connection.open(where.host, where.port, knownHosts, limit);
        };
        break;
    }
    case Step::LogIn: {
        const SftpCredentials credentials{review.editAccount, review.editPassword,
                                          review.editKeyFile,
                                          !qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK")};
        work = [credentials](SftpConnection& connection) { return connection.logIn(credentials); };
        break;
    }
    case Step::ChangeDirectory:
        work = [review](SftpConnection& connection) {
            return connection.checkDirectory(review.editDirectory);
        };
        break;
    case Step::Upload: {
        // Drawn here and kept, so that Delete and any failure message use the same name.
        m_testFileName = testFileNameBeside(review.editFile);
        const QString name = m_testFileName;
        work = [review, name](SftpConnection& connection) {
            return connection.upload(review.editDirectory, name, TEST_FILE_TEXT.toLatin1());
        };
        break;
    }
    case Step::Delete: {
        const QString name = m_testFileName;
        work = [review, name](SftpConnection& connection) {
            return connection.remove(review.editDirectory, name);
        };
        break;
    }
    case Step::Disconnect:
        // Disconnect has no remote work: closing the session passes the step at once.
        m_sftp.close();
        pass(tr("切断しました。"));
        return;
    case Step::FindDnsServer: // not the steps of a page
    case Step::FindZone:
    case Step::SignedCheck:
    case Step::ServiceConnect:
        return;
    }
    // The step travels in the callback, so sshStepDone knows which step the result belongs to.
    m_sftp.run(work, [this, step](const SftpStepResult& result) { sshStepDone(step, result); });
}

void ConnectionTest::sshStepDone(Step step, const SftpStepResult& result)
{
    if (!m_running)
        return;
    // The trace lines are shown before the outcome, so the log reads in order.
    for (const QString& line : result.trace)
        emit display(line);
    if (result.error != SftpError::None) {
        fail(sshFailureText(result));
        return;
    }
    switch (step) {
    case Step::Connect: {
        const SftpHostKey& key = result.hostKey;
        emit display(tr("! ホスト鍵 %1 %2").arg(key.type, key.fingerprint));
        // Connect passes only for a trusted host key; a changed or unknown key fails the test,
        // with the fingerprint shown so the user can compare it.
        switch (hostKeyTrustOf(key, m_review.trustedHostKey)) {
        case HostKeyTrust::Trusted:
        case HostKeyTrust::TrustedByKnownHosts:
            pass(tr("%1 に SSH で接続しました（ホスト鍵 %2）。")
                     .arg(m_review.editRemote, key.fingerprint));
            return;
        case HostKeyTrust::Changed:
            fail(tr("SFTPサーバーのホスト鍵が、信頼した鍵と違います。%1。").arg(key.fingerprint));
            return;
        case HostKeyTrust::Unknown:
            fail(tr("SFTPサーバーのホスト鍵を知りません。%1。"
                    "転送のときに、この鍵を信頼するかどうかを尋ねます。")
                     .arg(key.fingerprint));
            return;
        }
        return;
    }
    case Step::LogIn:
        pass(tr("ログインしました。"));
        break;
    case Step::ChangeDirectory:
        pass(tr("ディレクトリー「%1」があります。").arg(m_review.editDirectory));
        break;
    case Step::Upload:
        pass(tr("テストファイル「%1」を書き込みました。").arg(m_testFileName));
        break;
    case Step::Delete:
        pass(tr("テストファイル「%1」を削除しました。").arg(m_testFileName));
        break;
    case Step::Disconnect:
    case Step::FindDnsServer:
    case Step::FindZone:
    case Step::SignedCheck:
    case Step::ServiceConnect:
        break;
    }
}

// Timeout, refused login, unusable key and wanted password return their own text; the other errors
// append result.detail in brackets when it is non-empty.
QString ConnectionTest::sshFailureText(const SftpStepResult& result) const
{
    QString text;
    switch (result.error) {
    case SftpError::HostNotFound:
        text = tr("SFTPサーバー「%1」が見つかりません。").arg(m_review.editRemote);
        break;
    case SftpError::ConnectFailed:
        text = tr("SFTPサーバーに接続できません。");
        break;
    case SftpError::TimedOut:
        return tr("SFTPサーバーが応答しません。");
    case SftpError::ConnectionLost:
        text = tr("SFTPサーバーとの接続が切れました。");
        break;
    case SftpError::LogInRefused:
        return tr("ログイン名、またはパスワードが違います。");
    case SftpError::KeyUnusable:
        return tr("秘密鍵 %1 を読めません（パスフレーズが違うか、鍵の形式が違います）。")
            .arg(result.detail);
    case SftpError::PasswordWanted:
        return passwordWantedText(result.detail);
    case SftpError::NoDirectory:
        text = tr("ディレクトリー「%1」がありません。").arg(m_review.editDirectory);
        break;
    case SftpError::NotPermitted:
        text = tr("このディレクトリーにファイルを書き込めません。");
        break;
    case SftpError::Failed:
    case SftpError::None:
        text = tr("SFTPサーバーに拒まれました。");
        break;
    }
    return result.detail.isEmpty() ? text : text + tr("（%1）").arg(result.detail);
}

void ConnectionTest::begin(Step, void (FtpClient::*request)())
{
    // Cleared so that a failure message quotes only this request's reply.
    m_lastReply.clear();
    // A request that throws fails the current step at once.
    try {
        (m_client.*request)();
    } catch (const RivoError& error) {
        fail(error.message());
    }
}

// The small file goes next to the page under a name of its own, stored
// directly: no rename can ever land on the page.
bool ConnectionTest::prepareTestFile()
{
    // Assigning replaces any earlier temporary file, which deletes it.
    m_localFile = std::make_unique<QTemporaryFile>();
    if (!m_localFile->open() || m_localFile->write(TEST_FILE_TEXT.toLatin1()) < 0 ||
        !m_localFile->flush())
        return false;
    // Closed after writing, so the client reads the file by name; the object is kept until finish
    // resets it, so the file stays on disk until then.
    m_localFile->close();
    m_testFileName = testFileNameBeside(m_review.editFile);
    m_client.setHostFileName(m_testFileName);
    m_client.setLocalFileName(m_localFile->fileName());
    m_client.setAtomicSwap(false);
    return true;
}

void ConnectionTest::clientDone(FtpClient::Request, int error)
{
    if (!m_running || m_at < 0 || m_at >= m_steps.size())
        return;
    const Step step = m_steps[m_at];
    // Connect passes only on success; an error falls through to failureText.
    if (step == Step::Connect && error == 0) {
        pass(connectedText());
        return;
    }
    // While m_userSent is false, this result is USER's. A 230 reply means logged in already;
    // otherwise PASS is sent, and the next result is judged as PASS's.
    if (step == Step::LogIn && !m_userSent && error == 0) {
        // A server that needs no password says so at once.
        if (m_lastReply.startsWith(QLatin1String("230"))) {
            pass(tr("ログインしました（パスワードは不要でした）。"));
            return;
        }
        m_userSent = true;
        begin(step, &FtpClient::PassAsync);
        return;
    }
    // Whether QUIT is answered changes nothing: the account works.
    if (step == Step::Disconnect) {
        // The client is closed whatever the QUIT reply was.
        m_client.abort();
        pass(tr("切断しました。"));
        return;
    }
    if (error != 0) {
        fail(failureText(error));
        return;
    }
    switch (step) {
    case Step::LogIn:
        pass(tr("ログインしました。"));
        break;
    case Step::ChangeDirectory:
        pass(tr("ディレクトリー「%1」に移動しました。").arg(m_review.editDirectory));
        break;
    case Step::Upload:
        pass(tr("テストファイル「%1」を書き込みました。").arg(m_testFileName));
        break;
    case Step::Delete:
        pass(tr("テストファイル「%1」を削除しました。").arg(m_testFileName));
        break;
    case Step::Connect:
    case Step::Disconnect:
    case Step::FindDnsServer:
    case Step::FindZone:
    case Step::SignedCheck:
    case Step::ServiceConnect:
        break;
    }
}

QString ConnectionTest::connectedText() const
{
    // Host and port are read back from the client, so they show what was made of the address
    // field.
    QString text = tr("%1:%2 に接続しました").arg(m_client.HostName()).arg(m_client.Port());
    if (m_client.encryption() == FtpClient::Encryption::ExplicitTls)
        text += tr("（TLSで暗号化）");
    return text + tr("。");
}

// Transport errors have messages of their own; any other error is taken as the server refusing the
// current step, and the message quotes its last reply.
QString ConnectionTest::failureText(int error) const
{
    switch (error) {
    case FtpClient::ErrorTimedOut:
        return tr("FTPサーバーが応答しません。");
    case FtpClient::ErrorConnectionLost:
        return tr("FTPサーバーとの接続が切れました。");
    case FtpClient::ErrorHostNotFound:
        return tr("FTPサーバー「%1」が見つかりません。").arg(m_client.HostName());
    case FtpClient::ErrorConnectionRefused:
        return tr("FTPサーバーに接続を断られました（ポート %1）。").arg(m_client.Port());
    case FtpClient::ErrorSocket:
        return tr("FTPサーバーに接続できません。");
    case FtpClient::ErrorProtocol:
        return tr("FTPサーバーの応答が正しくありません。");
    case FtpClient::ErrorTls:
        return tr("FTPサーバーと暗号化して接続できません。");
    case FtpClient::ErrorCertificateUntrusted:
        return tr("FTPサーバーの証明書を確認できません（%1）。SHA-256 %2。"
                  "転送のときに、この証明書を信頼するかどうかを尋ねます。")
            .arg(m_client.peerCertificateProblem(), fingerprintText(m_client.peerFingerprint()));
    case FtpClient::ErrorCertificateChanged:
        return tr("FTPサーバーの証明書が、信頼した証明書と違います。SHA-256 %1。")
            .arg(fingerprintText(m_client.peerFingerprint()));
    case FtpClient::ErrorLocalFile:
        return tr("テストファイルを用意できません。");
    default:
        break;
    }
    switch (m_steps[m_at]) {
    case Step::Connect:
        return withServerReply(tr("FTPサーバーが接続を受け付けません。"));
    case Step::LogIn:
        return withServerReply(tr("ログイン名、またはパスワードが違います。"));
    case Step::ChangeDirectory:
        return withServerReply(
            tr("ディレクトリー「%1」に移動できません。").arg(m_review.editDirectory));
    case Step::Upload:
        return withServerReply(tr("このディレクトリーにファイルを書き込めません。"));
    case Step::Delete:
        return withServerReply(tr("テストファイル「%1」を削除できません。サーバーに残っています。")
                                   .arg(m_testFileName));
    case Step::Disconnect:
    case Step::FindDnsServer:
    case Step::FindZone:
    case Step::SignedCheck:
    case Step::ServiceConnect:
        break;
    }
    return withServerReply(tr("FTPサーバーとの接続が切れました。"));
}

QString ConnectionTest::withServerReply(const QString& text) const
{
    // With no reply recorded, the message goes without the bracketed server reply.
    if (m_lastReply.isEmpty())
        return text;
    return text + tr("（サーバーの応答: %1）").arg(m_lastReply);
}

void ConnectionTest::clientDisplay(const QString& line)
{
    // Lines starting with "< " are server replies; the last one is kept for failure messages and
    // for the 230, 4xx and 5xx checks.
    if (line.startsWith(QLatin1String("< ")))
        m_lastReply = line.mid(2);
    // The password never leaves the program, not even to the screen.
    emit display(line.startsWith(QLatin1String("> PASS")) ? QStringLiteral("> PASS ******") : line);
}

void ConnectionTest::pass(const QString& detail)
{
    // Both pass and fail need m_at on a valid step. pass moves straight on to the next step.
    emit stepEnded(m_steps[m_at], true, detail);
    next();
}

void ConnectionTest::fail(const QString& detail)
{
    // Every transport is stopped, whichever one the step used.
    const Step step = m_steps[m_at];
    m_client.abort();
    m_exchange.abort();
    m_serviceDeadline.stop();
    m_service.abort();
    m_sftp.close();
    emit stepEnded(step, false, detail);
    QString summary = tr("接続テストは失敗しました: %1").arg(detail);
    // A last reply starting with 4 or 5 means the server refused the upload, so no file is
    // reported as possibly left behind.
    if (step == Step::Upload && !m_testFileName.isEmpty() &&
        !m_lastReply.startsWith(QLatin1Char('5')) && !m_lastReply.startsWith(QLatin1Char('4')))
        summary +=
            tr("テストファイル「%1」がサーバーに残っているかもしれません。").arg(m_testFileName);
    finish(Outcome::Failed, summary);
}

void ConnectionTest::finish(Outcome outcome, const QString& summary)
{
    // m_running is false before finished is emitted, so a handler of finished can start a new run.
    m_running = false;
    m_sftp.close();
    // Resetting the temporary file deletes the local copy.
    m_localFile.reset();
    emit finished(outcome, summary);
}
