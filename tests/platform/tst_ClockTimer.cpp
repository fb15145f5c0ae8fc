#include "platform/ClockTimer.h"
#include "platform/TickSource.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestClockTimer : public QObject {
    Q_OBJECT
private slots:
    // On a test's clock a timer fires at its exact moment, however the clock is moved there.
    void firesAtItsMoment() {
        FakeClock clock;
        ClockTimer timer(clock);
        timer.setSingleShot(true);
        QList<qint64> fired;
        connect(&timer, &ClockTimer::timeout, this, [&] { fired.append(clock.now()); });
        const qint64 start = clock.now();
        timer.start(1500);
        QCOMPARE(timer.dueAt(), start + 1500);
        clock.advance(1499);
        QVERIFY(fired.isEmpty());
        clock.advance(10000);
        QCOMPARE(fired, QList<qint64>{start + 1500});
        QVERIFY(!timer.isActive());
        QCOMPARE(clock.now(), start + 11499);
    }

    void repeatsEveryInterval() {
        FakeClock clock;
        ClockTimer timer(clock);
        QList<qint64> fired;
        connect(&timer, &ClockTimer::timeout, this, [&] { fired.append(clock.now()); });
        const qint64 start = clock.now();
        timer.start(1000);
        clock.advance(3500);
        QCOMPARE(fired, (QList<qint64>{start + 1000, start + 2000, start + 3000}));
        QVERIFY(timer.isActive());
        // Restarting counts the interval from now.
        timer.start();
        clock.advance(999);
        QCOMPARE(fired.size(), 3);
        clock.advance(1);
        QCOMPARE(fired.last(), start + 4500);
    }

    // After the machine slept, a repeating timer fires once and goes on from the moment it woke.
    void aJumpOfTheClockFiresOnce() {
        FakeClock clock;
        ClockTimer timer(clock);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        timer.start(1000);
        clock.set(clock.now() + 3600 * 1000);
        clock.advance(0);
        QCOMPARE(fired.size(), 1);
        QCOMPARE(timer.dueAt(), clock.now() + 1000);
    }

    void stoppedOrGoneTimersStayQuiet() {
        FakeClock clock;
        auto gone = std::make_unique<ClockTimer>(clock);
        ClockTimer stopped(clock);
        QSignalSpy stoppedFired(&stopped, &ClockTimer::timeout);
        gone->start(100);
        stopped.start(100);
        stopped.stop();
        gone.reset();
        clock.advance(1000);
        QCOMPARE(stoppedFired.size(), 0);
    }

    // Timers fire in the order of their moments, also when one starts another on the way.
    void timersFireInTheOrderOfTheirMoments() {
        FakeClock clock;
        ClockTimer late(clock), early(clock), chained(clock);
        for (ClockTimer* timer : {&late, &early, &chained})
            timer->setSingleShot(true);
        QStringList order;
        connect(&late, &ClockTimer::timeout, this, [&] { order.append(QStringLiteral("late")); });
        connect(&early, &ClockTimer::timeout, this, [&] {
            order.append(QStringLiteral("early"));
            chained.start(100);
        });
        connect(&chained, &ClockTimer::timeout, this, [&] { order.append(QStringLiteral("chained")); });
        late.start(300);
        early.start(100);
        clock.advance(1000);
        QCOMPARE(order,
                 (QStringList{QStringLiteral("early"), QStringLiteral("chained"), QStringLiteral("late")}));
    }

    // On the system's clock the event loop wakes the timer; a wake before its moment fires nothing.
    void runsOnTheSystemClock() {
        SystemTickSource ticks;
        ClockTimer timer(ticks);
        timer.setSingleShot(true);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        timer.start(60000);
        timer.fire();
        QCOMPARE(fired.size(), 0);
        QVERIFY(timer.isActive());
        timer.start(1);
        QTRY_COMPARE(fired.size(), 1);
        QVERIFY(ticks.now() >= timer.dueAt());
        QVERIFY(!timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestClockTimer)
#include "tst_ClockTimer.moc"
