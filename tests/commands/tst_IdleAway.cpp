#include "base/SessionState.h"
#include "base/Settings.h"
#include "base/SharedValues.h"
#include "commands/ChatSender.h"
#include "commands/IdleAway.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"

#include <QtTest>

Q_DECLARE_METATYPE(IdleType)

namespace {

constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;

// Message 0x0E as it goes on the wire: FF 0E, 16-bit length, the text and its 0 byte.
QByteArray chatFrame(const QByteArray& text) {
    const int length = 4 + text.size() + 1;
    QByteArray frame("\xFF\x0E", 2);
    frame.append(char(length & 0xFF)).append(char(length >> 8));
    return frame + text + '\0';
}

// The idle and away logic wired to a connected fake chat-server socket.
struct Rig {
    Settings settings;
    SharedValues shared;
    SessionState session;
    FakeClock clock{10 * Day};
    FakeSocket socket;
    RecordingChatSink chat;
    ChatSender sender{socket, settings, chat, clock};
    IdleAway idle{settings, shared, session, clock, sender};

    Rig() {
        settings.username = QStringLiteral("alice");
        settings.idleType = IdleType::Custom;
        settings.idleMessage = QStringLiteral("still here");
        socket.setState(FakeSocket::State::Connected);
        session.chatEntered = true;
    }
    // Idle-timer ticks one second apart.
    void idleTicks(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(IdleAway::IdleInterval);
            idle.onIdleTick();
        }
    }
};

} // namespace

class TestIdleAway : public QObject {
    Q_OBJECT
private slots:
    void idleMessageEveryThreeHundredTicks() {
        Rig rig;
        rig.idleTicks(299);
        QCOMPARE(rig.socket.sent.size(), 0);
        rig.idleTicks(1);
        QCOMPARE(rig.socket.sent, QList<QByteArray>{chatFrame("still here")});
        rig.idleTicks(299);
        QCOMPARE(rig.socket.sent.size(), 1);
        rig.idleTicks(1);
        QCOMPARE(rig.socket.sent.size(), 2);
        QCOMPARE(rig.socket.sent.last(), chatFrame("still here"));
    }

    void idleTypes_data() {
        QTest::addColumn<IdleType>("type");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("custom") << IdleType::Custom << QByteArray("still here");
        QTest::newRow("time") << IdleType::Time
                              << QByteArray(
                                     "Executed 2 hours, 0 minutes, 5 seconds ago; online for 3 minutes, "
                                     "1 seconds on a system with a 1 day, 2 hours, 3 minutes, 4 seconds "
                                     "uptime.");
        QTest::newRow("away") << IdleType::Away
                              << QByteArray("/away system running for 1 day, 2 hours, 3 minutes, 4 seconds "
                                            "(kestrel 2.0 (build 239))");
        QTest::newRow("other") << IdleType::Other << QByteArray("/users");
    }
    void idleTypes() {
        QFETCH(IdleType, type);
        QFETCH(QByteArray, text);
        Rig rig;
        rig.settings.idleType = type;
        rig.idleTicks(299);
        const qint64 now = Day + 2 * Hour + 3 * Minute + 4 * Second + 999;
        rig.clock.set(now);
        rig.shared.appStartTime = now - (2 * Hour + 5 * Second);
        rig.shared.connectedSince = now - (3 * Minute + Second + 500);
        rig.idle.onIdleTick();
        QCOMPARE(rig.socket.sent, QList<QByteArray>{chatFrame(text)});
    }

    // The line is dropped while the chat server is not connected, yet the count starts over.
    void idleCountRestartsWhileDisconnected() {
        Rig rig;
        rig.socket.setState(FakeSocket::State::Connecting);
        rig.idleTicks(300);
        QCOMPARE(rig.socket.sent.size(), 0);
        rig.socket.setState(FakeSocket::State::Connected);
        rig.idleTicks(299);
        QCOMPARE(rig.socket.sent.size(), 0);
        rig.idleTicks(1);
        QCOMPARE(rig.socket.sent, QList<QByteArray>{chatFrame("still here")});
    }

    // On a connection whose logon has not entered the chat, neither message goes out; the idle count
    // still starts over.
    void nothingBeforeTheChatIsEntered() {
        Rig rig;
        rig.session.chatEntered = false;
        rig.shared.lastActivityTime = 0; // as at start-up: "idle" since the machine started
        rig.idleTicks(300);
        rig.idle.onAwayTick();
        QCOMPARE(rig.socket.sent.size(), 0);

        rig.session.chatEntered = true;
        rig.idle.onAwayTick();
        QCOMPARE(rig.socket.sent.size(), 1);
        rig.idleTicks(299);
        QCOMPARE(rig.socket.sent.size(), 1);
        rig.idleTicks(1);
        QCOMPARE(rig.socket.sent.last(), chatFrame("still here"));
    }

    void awayBoundary_data() {
        QTest::addColumn<qint64>("idleFor");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::newRow("one ms short") << qint64(119999) << QList<QByteArray>{};
        QTest::newRow("two minutes") << qint64(120000)
                                     << QList<QByteArray>{
                                            chatFrame("/away alice has been idle for 2 minutes.")};
        QTest::newRow("an hour and a minute")
            << Hour + Minute + 59 * Second
            << QList<QByteArray>{chatFrame("/away alice has been idle for 1 hour and 1 minutes.")};
    }
    void awayBoundary() {
        QFETCH(qint64, idleFor);
        QFETCH(QList<QByteArray>, sent);
        Rig rig;
        rig.shared.lastActivityTime = rig.clock.now();
        rig.clock.advance(idleFor);
        rig.idle.onAwayTick();
        QCOMPARE(rig.socket.sent, sent);
    }

