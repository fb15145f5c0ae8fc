/*
 * Checks the wording that formatDuration gives for a number of milliseconds in the Seconds and
 * Minutes styles. The table holds one case per row, and the test function makes a single call for
 * each and compares the whole text. Units start at the largest one that is not zero, and smaller
 * ones stay even at zero. Only a leading day, hour or minute has a singular form.
 */
#include "commands/FormatDuration.h"

#include <QtTest>

namespace {
// The 64-bit type matters for the products below: 30 * Day is 2592000000, more than a signed
// 32-bit integer holds.
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;
} // namespace

// Makes the style known to Qt's metatype system, through which the test table stores its columns.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DurationStyle)

class TestFormatDuration : public QObject {
    Q_OBJECT
private slots:
    void formats_data() {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<DurationStyle>("style");
        QTest::addColumn<QString>("expected");

        const auto sec = DurationStyle::Seconds;
        // The cast is needed because Qt Test checks that a value has exactly its column's type; a
        // plain 0 would be an int.
        QTest::newRow("s: nothing") << qint64(0) << sec << "birth";
        QTest::newRow("s: under a second") << qint64(999) << sec << "birth";
        QTest::newRow("s: one second, still plural") << Second << sec << "1 seconds";
        QTest::newRow("s: milliseconds dropped") << 59 * Second + 999 << sec << "59 seconds";
        QTest::newRow("s: one minute") << Minute << sec << "1 minute, 0 seconds";
        QTest::newRow("s: one minute one second") << Minute + Second << sec << "1 minute, 1 seconds";
        QTest::newRow("s: two minutes") << 2 * Minute + 5 * Second << sec << "2 minutes, 5 seconds";
        QTest::newRow("s: one hour") << Hour << sec << "1 hour, 0 minutes, 0 seconds";
        QTest::newRow("s: hour and a minute") << Hour + Minute << sec << "1 hour, 1 minutes, 0 seconds";
        QTest::newRow("s: two hours") << 2 * Hour + 3 * Second << sec << "2 hours, 0 minutes, 3 seconds";
        QTest::newRow("s: just under a day") << Day - 1 << sec << "23 hours, 59 minutes, 59 seconds";
        QTest::newRow("s: one day") << Day << sec << "1 day, 0 hours, 0 minutes, 0 seconds";
        QTest::newRow("s: day hour minute second")
            << Day + Hour + Minute + Second << sec << "1 day, 1 hours, 1 minutes, 1 seconds";
        QTest::newRow("s: two days") << 2 * Day + 5 * Minute << sec
                                     << "2 days, 0 hours, 5 minutes, 0 seconds";
        QTest::newRow("s: 2^31 - 1 ms")
            << qint64(2147483647) << sec << "24 days, 20 hours, 31 minutes, 23 seconds";
        // One millisecond past the signed 32-bit range. The text equals the row above because both
        // drop to 2147483 whole seconds; a value wrapped to negative would give "birth".
        QTest::newRow("s: 2^31 ms") << qint64(2147483648) << sec
                                    << "24 days, 20 hours, 31 minutes, 23 seconds";
        // Cut to 32 bits, this would be 1000 ms. In full it is 4294968 s: 49 days (4233600), 17
        // hours (61200), 2 minutes (120) and 48 s.
        QTest::newRow("s: 2^32 + 1 s")
            << qint64(4294967296) + Second << sec << "49 days, 17 hours, 2 minutes, 48 seconds";
        QTest::newRow("s: thirty days") << 30 * Day << sec << "30 days, 0 hours, 0 minutes, 0 seconds";
        // Days are the largest unit, so they are not turned into months or years.
        QTest::newRow("s: ten years") << 3650 * Day + 1 << sec << "3650 days, 0 hours, 0 minutes, 0 seconds";
        QTest::newRow("s: largest 64-bit") << std::numeric_limits<qint64>::max() << sec
                                           << "106751991167 days, 7 hours, 12 minutes, 55 seconds";
        QTest::newRow("s: negative") << qint64(-5000) << sec << "birth";
        QTest::newRow("s: most negative") << std::numeric_limits<qint64>::min() << sec << "birth";

        const auto min = DurationStyle::Minutes;
        QTest::newRow("m: nothing") << qint64(0) << min << "";
        QTest::newRow("m: under a minute") << Minute - 1 << min << "";
        QTest::newRow("m: one minute") << Minute << min << "1 minute";
        // Seconds are cut off, not rounded: 119 s is still one minute.
        QTest::newRow("m: seconds dropped") << Minute + 59 * Second << min << "1 minute";
        QTest::newRow("m: two minutes") << 2 * Minute << min << "2 minutes";
        // In this style "and" stands before the minutes, and a comma is used only between days and
        // hours.
        QTest::newRow("m: one hour") << Hour << min << "1 hour and 0 minutes";
        QTest::newRow("m: hour and a minute") << Hour + Minute << min << "1 hour and 1 minutes";
        QTest::newRow("m: two hours") << 2 * Hour + 30 * Second << min << "2 hours and 0 minutes";
        QTest::newRow("m: one day") << Day << min << "1 day, 0 hours and 0 minutes";
        QTest::newRow("m: day hour minute") << Day + Hour + Minute << min << "1 day, 1 hours and 1 minutes";
        QTest::newRow("m: three days")
            << 3 * Day + 4 * Hour + 5 * Minute << min << "3 days, 4 hours and 5 minutes";
        QTest::newRow("m: 2^31 ms") << qint64(2147483648) << min << "24 days, 20 hours and 31 minutes";
        QTest::newRow("m: thirty days") << 30 * Day + Hour << min << "30 days, 1 hours and 0 minutes";
        QTest::newRow("m: negative") << qint64(-120000) << min << "";
    }
    void formats() {
        QFETCH(qint64, milliseconds);
        QFETCH(DurationStyle, style);
        QFETCH(QString, expected);
        QCOMPARE(formatDuration(milliseconds, style), expected);
    }
};

QTEST_GUILESS_MAIN(TestFormatDuration)
#include "tst_FormatDuration.moc"
