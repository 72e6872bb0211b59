#include "connectiontest.h"

#include "reviewconnection.h"
#include "rivoerror.h"

#include <QRandomGenerator>
#include <QTimer>

namespace {

const QString TEST_FILE_TEXT =
    QStringLiteral("RIVO connection test. This file may be deleted.\r\n");

// A name no page of the user's has: the test must never overwrite one.
QString testFileNameBeside(const QString& pageName)
{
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
}

ConnectionTest::~ConnectionTest() = default;

QList<ConnectionTest::Step> ConnectionTest::stepsFor(bool upload)
{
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
    }
    return {};
}

void ConnectionTest::start(const ServerReview& review, bool upload)
{
    cancel();
    m_review = review;
    m_steps = stepsFor(upload);
    m_at = -1;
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
    if (!m_running)
        return;
    m_client.abort();
    if (m_at >= 0 && m_at < m_steps.size())
        emit stepEnded(m_steps[m_at], false, tr("中止しました。"));
    QString summary = tr("接続テストを中止しました。");
    const bool fileMayStay =
        m_at >= 0 && (m_steps[m_at] == Step::Upload || m_steps[m_at] == Step::Delete);
    if (fileMayStay)
        summary +=
            tr("テストファイル「%1」がサーバーに残っているかもしれません。").arg(m_testFileName);
    finish(Outcome::Cancelled, summary);
}

void ConnectionTest::next()
{
    ++m_at;
    if (m_at >= m_steps.size()) {
        finish(Outcome::Passed, tr("接続テストは成功しました。"));
        return;
    }
    const Step step = m_steps[m_at];
    emit stepStarted(step);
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
    }
}

void ConnectionTest::begin(Step, void (FtpClient::*request)())
{
    m_lastReply.clear();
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
    m_localFile = std::make_unique<QTemporaryFile>();
    if (!m_localFile->open() || m_localFile->write(TEST_FILE_TEXT.toLatin1()) < 0 ||
        !m_localFile->flush())
        return false;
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
    if (step == Step::Connect && error == 0) {
        pass(connectedText());
        return;
    }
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
        break;
    }
}

QString ConnectionTest::connectedText() const
{
    QString text = tr("%1:%2 に接続しました").arg(m_client.HostName()).arg(m_client.Port());
    if (m_client.encryption() == FtpClient::Encryption::ExplicitTls)
        text += tr("（TLSで暗号化）");
    return text + tr("。");
}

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
        break;
    }
    return withServerReply(tr("FTPサーバーとの接続が切れました。"));
}

QString ConnectionTest::withServerReply(const QString& text) const
{
    if (m_lastReply.isEmpty())
        return text;
    return text + tr("（サーバーの応答: %1）").arg(m_lastReply);
}

void ConnectionTest::clientDisplay(const QString& line)
{
    if (line.startsWith(QLatin1String("< ")))
        m_lastReply = line.mid(2);
    // The password never leaves the program, not even to the screen.
    emit display(line.startsWith(QLatin1String("> PASS")) ? QStringLiteral("> PASS ******") : line);
}

void ConnectionTest::pass(const QString& detail)
{
    emit stepEnded(m_steps[m_at], true, detail);
    next();
}

void ConnectionTest::fail(const QString& detail)
{
    const Step step = m_steps[m_at];
    m_client.abort();
    emit stepEnded(step, false, detail);
    QString summary = tr("接続テストは失敗しました: %1").arg(detail);
    if (step == Step::Upload && !m_testFileName.isEmpty() &&
        !m_lastReply.startsWith(QLatin1Char('5')) && !m_lastReply.startsWith(QLatin1Char('4')))
        summary +=
            tr("テストファイル「%1」がサーバーに残っているかもしれません。").arg(m_testFileName);
    finish(Outcome::Failed, summary);
}

void ConnectionTest::finish(Outcome outcome, const QString& summary)
{
    m_running = false;
    m_localFile.reset();
    emit finished(outcome, summary);
}
