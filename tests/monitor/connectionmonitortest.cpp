/*
 * Drives ConnectionMonitor through its timer tick and its button and menu handlers, with fake
 * settings, controls, dial-up layer and clock around it, and checks which sends start and what the
 * controls and ProgramValues show afterwards. The fixture's transfer hook records each start with
 * the kind, address and transfer index that ProgramValues hold at that moment, and it marks a send
 * as in progress until endSend() plays the upload's ending. Tests move the fake link with
 * connect() and disconnect(), set the clock and settings, and then call timrCheckTimer() or a
 * click handler. Order matters because the monitor compares each address with lastIp, which
 * earlier ticks keep. The free function isScheduledTimeDue is tested alone from table rows.
 */
#include "connectionmonitortest.h"

#include "connectionmonitor.h"
#include "dialupaddresssource.h"
#include "fakes.h"
#include "rivoerror.h"

#include <QTest>

namespace {

// Both addresses come from the IPv4 ranges reserved for documentation.
const QString FIRST_ADDRESS = QStringLiteral("192.0.2.1");
const QString SECOND_ADDRESS = QStringLiteral("198.51.100.7");

// A snapshot of ProgramValues at the moment the transfer hook ran, so a test can see what the
// monitor had set before it started the send.
struct StartedSend {
    MessageKind kind;
    QString address;
    int transferIndex;
};

// The monitor with fakes around it. A started send runs until endSend(), as
// the upload ends it: triggers enabled, timer running, sendKind back to start.
struct MonitorFixture {
    ProgramValues values;
    FakeLiveSettings settings;
    FakeSendControls controls;
    FakeDialUp dialUp;
    // Members are built in declaration order, so dialUp exists before the source wraps it, and
    // every fake exists before the monitor below takes references to it.
    DialUpAddressSource addressSource{dialUp};
    FakeClock clock;
    QList<StartedSend> sends;
    bool sending = false;
    int menuPopups = 0;
    QString transferFailure;

    // The three lambdas stand for starting a transfer, reporting whether one is running, and
    // popping up the send menu.
    ConnectionMonitor monitor{
        values,
        settings,
        controls,
        addressSource,
        clock,
        ConnectionMonitor::Hooks{
            [this] {
                // Throwing before anything is recorded lets transferThatCannotStart see a start
                // that failed and left no trace in sends.
                if (!transferFailure.isEmpty())
                    throw RivoError(transferFailure);
                sends.append({values.sendKind, values.currentIp, values.transferIndex});
                // From here the second hook reports a send in progress, until endSend() clears it.
                sending = true;
            },
            [this] { return sending; },
            [this] { ++menuPopups; },
        }};

    void endSend()
    {
        sending = false;
        controls.setSendEnabled(true);
        controls.startCheckTimer();
        // Resetting the kind here lets menuChoiceDuringSend show that a choice made during a send
        // is kept somewhere other than sendKind.
        values.sendKind = MessageKind::StartMessage;
    }

    // Brings the fixture to "online and idle" at the given address.
    void settleOnline(const QString& address)
    {
        dialUp.connect(address);
        monitor.timrCheckTimer();
        endSend();
        // Sends are cleared so that each test counts only the sends it causes itself.
        sends.clear();
    }
};

} // namespace

