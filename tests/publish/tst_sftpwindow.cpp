#include "fakeclock.h"
#include "fakelivesettings.h"
#include "pagebuilder.h"
#include "programvalues.h"
#include "serverreview.h"
#include "sftppagemethod.h"
#include "sshdprocess.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// The send of one review whose user says yes to the host key it is shown,
// as the window's user would after checking the fingerprint.
class TrustingSend : public PublishSend {
public:
    explicit TrustingSend(ServerReview& review) : m_review(review) {}

    QStringList trace;
    QStringList questions;
    std::optional<QString> published;
    QString failure;
    int restarts = 0;

    void traceLine(const QString& line) override { trace << line; }
    void showState(const QString&) override {}
    void reviewPublished(const QString& state) override { published = state; }
    void reviewFailed(const QString& state, bool, bool) override { failure = state; }
    void logInRefused() override { failure = QStringLiteral("log-in refused"); }
    bool askYesNo(const QString& question) override
    {
        questions << question;
        return true;
    }
    void keepTrustedCertificate(const QString&) override {}
    void keepTrustedHostKey(const QString& fingerprint) override
    {
        m_review.trustedHostKey = fingerprint;
    }
    void restartReview() override { ++restarts; }
    void runPeerStep(const std::function<void()>& step) override { step(); }

private:
    ServerReview& m_review;
};

} // namespace

// An SFTP review that a user sets up in the settings window alone, with no
// `rivo --set`, puts its page on OpenSSH's own server: what the window
// stores is what the log-in and the upload need.
class TestSftpWindow : public QObject {
    Q_OBJECT

private:
    SshdProcess m_sshd;
    QString m_skip;
    QTemporaryDir m_local;
    ProgramValues m_values;
    FakeLiveSettings m_settings;
    FakeClock m_clock;
    std::unique_ptr<PageBuilder> m_pages;

private slots:
    void initTestCase()
    {
        m_skip = SshdProcess::prepareWorld();
        if (!m_skip.isEmpty())
            return;
        QVERIFY2(m_sshd.start({}), qPrintable(m_sshd.errorString()));
        m_pages = std::make_unique<PageBuilder>(m_values, m_settings, m_clock,
                                                m_local.filePath(QStringLiteral("transfer.html")));
    }

    void keyReviewSetUpInTheWindowUploads()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        const QString key = m_sshd.clientKey(QStringLiteral("ed25519"), QStringLiteral("phrase"));
        QVERIFY2(!key.isEmpty(), qPrintable(m_sshd.errorString()));

        storedsettings::clear();
        {
            WindowFixture window;
            window.form.LoadSettings();
            window.get<QLineEdit>("editRemote")->setText(m_sshd.hostField());
            window.get<QLineEdit>("editAccount")->setText(QString::fromLatin1(SshdProcess::USER));
            window.get<QLineEdit>("editPassword")->setText(QStringLiteral("phrase"));
            window.get<QLineEdit>("editDirectory")->setText(QStringLiteral("www"));
            window.get<QLineEdit>("editFile")->setText(QStringLiteral("index.html"));
            auto* encryption = window.get<QComboBox>("dropEncryption");
            encryption->setCurrentIndex(SFTP_ENCRYPTION);
            emit encryption->activated(SFTP_ENCRYPTION);
            window.files.answers = {key};
            window.get<QAbstractButton>("bttnKeyFile")->click();
            window.form.bttnAcceptClick();
            QCOMPARE(window.boxes.messages, QStringList());
        }

        // What the next start reads.
        WindowFixture reloaded;
        reloaded.form.LoadSettings();
        ServerReview review = reloaded.values.reviewTable[0];
        QCOMPARE(review.editKeyFile, key);

        // The first send asks for the host key, keeps it and starts again;
        // the second logs in with the key and puts the page up.
        TrustingSend send(review);
        SftpPageMethod method(send, *m_pages);
        for (int attempt = 0; attempt < 2 && !send.published; ++attempt) {
            method.publish(
                PublishJob{0, QStringLiteral("window"), QStringLiteral("192.0.2.7"), &review});
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return send.published || !send.failure.isEmpty() ||
                                    send.restarts > attempt;
                         },
                         120000),
                     qPrintable(send.trace.join(u'\n')));
            QVERIFY2(send.failure.isEmpty(),
                     qPrintable(send.failure + u'\n' + send.trace.join(u'\n')));
        }
        QVERIFY2(send.published, qPrintable(send.trace.join(u'\n')));
        QCOMPARE(send.questions.size(), 1);
        QCOMPARE(review.trustedHostKey, m_sshd.hostKeyFingerprint());
        const QString trace = send.trace.join(u'\n');
        QVERIFY2(trace.contains(QStringLiteral("> publickey ") + key), qPrintable(trace));
        QVERIFY(!trace.contains(QStringLiteral("phrase")));

        QFile page(SshdProcess::webDir() + QStringLiteral("/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QFile built(m_pages->transferFilePath());
        QVERIFY(built.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), built.readAll());
    }
};

QTEST_MAIN(TestSftpWindow)
#include "tst_sftpwindow.moc"
