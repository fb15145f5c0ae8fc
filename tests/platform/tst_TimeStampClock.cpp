#include "platform/TimeStampClock.h"

#include <QDateTime>
#include <QtTest>

namespace {
// 2024-03-31 00:59:58 UTC, two seconds before the clocks of central Europe went forward.
constexpr qint64 BeforeChange = 1711846798000;
} // namespace

class TestTimeStampClock : public QObject {
    Q_OBJECT

    // A clock on a time and an offset of the test's choice, counting how often the offset is read.
    struct Fake {
        qint64 now = BeforeChange;
        int offset = 3600;
        int offsetReads = 0;
        TimeStampClock clock{[this] { return now; },
                             [this](qint64) {
                                 ++offsetReads;
                                 return offset;
                             }};
    };

private slots:
    void stampIsTheLocalTimeOfDay_data() {
        QTest::addColumn<qint64>("utcMs");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("east of UTC") << BeforeChange << 3600 << "[01:59:58] ";
        QTest::newRow("UTC") << BeforeChange + 999 << 0 << "[00:59:58] ";
        QTest::newRow("west, the day before") << BeforeChange << -5 * 3600 << "[19:59:58] ";
        QTest::newRow("half an hour") << BeforeChange << 5 * 3600 + 1800 << "[06:29:58] ";
        QTest::newRow("midnight") << qint64(1711843200000) << 0 << "[00:00:00] ";
        QTest::newRow("last second of the day") << qint64(1711843199999) << 0 << "[23:59:59] ";
        QTest::newRow("before 1970") << qint64(-1500) << 0 << "[23:59:58] ";
    }
    void stampIsTheLocalTimeOfDay() {
        QFETCH(qint64, utcMs);
        QFETCH(int, offset);
        QFETCH(QString, stamp);
        Fake fake;
        fake.now = utcMs;
        fake.offset = offset;
        QCOMPARE(fake.clock.timeStamp(), stamp);
    }

    // The offset is read once a minute, at the first stamp of the minute: a change of it shows from the
    // minute it happens in.
    void offsetIsReadOncePerMinute() {
        Fake fake;
        for (int i = 0; i < 1000; ++i)
            fake.clock.timeStamp();
        QCOMPARE(fake.offsetReads, 1);
        fake.now += 1500;
        fake.offset = 7200;                              // summer time from 01:00:00 UTC
        QCOMPARE(fake.clock.timeStamp(), "[01:59:59] "); // still the minute before the change
        QCOMPARE(fake.offsetReads, 1);
        fake.now += 500;
        QCOMPARE(fake.clock.timeStamp(), "[03:00:00] ");
        QCOMPARE(fake.offsetReads, 2);
        // The machine's clock set back: the offset is read again.
        fake.now -= 10 * 60 * 1000;
        fake.offset = 3600;
        QCOMPARE(fake.clock.timeStamp(), "[01:50:00] ");
        QCOMPARE(fake.offsetReads, 3);
    }

    void systemClockGivesTheLocalTime() {
        TimeStampClock clock;
        const QTime before = QTime::currentTime();
        const QString stamp = clock.timeStamp();
        const QTime after = QTime::currentTime();
        if (after < before)
            QSKIP("midnight passed");
        const QTime stamped = QTime::fromString(stamp.mid(1, 8), QStringLiteral("hh:mm:ss"));
        QVERIFY2(stamped.isValid() && stamp.size() == 11, qPrintable(stamp));
        QVERIFY2(stamped >= QTime(before.hour(), before.minute(), before.second()) && stamped <= after,
                 qPrintable(stamp));
    }

    // Another format gives the same local time in its own form; the default is the fast one's. `next`
    // is the stamp a second later.
    void formatShapesTheStamp_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("next");
        QTest::newRow("default") << TimeStampClock::DefaultFormat << 3600 << "[01:59:58] "
                                 << "[01:59:59] ";
        QTest::newRow("hours and minutes") << "hh:mm " << 3600 << "01:59 "
                                           << "01:59 ";
        QTest::newRow("west, the day before")
            << "<yyyy-MM-dd hh:mm:ss> " << -5 * 3600 << "<2024-03-30 19:59:58> "
            << "<2024-03-30 19:59:59> ";
        QTest::newRow("half an hour east") << "[HH:mm] " << 5 * 3600 + 1800 << "[06:29] "
                                           << "[06:29] ";
        QTest::newRow("quoted letters") << "hh'h'mm'm'ss" << 0 << "00h59m58"
                                        << "00h59m59";
        QTest::newRow("milliseconds") << "ss.zzz " << 0 << "58.250 "
                                      << "59.250 ";
        QTest::newRow("none") << "" << 0 << ""
                              << "";
    }
    void formatShapesTheStamp() {
        QFETCH(QString, format);
        QFETCH(int, offset);
        QFETCH(QString, stamp);
        QFETCH(QString, next);
        Fake fake;
        fake.offset = offset;
        fake.now = BeforeChange + 250;
        fake.clock.timeStamp();
        fake.clock.setFormat(format);
        QCOMPARE(fake.clock.format(), format);
        QCOMPARE(fake.clock.timeStamp(), stamp);
        fake.now += 1000;
        QCOMPARE(fake.clock.timeStamp(), next);
    }
};

QTEST_GUILESS_MAIN(TestTimeStampClock)
#include "tst_TimeStampClock.moc"