void ConnectionMonitorTest::isScheduledTimeDue_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("endHour");
    QTest::addColumn<int>("endMinute");
    QTest::addColumn<int>("durationMin");
    QTest::addColumn<bool>("due");

    // A row is due when the end time lies between now and now plus D minutes, counted in minutes
    // of the day. For example, at 7:41 the sum 7:41 + 9 = 7:50 reaches the 7:50 end, while at 7:40
    // the window stops at 7:49.
    QTest::newRow("7:50, D 9, at 7:40: window ends 7:49") << 7 << 40 << 7 << 50 << 9 << false;
    QTest::newRow("7:50, D 9, at 7:41: window ends 7:50") << 7 << 41 << 7 << 50 << 9 << true;
    QTest::newRow("7:50, D 9, at 7:50") << 7 << 50 << 7 << 50 << 9 << true;
    QTest::newRow("7:50, D 9, at 7:51: already past") << 7 << 51 << 7 << 50 << 9 << false;
    QTest::newRow("7:50, D 0, during 7:50") << 7 << 50 << 7 << 50 << 0 << true;
    QTest::newRow("7:50, D 0, at 7:49") << 7 << 49 << 7 << 50 << 0 << false;
    QTest::newRow("8:00, D 9, at 7:51: window ends 8:00") << 7 << 51 << 8 << 0 << 9 << true;
    QTest::newRow("8:00, D 9, at 7:50: window ends 7:59") << 7 << 50 << 8 << 0 << 9 << false;
    QTest::newRow("8:05, D 9, at 7:59: window runs into 8") << 7 << 59 << 8 << 5 << 9 << true;
    // 23:55 + 9 reaches 24:04, but 0:02 counts as minute 2 of the day and not as 24:02, so it is
    // not due, while an end of 23:58 lies inside the window and is due.
    QTest::newRow("0:02, D 9, at 23:55: no wrap at midnight") << 23 << 55 << 0 << 2 << 9 << false;
    QTest::newRow("0:02, D 9, at 0:04: already past") << 0 << 4 << 0 << 2 << 9 << false;
    QTest::newRow("23:58, D 9, at 23:55: window hour 24") << 23 << 55 << 23 << 58 << 9 << true;
    QTest::newRow("0:00, D 9, at 23:55: midnight is not reached")
        << 23 << 55 << 0 << 0 << 9 << false;
    QTest::newRow("20:00, D 9, at 7:45: hours apart") << 7 << 45 << 20 << 0 << 9 << false;
}

void ConnectionMonitorTest::isScheduledTimeDue()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, endHour);
    QFETCH(int, endMinute);
    QFETCH(int, durationMin);
    QFETCH(bool, due);

    // The leading :: selects the free function over the slot that has the same name.
    QCOMPARE(::isScheduledTimeDue(hour, minute, endHour, endMinute, durationMin), due);
}

void ConnectionMonitorTest::addressChangesDecideTheSends()
{
    MonitorFixture f;

    f.dialUp.connect(FIRST_ADDRESS);
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 1);
    QCOMPARE(f.sends[0].kind, MessageKind::StartMessage);
    QCOMPARE(f.sends[0].address, FIRST_ADDRESS);
    QCOMPARE(f.sends[0].transferIndex, 0);
    QCOMPARE(f.controls.editIP, FIRST_ADDRESS);
    QVERIFY(!f.controls.timerRunning);
    // While the send runs, the timer is stopped and the send control is disabled; endSend() hands
    // both back.
    QVERIFY(!f.controls.sendEnabled);
    QCOMPARE(f.values.shownIp, FIRST_ADDRESS);
    QCOMPARE(f.values.lastIp, FIRST_ADDRESS);
    f.endSend();

    f.monitor.timrCheckTimer();
    // An unchanged address starts nothing, and the tick leaves the timer running.
    QCOMPARE(f.sends.size(), 1);
    QVERIFY(f.controls.timerRunning);

    f.dialUp.disconnect();
    f.monitor.timrCheckTimer();
    // Losing the link changes only the shown text; shownIp and lastIp keep the old address, so the
    // same address returning below is not new.
    QCOMPARE(f.controls.editIP, NOT_CONNECTED_TEXT());
    QCOMPARE(f.values.shownIp, FIRST_ADDRESS);
    QCOMPARE(f.values.lastIp, FIRST_ADDRESS);

    f.dialUp.connect(FIRST_ADDRESS);
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 1);

    f.dialUp.connect(SECOND_ADDRESS);
    f.monitor.timrCheckTimer();
    // Only an address that differs from lastIp starts a send.
    QCOMPARE(f.sends.size(), 2);
    QCOMPARE(f.sends[1].address, SECOND_ADDRESS);
    QCOMPARE(f.values.lastIp, SECOND_ADDRESS);
}

