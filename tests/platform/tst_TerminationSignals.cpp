#include "platform/TerminationSignals.h"

#include <QtTest>

#include <csignal>

namespace {
void ignore(int) {}

// The handler now in place for `signalNumber`.
void (*handlerOf(int signalNumber))(int) {
    struct sigaction current = {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}
} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    // A test run started in the background, or under nohup, may have inherited some of them ignored.
    void initTestCase() {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            signal(signalNumber, SIG_DFL);
    }

    void deliversTheSignalOnTheEventLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void deliversTheSignalOnTheEventLoop() {
        QFETCH(int, signalNumber);
        TerminationSignals termination;
        QVERIFY(termination.isActive());
        QSignalSpy received(&termination, &TerminationSignals::received);

        QVERIFY(raise(signalNumber) == 0);
        // Nothing happens inside the handler: the Qt signal waits for the event loop.
        QCOMPARE(received.count(), 0);
        QVERIFY(received.wait(5000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
        // One delivery per handler: a second signal of the kind takes its default action.
        QVERIFY(handlerOf(signalNumber) == SIG_DFL);
    }

    void signalsOfEachKindArriveInOrder() {
        TerminationSignals termination;
        QSignalSpy received(&termination, &TerminationSignals::received);
        QVERIFY(raise(SIGHUP) == 0);
        QVERIFY(raise(SIGTERM) == 0);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(0).at(0).toInt(), SIGHUP);
        QCOMPARE(received.at(1).at(0).toInt(), SIGTERM);
    }

    void leavesAnIgnoredSignalIgnored() {
        signal(SIGHUP, SIG_IGN);
        {
            TerminationSignals termination;
            QVERIFY(termination.isActive());
            QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
            QVERIFY(handlerOf(SIGTERM) != SIG_IGN);
            QSignalSpy received(&termination, &TerminationSignals::received);
            QVERIFY(raise(SIGHUP) == 0);
            QVERIFY(raise(SIGTERM) == 0);
            // A SIGHUP handled all the same would come first, as the two were raised in this order.
            QVERIFY(received.wait(5000));
            QCOMPARE(received.count(), 1);
            QCOMPARE(received.at(0).at(0).toInt(), SIGTERM);
        }
        QVERIFY(handlerOf(SIGHUP) == SIG_IGN);
        signal(SIGHUP, SIG_DFL);
    }

    void givesBackTheEarlierHandlers() {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            signal(signalNumber, ignore);
        {
            TerminationSignals termination;
            QVERIFY(termination.isActive());
            QVERIFY(handlerOf(SIGTERM) != ignore);
            // A second one stays out of the way of the first.
            TerminationSignals second;
            QVERIFY(!second.isActive());
        }
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            QVERIFY(handlerOf(signalNumber) == ignore);
        // And a new one can take over again.
        TerminationSignals again;
        QVERIFY(again.isActive());
        QSignalSpy received(&again, &TerminationSignals::received);
        QVERIFY(raise(SIGINT) == 0);
        QVERIFY(received.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_TerminationSignals.moc"
