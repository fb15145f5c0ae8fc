/*
 * Runs MessageReader through lists of read steps and compares what each step gave and the state
 * the reader ends in. A table row names its steps as text; Read() turns each into one call on the
 * same reader, so every step starts where the one before it stopped. A read that does not fit
 * takes nothing and clears ok(), and from then on reads give 0 or empty bytes. Reading up to a
 * zero byte or taking the rest is no failure at the end of the data.
 */
#include "net/HexText.h"
#include "net/MessageReader.h"

#include <QtTest>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Runs one read, named as in the tables ("u32", "bytes 3", "skip 2", ...), and tells what it gave:
// numbers in hex, bytes as hexText, a skip as "-".
QString Read(MessageReader& reader, const QString& step) {
    // A step is a name and, for some, a count after one space; a missing count is 0.
    const QStringList words = step.split(QLatin1Char(' '));
    const QString what = words.at(0);
    const qsizetype count = words.size() > 1 ? words.at(1).toLongLong() : 0;
    // Numbers come out in lower-case hex without leading zeros, so 0x01020304 reads as "1020304"
    // in the tables.
    if (what == QLatin1String("u8"))
        return QString::number(reader.u8(), 16);
    if (what == QLatin1String("u16"))
        return QString::number(reader.u16(), 16);
    if (what == QLatin1String("u32"))
        return QString::number(reader.u32(), 16);
    if (what == QLatin1String("u16be"))
        return QString::number(reader.u16BigEndian(), 16);
    if (what == QLatin1String("string"))
        return hexText(reader.string());
    if (what == QLatin1String("untilZero")) {
        // The suffix tells apart two cases with the same bytes: data ended by a zero byte, and
        // data that just ran out.
        bool foundZero = false;
        const QByteArray bytes = reader.readUntilZero(&foundZero);
        return hexText(bytes) + (foundZero ? QStringLiteral(" |0") : QStringLiteral(" |end"));
    }
    if (what == QLatin1String("bytes"))
        return hexText(reader.bytes(count));
    if (what == QLatin1String("rest"))
        return hexText(reader.rest());
    if (what == QLatin1String("skip")) {
        reader.skip(count);
        // A skip has no value to show; the dash keeps the results in step with the list of reads.
        return QStringLiteral("-");
    }
    // A misspelt step gives this text, so its row fails in the comparison instead of passing
    // unnoticed.
    return QStringLiteral("unknown step ") + step;
}

} // namespace

class TestMessageReader : public QObject {
    Q_OBJECT
private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<bool>("ok");
        // Counted from the first byte of the message, not from the start given to the reader.
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("atEnd");

        // Valid fields.
        QTest::newRow("u8") << Hex("FF 01") << 0 << QStringList{"u8", "u8"} << QStringList{"ff", "1"} << true
                            << 2 << true;
        QTest::newRow("u16 little-endian")
            << Hex("E017") << 0 << QStringList{"u16"} << QStringList{"17e0"} << true << 2 << true;
        // The same value as in the row before, from swapped bytes.
        QTest::newRow("u16 high byte first")
            << Hex("17E0") << 0 << QStringList{"u16be"} << QStringList{"17e0"} << true << 2 << true;
        QTest::newRow("u32 little-endian")
            << Hex("04030201 FF") << 0 << QStringList{"u32"} << QStringList{"1020304"} << true << 4 << false;
        QTest::newRow("u32 all bits")
            << Hex("FFFFFFFF") << 0 << QStringList{"u32"} << QStringList{"ffffffff"} << true << 4 << true;
        // Starting at 4 passes over a chat header. The four payload bytes read from there bring
        // the position to 8.
        QTest::newRow("from a start")
            << Hex("FF0F0800 2A000000") << 4 << QStringList{"u32"} << QStringList{"2a"} << true << 8 << true;
        // The position adds up to 4 + 3 + 2 + 1 = 10; the string counts three bytes because its
        // zero byte is taken too.
        QTest::newRow("fields in order")
            << Hex("01000000 616200 0200 7A") << 0 << QStringList{"u32", "string", "u16", "bytes 1"}
            << QStringList{"1", " 61 62", "2", " 7A"} << true << 10 << true;
        QTest::newRow("string takes its 0 byte") << Hex("6100 6200") << 0 << QStringList{"string", "string"}
                                                 << QStringList{" 61", " 62"} << true << 4 << true;
        // An empty string still uses up its zero byte, so 41 comes next. Its text equals that of a
        // failed read, and only ok() tells them apart.
        QTest::newRow("empty string") << Hex("00 41") << 0 << QStringList{"string", "rest"}
                                      << QStringList{"", " 41"} << true << 2 << true;
        QTest::newRow("skip") << Hex("01020304") << 0 << QStringList{"skip 3", "u8"} << QStringList{"-", "4"}
                              << true << 4 << true;
        QTest::newRow("bytes 0") << Hex("01") << 0 << QStringList{"bytes 0"} << QStringList{""} << true << 0
                                 << false;
        QTest::newRow("rest") << Hex("01 0203") << 1 << QStringList{"rest", "rest"}
                              << QStringList{" 02 03", ""} << true << 3 << true;
        // Three outcomes in a row: stopped at a zero byte, ran out after 62, and started at the
        // end. None of them is a failure.
        QTest::newRow("until zero stops at the 0 byte")
            << Hex("6100 62") << 0 << QStringList{"untilZero", "untilZero", "untilZero"}
            << QStringList{" 61 |0", " 62 |end", " |end"} << true << 3 << true;