void ConnectionMonitorTest::noConnection_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("address");

    // Two connections at once are reported by the dial-up layer as none.
    QTest::newRow("none or two connections") << false << QString();
    // An empty address, or one whose first character is a letter or a blank, counts as no
    // connection, just as a missing link does.
    QTest::newRow("connection without address") << true << QString();
    QTest::newRow("address beginning with a letter") << true << QStringLiteral("a192.0.2.9");
    QTest::newRow("address beginning with a blank") << true << QStringLiteral(" 192.0.2.9");
}

void ConnectionMonitorTest::noConnection()
{
    QFETCH(bool, found);
    QFETCH(QString, address);
    MonitorFixture f;
    f.settleOnline(FIRST_ADDRESS);
    // Both fields are filled beforehand so the test can see that the failed request overwrites
    // them with NOT_SENT_TEXT.
    f.controls.editReview = QStringLiteral("review");
    f.controls.editTransfer = QStringLiteral("転送は終了しました。");

    // found chooses between a named connection and none; the address is applied in both cases.
    f.dialUp.connection = found ? std::optional(QStringLiteral("ppp0")) : std::nullopt;
    f.dialUp.address = address;
    f.monitor.pmnuSend_EClick();

    QVERIFY(f.sends.isEmpty());
    QCOMPARE(f.controls.editIP, NOT_CONNECTED_TEXT());
    QCOMPARE(f.controls.editReview, NOT_SENT_TEXT());
    QCOMPARE(f.controls.editTransfer, NOT_SENT_TEXT());
    // The request is dropped rather than kept, while the remembered addresses stay as they were.
    QVERIFY(!f.values.sendRequested);
    QCOMPARE(f.values.shownIp, FIRST_ADDRESS);
    QCOMPARE(f.values.lastIp, FIRST_ADDRESS);

    // The dropped request is not served when the same address comes back.
    f.dialUp.connect(FIRST_ADDRESS);
    f.monitor.timrCheckTimer();
    QVERIFY(f.sends.isEmpty());
}

// The three ways a user can ask for a send: the send button, and the start and end items of the
// send menu.
enum class Trigger { SendButton, StartItem, EndItem };

void ConnectionMonitorTest::triggers_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<bool>("startEnd");
    QTest::addColumn<bool>("scheduleDue");
    QTest::addColumn<MessageKind>("kindBefore");
    QTest::addColumn<int>("menuPopups");
    QTest::addColumn<int>("sends");
    QTest::addColumn<MessageKind>("sentKind");

    const auto start = MessageKind::StartMessage;
    const auto end = MessageKind::EndMessage;
    // With start and end messages on, the button only opens the menu; otherwise it sends the
    // current kind. A due schedule turns even the start item into an end message.
    QTest::newRow("button with start and end messages opens the menu")
        << Trigger::SendButton << true << false << start << 1 << 0 << start;
    QTest::newRow("button without them sends the current kind")
        << Trigger::SendButton << false << false << end << 0 << 1 << end;
    QTest::newRow("start item") << Trigger::StartItem << true << false << end << 0 << 1 << start;
    QTest::newRow("end item") << Trigger::EndItem << true << false << start << 0 << 1 << end;
    QTest::newRow("start item while the end message is due")
        << Trigger::StartItem << true << true << start << 0 << 1 << end;
}

