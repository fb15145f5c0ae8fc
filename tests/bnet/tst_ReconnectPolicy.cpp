/*
 * Runs ReconnectPolicy through tables of events, with time as a plain number of milliseconds
 * handed in by the test. A loss gives a delay only when the policy is on and a logon has come
 * since the last connect of the user's own or the last stop. The delays double from 5 s up to 300
 * s, and start again at 5 s after a logon that lasted 60 s, after a stop, or after the user's own
 * connect.
 */
#include "bnet/ReconnectPolicy.h"

#include <QtTest>

// The decisions of reconnecting, played as scripts of what happens to the connection.
class TestReconnectPolicy : public QObject {
    Q_OBJECT
private slots:
    void delays_data() {
        QTest::addColumn<bool>("enabled");
        // "user" (a connect of the user's own), "logon", "lost", "stop", or a number of seconds passing.
        QTest::addColumn<QStringList>("script");
        // For each "lost": the delay in seconds, or -1 for no try.
        QTest::addColumn<QList<int>>("delays");

        const QStringList tenLosses = {"user", "logon", "lost", "lost", "lost", "lost",
                                       "lost", "lost",  "lost", "lost", "lost", "lost"};
        // Doubling 160 s would give 320 s, so the seventh delay is cut to 300 s and stays there.
        // The losses follow one another without a logon between them, as failed tries do.
        QTest::newRow("doubling up to five minutes")
            << true << tenLosses << QList<int>{5, 10, 20, 40, 80, 160, 300, 300, 300, 300};
        // Round brackets make ten times -1, one for each loss; braces would make a list of the two
        // numbers 10 and -1.
        QTest::newRow("off") << false << tenLosses << QList<int>(10, -1);
        QTest::newRow("a first connect that never logs on is not retried")
            << true << QStringList{"user", "lost", "user", "lost"} << QList<int>{-1, -1};
        // The second logon lasts only 1 s, short of the 60 s needed, so the delay after it is 40 s
        // and not 5 s.
        QTest::newRow("failed tries go on doubling until a logon")
            << true
            << QStringList{"user", "logon", "lost", "5", "lost", "10", "lost", "20", "logon", "1", "lost"}
            << QList<int>{5, 10, 20, 40};
        QTest::newRow("a logon that stays up 60 s starts again at 5 s")
            << true << QStringList{"user", "logon", "lost", "lost", "lost", "logon", "60", "lost", "lost"}
            << QList<int>{5, 10, 20, 5, 10};
        QTest::newRow("59 s is not long enough")
            << true << QStringList{"user", "logon", "lost", "lost", "logon", "59", "lost"}
            << QList<int>{5, 10, 20};
        QTest::newRow("no tries after a stop (disconnect, exit, refused logon, account creation)")
            << true << QStringList{"user", "logon", "lost", "stop", "lost", "lost"} << QList<int>{5, -1, -1};
        // The logon after the stop lasts no time at all, so it is the stop that sets the delay
        // back to 5 s.
        QTest::newRow("a logon after a stop arms it again, from 5 s")
            << true << QStringList{"user", "logon", "lost", "lost", "stop", "logon", "lost"}
            << QList<int>{5, 10, 5};
        QTest::newRow("the user's connect starts the back-off afresh")
            << true << QStringList{"user", "logon", "lost", "lost", "lost", "user", "logon", "lost"}
            << QList<int>{5, 10, 20, 5};
        QTest::newRow("the user's connect that fails after a chain is not retried")
            << true << QStringList{"user", "logon", "lost", "user", "lost"} << QList<int>{5, -1};
    }
    void delays() {
        QFETCH(bool, enabled);
        QFETCH(QStringList, script);
        QFETCH(QList<int>, delays);
        ReconnectPolicy policy;
        policy.setEnabled(enabled);
        qint64 now = 1000000;
        QList<int> got;
        for (const QString& step : script) {
            if (step == QLatin1String("user")) {
                policy.userConnects();
            } else if (step == QLatin1String("logon")) {
                policy.loggedOn(now);
            } else if (step == QLatin1String("stop")) {
                policy.stop();
            } else if (step == QLatin1String("lost")) {
                const std::optional<qint64> delay = policy.connectionLost(now);
                got.append(delay ? int(*delay / 1000) : -1);
                // The division above drops a remainder: without this check a delay of 5400 ms
                // would pass as 5 s.
                QVERIFY(!delay || *delay % 1000 == 0);
            } else {
                bool number = false;
                now += step.toLongLong(&number) * 1000;
                // A step that is neither a known word nor a number, such as a misspelt one, fails
                // here instead of passing as zero seconds.
                QVERIFY2(number, qPrintable(step));
            }
        }
        QCOMPARE(got, delays);
    }

    void manyLossesNeverOverflow() {
        ReconnectPolicy policy;
        policy.setEnabled(true);
        policy.userConnects();
        policy.loggedOn(0);
        // Doubling 5000 ms without a limit would leave the range of qint64 at the 51st step.
        // value_or(0) lets a missing delay through the loop; the comparison behind the loop
        // demands one.
        for (int i = 0; i < 5000; ++i)
            QVERIFY(policy.connectionLost(i).value_or(0) <= ReconnectPolicy::MaxDelay);
        QCOMPARE(policy.connectionLost(0), std::optional<qint64>(ReconnectPolicy::MaxDelay));
    }
};

QTEST_GUILESS_MAIN(TestReconnectPolicy)
#include "tst_ReconnectPolicy.moc"