        // Exactly at the end.
        QTest::newRow("u32 exactly at the end")
            << Hex("AA 01000000") << 1 << QStringList{"u32"} << QStringList{"1"} << true << 5 << true;
        QTest::newRow("string whose 0 is the last byte") << Hex("616263 00") << 0 << QStringList{"string"}
                                                         << QStringList{" 61 62 63"} << true << 4 << true;
        QTest::newRow("bytes up to the end")
            << Hex("010203") << 0 << QStringList{"bytes 3"} << QStringList{" 01 02 03"} << true << 3 << true;
        QTest::newRow("start at the end")
            << Hex("FF0F0400") << 4 << QStringList{"rest"} << QStringList{""} << true << 4 << true;

        // Short reads: nothing is taken, and every later read gives 0 or nothing.
        QTest::newRow("u32 of three bytes")
            << Hex("010203") << 0 << QStringList{"u32", "u8"} << QStringList{"0", "0"} << false << 0 << false;
        QTest::newRow("u16 of one byte")
            << Hex("01") << 0 << QStringList{"u16"} << QStringList{"0"} << false << 0 << false;
        QTest::newRow("u16be of one byte")
            << Hex("01") << 0 << QStringList{"u16be"} << QStringList{"0"} << false << 0 << false;
        // The failed second read leaves the position at 1, behind the byte that was read properly.
        QTest::newRow("u8 at the end")
            << Hex("01") << 0 << QStringList{"u8", "u8"} << QStringList{"1", "0"} << false << 1 << true;
        // Failure sticks: 61 00 would be a good string at position 1, but the short u32 comes
        // first and the later reads give nothing.
        QTest::newRow("later reads after a short one")
            << Hex("01 6100") << 0 << QStringList{"u32", "string", "rest", "untilZero"}
            << QStringList{"0", "", "", " |end"} << false << 0 << false;
        // The second step asks for one byte, which would fit, and still gets none.
        QTest::newRow("bytes past the end") << Hex("0102") << 0 << QStringList{"bytes 3", "bytes 1"}
                                            << QStringList{"", ""} << false << 0 << false;
        QTest::newRow("skip past the end") << Hex("0102") << 0 << QStringList{"skip 3", "u8"}
                                           << QStringList{"-", "0"} << false << 0 << false;
        // A negative count is a failure, unlike a count of 0, which gives nothing and leaves ok()
        // true.
        QTest::newRow("negative count")
            << Hex("0102") << 0 << QStringList{"bytes -1"} << QStringList{""} << false << 0 << false;
        // The reader has failed before its first read. The position is 0 and not 4, so two bytes
        // still count as remaining.
        QTest::newRow("start past the end")
            << Hex("FF0F") << 4 << QStringList{"u8", "rest"} << QStringList{"0", ""} << false << 0 << false;

        // No 0 byte.
        QTest::newRow("string without its 0 byte") << Hex("616263") << 0 << QStringList{"string", "u8"}
                                                   << QStringList{"", "0"} << false << 0 << false;
        // Only the failing read is undone: the first string took two bytes and the position stays
        // there.
        QTest::newRow("second string without its 0 byte")
            << Hex("6100 62") << 0 << QStringList{"string", "string"} << QStringList{" 61", ""} << false << 2
            << false;
        // The same bytes fail as a string, which needs its zero byte; here the end of the data
        // serves as well.
        QTest::newRow("until zero without one reads to the end")
            << Hex("616263") << 0 << QStringList{"untilZero"} << QStringList{" 61 62 63 |end"} << true << 3
            << true;

        // Empty.
        QTest::newRow("empty: u8") << QByteArray() << 0 << QStringList{"u8"} << QStringList{"0"} << false << 0
                                   << true;
        // ok() and atEnd() are separate: an empty message is at its end from the start, and the
        // u32 fails all the same.
        QTest::newRow("empty: u32") << QByteArray() << 0 << QStringList{"u32"} << QStringList{"0"} << false
                                    << 0 << true;
        QTest::newRow("empty: string")
            << QByteArray() << 0 << QStringList{"string"} << QStringList{""} << false << 0 << true;
        QTest::newRow("empty: until zero")
            << QByteArray() << 0 << QStringList{"untilZero"} << QStringList{" |end"} << true << 0 << true;
        QTest::newRow("empty: rest") << QByteArray() << 0 << QStringList{"rest"} << QStringList{""} << true
                                     << 0 << true;
        // Making a reader on an empty message is no failure in itself.
        QTest::newRow("empty: nothing read")
            << QByteArray() << 0 << QStringList{} << QStringList{} << true << 0 << true;
    }
    void reads() {
        QFETCH(QByteArray, message);
        QFETCH(int, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, results);
        QFETCH(bool, ok);
        QFETCH(int, position);
        QFETCH(bool, atEnd);

        MessageReader reader(message, start);
        QStringList got;
        for (const QString& step : steps)
            got.append(Read(reader, step));
        // Compared as a whole list, so a mismatch also names the index of the step that differs.
        QCOMPARE(got, results);
        QCOMPARE(reader.ok(), ok);
        QCOMPARE(reader.position(), qsizetype(position));
        QCOMPARE(reader.atEnd(), atEnd);
        // Must hold after a failure too: two bytes with a start of 4 end at position 0, so 2
        // remain.
        QCOMPARE(reader.remaining(), message.size() - reader.position());
    }

    // The reader keeps its own copy: the message may go away while it is read.
    void outlivesItsMessage() {
        // The temporary is gone after this line, so a reader that only pointed at the bytes would
        // read freed memory below.
        MessageReader reader(Hex("0100 6100"));
        QCOMPARE(reader.u16(), quint16(1));
        QCOMPARE(reader.string(), QByteArray("a"));
        QVERIFY(reader.ok());
    }
};

QTEST_GUILESS_MAIN(TestMessageReader)
#include "tst_MessageReader.moc"