void ConnectionMonitorTest::triggers()
{
    QFETCH(Trigger, trigger);
    QFETCH(bool, startEnd);
    QFETCH(bool, scheduleDue);
    QFETCH(MessageKind, kindBefore);
    QFETCH(int, menuPopups);
    QFETCH(int, sends);
    QFETCH(MessageKind, sentKind);
    MonitorFixture f;
    f.settleOnline(FIRST_ADDRESS);
    f.settings.startEndOn = startEnd;
    f.settings.timeScheduleOn = true;
    f.settings.durationText = QStringLiteral("9");
    // With a duration of 9, 7:45 is the due case and 7:30 the case that is not due, for the end
    // time the fake settings hold.
    f.clock.setTime(7, scheduleDue ? 45 : 30);
    // kindBefore is the kind left by earlier sends, so the rows can tell whether a trigger sent
    // that kind or set its own.
    f.values.sendKind = kindBefore;

    switch (trigger) {
    case Trigger::SendButton:
        f.monitor.bttnSendClick();
        break;
    case Trigger::StartItem:
        f.monitor.pmnuSend_SClick();
        break;
    case Trigger::EndItem:
        f.monitor.pmnuSend_EClick();
        break;
    }

    QCOMPARE(f.menuPopups, menuPopups);
    QCOMPARE(f.sends.size(), sends);
    if (sends > 0)
        QCOMPARE(f.sends[0].kind, sentKind);
    // Every trigger either sends at once or opens the menu, so none of them leaves a request
    // pending.
    QVERIFY(!f.values.sendRequested);
}

void ConnectionMonitorTest::schedule_data()
{
    QTest::addColumn<bool>("timeSchedule");
    QTest::addColumn<QString>("hourText");
    QTest::addColumn<QString>("minuteText");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("endMessageSent");

    QTest::newRow("due") << true << "7"
                         << "50" << 7 << 45 << true;
    QTest::newRow("not yet due") << true << "7"
                                 << "50" << 7 << 40 << false;
    QTest::newRow("due but no schedule") << false << "7"
                                         << "50" << 7 << 45 << false;
    // An empty hour falls back to 8, so the end is 8:50, and at 8:45 the sum 8:45 + 9 = 8:54
    // reaches it.
    QTest::newRow("hour not a number means 8") << true << ""
                                               << "50" << 8 << 45 << true;
    // A minute of "x" falls back to 0, so the end is 7:00, and at 6:55 the sum 6:55 + 9 = 7:04
    // reaches it.
    QTest::newRow("minute not a number means 0") << true << "7"
                                                 << "x" << 6 << 55 << true;
    // The fallbacks give 8:00, and at 7:55 the sum 7:55 + 9 = 8:04 reaches it.
    QTest::newRow("neither a number means 8:00") << true << "-"
                                                 << "" << 7 << 55 << true;
}

void ConnectionMonitorTest::schedule()
{
    QFETCH(bool, timeSchedule);
    QFETCH(QString, hourText);
    QFETCH(QString, minuteText);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(bool, endMessageSent);
    MonitorFixture f;
    f.settleOnline(FIRST_ADDRESS);
    f.settings.timeScheduleOn = timeSchedule;
    f.settings.hourText = hourText;
    f.settings.minuteText = minuteText;
    f.settings.durationText = QStringLiteral("9");
    f.clock.setTime(hour, minute);

    // The link is settled and unchanged, so only a due schedule can start a send on this tick.
    f.monitor.timrCheckTimer();

    QCOMPARE(f.sends.size(), endMessageSent ? 1 : 0);
    if (endMessageSent)
        QCOMPARE(f.sends[0].kind, MessageKind::EndMessage);
}

void ConnectionMonitorTest::tickDuringSendStartsNothing()
{
    MonitorFixture f;
    f.dialUp.connect(FIRST_ADDRESS);
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 1);
    f.controls.editTransfer = QStringLiteral("接続を要求しています。");

    // The settings window restarts the timer during the send; the address
    // changes, a request comes in and the end message falls due.
    f.controls.startCheckTimer();
    f.values.sendRequested = true;
    f.values.sendKind = MessageKind::EndMessage;
    f.settings.timeScheduleOn = true;
    f.settings.durationText = QStringLiteral("9");
    f.clock.setTime(7, 45);
    f.dialUp.connect(SECOND_ADDRESS);
    f.monitor.timrCheckTimer();

    // No second send starts. editIP follows the link, but currentIp and lastIp keep the running
    // send's address, and the request waits.
    QCOMPARE(f.sends.size(), 1);
    QCOMPARE(f.controls.editIP, SECOND_ADDRESS);
    QCOMPARE(f.values.currentIp, FIRST_ADDRESS);
    QCOMPARE(f.values.lastIp, FIRST_ADDRESS);
    QVERIFY(f.values.sendRequested);

    f.dialUp.disconnect();
    f.monitor.timrCheckTimer();
    // Unlike noConnection, a link lost during a send leaves the transfer field and the pending
    // request alone.
    QCOMPARE(f.controls.editIP, NOT_CONNECTED_TEXT());
    QCOMPARE(f.controls.editTransfer, QStringLiteral("接続を要求しています。"));
    QVERIFY(f.values.sendRequested);

    // The first check after the send serves what waited.
    f.dialUp.connect(SECOND_ADDRESS);
    f.endSend();
    f.values.sendKind = MessageKind::StartMessage;
    // With the schedule off, only the waiting request and the new address can start this send.
    f.settings.timeScheduleOn = false;
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 2);
    QCOMPARE(f.sends[1].address, SECOND_ADDRESS);
    QVERIFY(!f.values.sendRequested);
}

