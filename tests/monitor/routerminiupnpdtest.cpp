// The router source against the real miniupnpd as the home router: this
// test's own network namespace is the home network, the router and the
// provider live in namespaces of their own (homerouter.py).

#include "homerouterprocess.h"
#include "netns.h"
#include "routeraddresssource.h"
#include "routerevents.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The subscription asked for: short, so that renewals come within the test.
constexpr auto GRANTED = 4s;

RouterAddressSource::Options homeRouterOptions()
{
    RouterAddressSource::Options options;
    options.searchWait = 2s;
    // The periodic check never explains what the test sees.
    options.minimumInterval = 1h;
    options.eventDuration = GRANTED;
    return options;
}

// The first answer of the source: the router is searched for and asked.
std::optional<QString> firstAnswer(RouterAddressSource& source)
{
    QSignalSpy changed(&source, &AddressSource::changed);
    source.currentAddress();
    if (!changed.wait(10000))
        return QStringLiteral("(no answer: %1)").arg(source.whyNoAddress());
    return source.currentAddress();
}

} // namespace

class RouterMiniupnpdTest : public QObject {
    Q_OBJECT

public:
    explicit RouterMiniupnpdTest(QString skipReason) : m_skipReason(std::move(skipReason)) {}

private slots:
    void init();
    void cleanup();
    void eventsOfTheRouterAreFollowed();
    void restartedRouterIsSubscribedAnew_data();
    void restartedRouterIsSubscribedAnew();

private:
    QString m_skipReason;
    std::unique_ptr<HomeRouterProcess> m_router;
};

void RouterMiniupnpdTest::init()
{
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    m_router = std::make_unique<HomeRouterProcess>();
    switch (m_router->start(QStringLiteral("203.0.113.7"))) {
    case HomeRouterProcess::Start::Ready:
        break;
    case HomeRouterProcess::Start::Skipped:
        QSKIP(qPrintable(m_router->why()));
    case HomeRouterProcess::Start::Failed:
        QFAIL(qPrintable(m_router->why()));
    }
}

void RouterMiniupnpdTest::cleanup()
{
    if (m_router && QTest::currentTestFailed())
        m_router->showLog();
    m_router.reset();
}

void RouterMiniupnpdTest::eventsOfTheRouterAreFollowed()
{
    RouterAddressSource source(homeRouterOptions());
    QSignalSpy noted(&source, &AddressSource::noted);
    QCOMPARE(firstAnswer(source), QStringLiteral("203.0.113.7"));
    QTRY_VERIFY(source.reportsChangesAtOnce());
    QCOMPARE(source.events().callbackUrl().host(), QStringLiteral("192.168.77.10"));
    QCOMPARE(noted.count(), 1);
    QVERIFY(noted.at(0).at(0).toString().contains(QStringLiteral("通知します")));

    QSignalSpy changed(&source, &AddressSource::changed);
    QVERIFY(m_router->changePublicAddress(QStringLiteral("203.0.113.8")));
    QVERIFY(changed.wait(5000));
    QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.8"));

    // Well past the time granted, the renewed subscription still brings the
    // router's news. (The router drops a lapsed subscription only after one
    // more event: the second change tells.)
    QTest::qWait(2 * std::chrono::milliseconds(GRANTED).count());
    QVERIFY(source.reportsChangesAtOnce());
    for (const QString& address : {QStringLiteral("203.0.113.9"), QStringLiteral("203.0.113.10")}) {
        QVERIFY(m_router->changePublicAddress(address));
        QVERIFY2(changed.wait(5000), qPrintable(address));
        QCOMPARE(source.currentAddress(), address);
    }
    QCOMPARE(noted.count(), 1);
}

void RouterMiniupnpdTest::restartedRouterIsSubscribedAnew_data()
{
    QTest::addColumn<int>("port"); // 0: the same as before
    QTest::newRow("same port") << 0;
    // What a router whose HTTP port is chosen at its start does.
    QTest::newRow("another port") << 5001;
}

void RouterMiniupnpdTest::restartedRouterIsSubscribedAnew()
{
    QFETCH(int, port);
    RouterAddressSource source(homeRouterOptions());
    QCOMPARE(firstAnswer(source), QStringLiteral("203.0.113.7"));
    QTRY_VERIFY(source.reportsChangesAtOnce());

    // The router comes back with another public address and no memory of the
    // subscription: the next renewal is refused (or finds nobody, and the
    // router is searched for anew), a new subscription made, and its first
    // event brings the new address.
    QSignalSpy subscribed(&source.events(), &RouterEvents::subscribed);
    QSignalSpy changed(&source, &AddressSource::changed);
    QVERIFY(m_router->restart(QStringLiteral("203.0.113.20"), static_cast<quint16>(port)));
    QVERIFY(subscribed.wait(std::chrono::milliseconds(GRANTED).count() + 8000));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 5000);
    QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.20"));

    QVERIFY(m_router->changePublicAddress(QStringLiteral("203.0.113.21")));
    QVERIFY(changed.wait(5000));
    QCOMPARE(source.currentAddress(), QStringLiteral("203.0.113.21"));
}

int main(int argc, char** argv)
{
    const QString skipReason = enterOwnNetworkNamespace();
    QCoreApplication app(argc, argv);
    RouterMiniupnpdTest test(skipReason);
    return QTest::qExec(&test, argc, argv);
}

#include "routerminiupnpdtest.moc"
