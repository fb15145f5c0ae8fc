/*
 * Checks the arithmetic that keeps sent chat lines under a server's flood limit. One table gives
 * the units a line costs, another the moments at which a series of lines may leave, and a last
 * test tells which costs can pass at all. The pacer holds no clock: the caller passes in the time,
 * asks for the next allowed moment and then reports the line as sent, and later answers build on
 * those reports.
 */
#include "commands/SendPacer.h"

#include <QtTest>

class TestSendPacer : public QObject {
    Q_OBJECT
private slots:
    void cost_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("bytesPerUnit");
        QTest::addColumn<int>("cost");
        const auto x = [](int n) {
            return QString(n, QLatin1Char('x'));
        };
        // Even an empty line costs one unit; otherwise each started 40 bytes cost one.
        QTest::newRow("empty") << QString() << 40 << 1;
        QTest::newRow("short") << QStringLiteral("hi") << 40 << 1;
        QTest::newRow("40 bytes") << x(40) << 40 << 1;
        QTest::newRow("41 bytes") << x(41) << 40 << 2;
        QTest::newRow("80 bytes") << x(80) << 40 << 2;
        QTest::newRow("81 bytes") << x(81) << 40 << 3;
        QTest::newRow("133 bytes") << x(133) << 40 << 4;
        QTest::newRow("160 bytes") << x(160) << 40 << 4;
        QTest::newRow("161 bytes") << x(161) << 40 << 5;
        QTest::newRow("200 bytes") << x(200) << 40 << 5;
        // Rounding up would give 6, but a line this long costs 0.
        QTest::newRow("201 bytes are refused as too long, uncounted") << x(201) << 40 << 0;
        QTest::newRow("UTF-8 bytes: 20 two-byte letters") << QString(20, QChar(0xE9)) << 40 << 1;
        QTest::newRow("UTF-8 bytes: 21 two-byte letters") << QString(21, QChar(0xE9)) << 40 << 2;
        // The command and name count too: 7 + 34 = 41 bytes, so 2 units, where the text alone
        // would cost 1.
        QTest::newRow("a whisper is costed whole") << (QStringLiteral("/w bob ") + x(34)) << 40 << 2;
        QTest::newRow("a join") << QStringLiteral("/join Kestrel Test") << 40 << 1;
        // An emote is charged for the whole line and again for its text: 1 + 1.
        QTest::newRow("an emote twice") << QStringLiteral("/me x") << 40 << 2;
        QTest::newRow("/emote as well") << QStringLiteral("/emote x") << 40 << 2;
        QTest::newRow("in any case") << QStringLiteral("/ME x") << 40 << 2;
        QTest::newRow("an emote without text once") << QStringLiteral("/me") << 40 << 1;
        QTest::newRow("an emote of spaces once") << QStringLiteral("/me    ") << 40 << 1;
        QTest::newRow("another command that starts alike") << QStringLiteral("/meow x") << 40 << 1;
        QTest::newRow("an emote of 80 bytes") << (QStringLiteral("/me ") + x(76)) << 40 << 4;
        // 81 bytes cost 3 units and the 77 bytes of text 2 more, which makes 5.
        QTest::newRow("an emote of 81 bytes reaches the limit")
            << (QStringLiteral("/me ") + x(77)) << 40 << 5;
        // The whole line has 46 bytes and costs 2; its text is counted as "a b", with the run of
        // spaces reduced to one, and adds 1.
        QTest::newRow("an emote's words with one space between")
            << (QStringLiteral("/me a") + QString(40, QLatin1Char(' ')) + QStringLiteral("b")) << 40 << 3;
        // The 161 bytes already cost 5 units, the full quota, so the text adds nothing.
        QTest::newRow("an emote refused whole is not counted again")
            << (QStringLiteral("/me ") + x(157)) << 40 << 5;
        QTest::newRow("an emote too long is uncounted") << (QStringLiteral("/me ") + x(197)) << 40 << 0;
        QTest::newRow("another unit size") << x(150) << 100 << 2;
    }
    void cost() {
        QFETCH(QString, line);
        QFETCH(int, bytesPerUnit);
        QFETCH(int, cost);
        FloodQuota quota;
        quota.bytesPerUnit = bytesPerUnit;
        QCOMPARE(SendPacer::cost(line, quota), cost);
    }

    // Lines sent at the moments the pacer gives, one after another, each asking at `asked`.
    void nextAllowedAt_data() {
        QTest::addColumn<QList<int>>("costs");
        QTest::addColumn<QList<qint64>>("asked");
        QTest::addColumn<QList<qint64>>("allowed");
        QTest::addColumn<int>("units");
        QTest::newRow("four units at once, the fifth a window later")
            << QList<int>{1, 1, 1, 1, 1} << QList<qint64>(5, 0) << QList<qint64>{0, 0, 0, 0, 6000} << 5;
        // The units in the window must stay below 5, so even 1 + 4 is too much and each line waits
        // for the one before it to expire.
        QTest::newRow("a four-unit line fills the window")
            << QList<int>{4, 1, 4} << QList<qint64>(3, 0) << QList<qint64>{0, 6000, 12000} << 5;
        // At 2000 the window holds 1 + 1 + 2. The last line needs two units freed, and the second
        // of them expires at 1000 + 6000.
        QTest::newRow("only as many old lines go as needed")
            << QList<int>{1, 1, 2, 2} << QList<qint64>{0, 1000, 2000, 2000}
            << QList<qint64>{0, 1000, 2000, 7000} << 5;
        QTest::newRow("one second more than the server")
            << QList<int>{4, 1} << QList<qint64>{0, 5999} << QList<qint64>{0, 6000} << 5;
        // A cost of 5 can't fit under a limit of 5, so the line goes once nothing is counted, and
        // then holds up the next for a full window.
        QTest::newRow("a line that never passes waits for an empty count")
            << QList<int>{1, 5, 1} << QList<qint64>(3, 0) << QList<qint64>{0, 6000, 12000} << 5;
        QTest::newRow("a server with a larger limit")
            << QList<int>{4, 4, 4} << QList<qint64>(3, 0) << QList<qint64>{0, 0, 6000} << 9;
    }
    void nextAllowedAt() {
        QFETCH(QList<int>, costs);
        QFETCH(QList<qint64>, asked);
        QFETCH(QList<qint64>, allowed);
        QFETCH(int, units);
        FloodQuota quota;
        quota.units = units;
        SendPacer pacer;
        pacer.setQuota(quota);
        qint64 last = 0;
        QList<qint64> got;
        for (qsizetype i = 0; i < costs.size(); ++i) {
            // Time must not run backwards: a line asks no earlier than the previous one left, even
            // if its `asked` is smaller.
            const qint64 at = qMax(last, pacer.nextAllowedAt(qMax(last, asked[i]), costs[i]));
            pacer.sent(at, costs[i]);
            got.append(at);
            last = at;
        }
        QCOMPARE(got, allowed);
    }

    void canPass() {
        SendPacer pacer;
        QVERIFY(pacer.canPass(4));
        // A line passes only if its cost is below the quota's units, so under the default of 5 the
        // largest is 4, and under 9 it is 8.
        QVERIFY(!pacer.canPass(5));
        FloodQuota quota;
        quota.units = 9;
        pacer.setQuota(quota);
        QVERIFY(pacer.canPass(8));
    }
};

QTEST_GUILESS_MAIN(TestSendPacer)
#include "tst_SendPacer.moc"