void ConnectionMonitorTest::menuChoiceDuringSend_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<MessageKind>("kindSending");
    QTest::addColumn<MessageKind>("kindChosen");

    QTest::newRow("end message chosen while the start message goes out")
        << Trigger::EndItem << MessageKind::StartMessage << MessageKind::EndMessage;
    QTest::newRow("start message chosen while the end message goes out")
        << Trigger::StartItem << MessageKind::EndMessage << MessageKind::StartMessage;
}

// The send menu stays open while a tick starts a send. A choice made in it
// then changes nothing of the running send, whose later reviews and ending
// go by its own kind, and is sent by the first check after it.
void ConnectionMonitorTest::menuChoiceDuringSend()
{
    QFETCH(Trigger, trigger);
    QFETCH(MessageKind, kindSending);
    QFETCH(MessageKind, kindChosen);
    MonitorFixture f;
    f.settleOnline(FIRST_ADDRESS);
    f.values.sendKind = kindSending;
    f.dialUp.connect(SECOND_ADDRESS);
    // The new address starts a send of kindSending, and that send is still running when the menu
    // item is clicked.
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 1);

    if (trigger == Trigger::StartItem)
        f.monitor.pmnuSend_SClick();
    else
        f.monitor.pmnuSend_EClick();

    QCOMPARE(f.sends.size(), 1);
    // The click starts nothing and leaves the running send's kind untouched.
    QCOMPARE(f.values.sendKind, kindSending);

    f.endSend();
    // endSend() has reset sendKind to the start message, so sending kindChosen shows that the
    // first tick after the send applies the stored choice.
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 2);
    QCOMPARE(f.sends[1].kind, kindChosen);
    QVERIFY(!f.values.sendRequested);
}

// What happens between a request and the next new address.
enum class Meanwhile {
    // Each value is one path that ends with no pending request before a new address arrives.
    EndChosenDuringSendThenStartAfterIt,
    EndChosenDuringSendThenLinkDown,
    EndItemWhileLinkDown,
    CommandLineEndWhileLinkDown,
};

void ConnectionMonitorTest::requestTakesItsKindAlong_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");

    QTest::newRow("end chosen during a send, then start after it")
        << Meanwhile::EndChosenDuringSendThenStartAfterIt;
    QTest::newRow("end chosen during a send, link down after it")
        << Meanwhile::EndChosenDuringSendThenLinkDown;
    QTest::newRow("end item while the link is down") << Meanwhile::EndItemWhileLinkDown;
    QTest::newRow("end asked for on the command line, link down")
        << Meanwhile::CommandLineEndWhileLinkDown;
}