    // With the away notice off ([Idle] Away=no) nothing goes out, however long the user is idle; the
    // idle message still does.
    void theAwayNoticeCanBeOff() {
        Rig rig;
        rig.settings.awayNotice = false;
        rig.shared.lastActivityTime = rig.clock.now();
        rig.clock.advance(Hour);
        rig.idle.onAwayTick();
        rig.idleTicks(300);
        QCOMPARE(rig.socket.sent, QList<QByteArray>{chatFrame("still here")});
    }

    // The notice repeats at every tick while the user stays idle, each time with the longer duration.
    void awayRepeatsWithGrowingDuration() {
        Rig rig;
        rig.shared.lastActivityTime = rig.clock.now();
        for (int tick = 1; tick <= 6; ++tick) {
            rig.clock.advance(IdleAway::AwayInterval);
            rig.idle.onAwayTick();
        }
        // Idle for 45, 90, 135, 180, 225 and 270 seconds.
        QCOMPARE(rig.socket.sent, (QList<QByteArray>{chatFrame("/away alice has been idle for 2 minutes."),
                                                     chatFrame("/away alice has been idle for 3 minutes."),
                                                     chatFrame("/away alice has been idle for 3 minutes."),
                                                     chatFrame("/away alice has been idle for 4 minutes.")}));
        // Typing a line makes the user active again.
        rig.shared.lastActivityTime = rig.clock.now();
        rig.clock.advance(IdleAway::AwayInterval);
        rig.idle.onAwayTick();
        QCOMPARE(rig.socket.sent.size(), 4);
    }

    // The timers themselves, on the clock: the away notice at the first 45-second tick past two minutes
    // idle, the idle message at the 300th second, and nothing once they are stopped.
    void theTimersRunOnTheClock() {
        Rig rig;
        rig.shared.lastActivityTime = rig.clock.now();
        rig.idle.start();
        rig.idle.setIdleTimerRunning(true);
        QVERIFY(rig.idle.awayTimerRunning() && rig.idle.idleTimerRunning());
        rig.clock.advance(3 * IdleAway::AwayInterval - 1);
        QCOMPARE(rig.socket.sent.size(), 0);
        rig.clock.advance(1);
        QCOMPARE(rig.socket.sent, QList<QByteArray>{chatFrame("/away alice has been idle for 2 minutes.")});
        // Away ticks at 180, 225 and 270 seconds, then the idle message at 300.
        rig.clock.advance(300 * Second - 3 * IdleAway::AwayInterval - 1);
        QCOMPARE(rig.socket.sent.size(), 4);
        rig.clock.advance(1);
        QCOMPARE(rig.socket.sent.size(), 5);
        QCOMPARE(rig.socket.sent.last(), chatFrame("still here"));

        rig.idle.stop();
        QVERIFY(!rig.idle.awayTimerRunning() && !rig.idle.idleTimerRunning());
        rig.clock.advance(Hour);
        QCOMPARE(rig.socket.sent.size(), 5);
    }

    void thirtiethTalkSendsIdleMessage() {
        Rig rig;
        for (int talk = 1; talk <= 29; ++talk)
            rig.idle.countTalk();
        QCOMPARE(rig.socket.sent.size(), 0);
        rig.idle.countTalk();
        QCOMPARE(rig.socket.sent, QList<QByteArray>{chatFrame("still here")});
        for (int talk = 1; talk <= 29; ++talk)
            rig.idle.countTalk();
        QCOMPARE(rig.socket.sent.size(), 1);
        rig.idle.countTalk();
        QCOMPARE(rig.socket.sent.size(), 2);
    }

    void talksMessageSwitch_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void talksMessageSwitch() {
        QFETCH(bool, on);
        Rig rig;
        rig.settings.talksMessage = on;
        QCOMPARE(rig.idle.talksMessageOn(), on);
    }

    // Past 2^31 ms of uptime the durations keep counting up instead of wrapping negative.
    void durationsAfterTwentyFiveDays() {
        Rig rig;
        rig.settings.idleType = IdleType::Time;
        rig.idleTicks(299);
        const qint64 now = 25 * Day + 3 * Hour;
        rig.clock.set(now);
        rig.shared.appStartTime = 2147483647 - 1000;   // just before 2^31
        rig.shared.connectedSince = 2147483648 + 1000; // just after
        rig.shared.lastActivityTime = 0;
        rig.idle.onIdleTick();
        rig.idle.onAwayTick();
        // The first line costs the server's flood limit 4 units: the second waits for the send queue.
        rig.clock.advance(10000);
        QCOMPARE(
            rig.socket.sent,
            (QList<QByteArray>{
                chatFrame("Executed 6 hours, 28 minutes, 37 seconds ago; online for 6 hours, 28 minutes, 35 "
                          "seconds on a system with a 25 days, 3 hours, 0 minutes, 0 seconds uptime."),
                chatFrame("/away alice has been idle for 25 days, 3 hours and 0 minutes.")}));
    }
};

QTEST_GUILESS_MAIN(TestIdleAway)
#include "tst_IdleAway.moc"