// A request carries its kind: a newer request replaces it, and a request
// dropped because the link is down leaves no kind behind for the next
// address, which announces a server coming up.
void ConnectionMonitorTest::requestTakesItsKindAlong()
{
    QFETCH(Meanwhile, meanwhile);
    MonitorFixture f;
    f.settleOnline(FIRST_ADDRESS);

    switch (meanwhile) {
    case Meanwhile::EndChosenDuringSendThenStartAfterIt:
        f.dialUp.connect(SECOND_ADDRESS);
        f.monitor.timrCheckTimer();
        f.monitor.pmnuSend_EClick();
        f.endSend();
        f.sends.clear();
        // Once idle, the start item sends at once and replaces the end request made during the
        // send.
        f.monitor.pmnuSend_SClick();
        QCOMPARE(f.sends.size(), 1);
        QCOMPARE(f.sends[0].kind, MessageKind::StartMessage);
        f.endSend();
        break;
    case Meanwhile::EndChosenDuringSendThenLinkDown:
        f.dialUp.connect(SECOND_ADDRESS);
        f.monitor.timrCheckTimer();
        f.monitor.pmnuSend_EClick();
        f.endSend();
        f.dialUp.disconnect();
        // The tick finds no link and drops the request that was held since the send.
        f.monitor.timrCheckTimer();
        break;
    case Meanwhile::EndItemWhileLinkDown:
        f.dialUp.disconnect();
        // The end item with no link is dropped at once, as in noConnection.
        f.monitor.pmnuSend_EClick();
        break;
    case Meanwhile::CommandLineEndWhileLinkDown:
        // A request from the command line is set up here by writing the kind and the request flag
        // directly; the tick with no link drops both.
        f.values.sendKind = MessageKind::EndMessage;
        f.values.sendRequested = true;
        f.dialUp.disconnect();
        f.monitor.timrCheckTimer();
        break;
    }
    f.sends.clear();
    // Every path leaves no request behind.
    QVERIFY(!f.values.sendRequested);

    f.dialUp.connect(QStringLiteral("203.0.113.5"));
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 1);
    // A fresh address brings a start message, so no path has left the end kind behind.
    QCOMPARE(f.sends[0].kind, MessageKind::StartMessage);
}

void ConnectionMonitorTest::durationNotANumber()
{
    MonitorFixture f;
    // The duration text carries a trailing character that is not a digit, so it is not a whole
    // number.
    f.settings.durationText = QStringLiteral("9分");
    f.dialUp.connect(FIRST_ADDRESS);
    // With a request pending there is a reason to send, yet the throw must still come before any
    // send starts.
    f.values.sendRequested = true;

    try {
        f.monitor.timrCheckTimer();
        QFAIL("the check went on without an interval");
    } catch (const RivoError& error) {
        // The error message quotes the duration text exactly as it was entered.
        QCOMPARE(error.message(), QStringLiteral("'9分' は正しい整数値ではありません"));
    }
    QVERIFY(f.sends.isEmpty());
    // Nothing is recorded and the controls stay ready, so a later tick can try again.
    QVERIFY(f.values.lastIp.isEmpty());
    QVERIFY(f.controls.timerRunning);
    QVERIFY(f.controls.sendEnabled);
}

void ConnectionMonitorTest::transferThatCannotStart_data()
{
    // The ras column sets both rasOn and the timer state before the tick, so each row can check
    // that the state is kept.
    QTest::addColumn<bool>("ras");
    QTest::newRow("periodic check on") << true;
    QTest::newRow("periodic check off") << false;
}

void ConnectionMonitorTest::transferThatCannotStart()
{
    QFETCH(bool, ras);
    MonitorFixture f;
    f.settings.rasOn = ras;
    f.controls.timerRunning = ras;
    f.transferFailure = QStringLiteral("転送ファイルを書けません。");
    f.dialUp.connect(FIRST_ADDRESS);

    // The hook's RivoError passes out of the tick to the caller.
    QVERIFY_THROWS_EXCEPTION(RivoError, f.monitor.timrCheckTimer());
    // After the failed start, the send control is enabled, the timer is as it was, and the address
    // has not been taken into lastIp.
    QVERIFY(f.controls.sendEnabled);
    QCOMPARE(f.controls.timerRunning, ras);
    QVERIFY(f.values.lastIp.isEmpty());

    // The address still counts as new, so the next check tries again.
    f.transferFailure.clear();
    f.monitor.timrCheckTimer();
    QCOMPARE(f.sends.size(), 1);
}
