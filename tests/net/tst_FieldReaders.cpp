/*
 * Checks the functions that read integers, text and typed fields from raw bytes, above all on
 * input that is too short. There readInt32 tells the message box and returns 0, readInt32Quiet
 * just returns 0, readInt32Raw throws, and readInt16 both tells and throws. FakeMessageBox keeps
 * the texts in its informed list, so each test makes a fresh one.
 */
#include "net/FieldReaders.h"
#include "support/FakeMessageBox.h"

#include <QtTest>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace

class TestFieldReaders : public QObject {
    Q_OBJECT
private slots:
    void dwords_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enough");
        QTest::newRow("one") << Hex("01000000") << 1 << true;
        QTest::newRow("little-endian") << Hex("04030201") << 0x01020304 << true;
        QTest::newRow("signed") << Hex("FFFFFFFF") << -1 << true;
        QTest::newRow("lowest") << Hex("00000080") << int(0x80000000) << true;
        // The hex parser skips the blanks. 0D F0 AD BA read low byte first is 0xBAADF00D, and the
        // fifth byte is ignored.
        QTest::newRow("only the first four bytes") << Hex("0D F0 AD BA 99") << int(0xBAADF00D) << true;
        // Too few bytes give 0, not a value put together from the bytes that are there.
        QTest::newRow("three bytes") << Hex("010203") << 0 << false;
        QTest::newRow("empty") << QByteArray() << 0 << false;
    }
    void dwords() {
        QFETCH(QByteArray, data);
        QFETCH(int, value);
        QFETCH(bool, enough);

        FakeMessageBox box;
        // All three readers get the same bytes and must agree whenever there are enough of them.
        QCOMPARE(readInt32(data, box), value);
        QCOMPARE(box.informed,
                 enough ? QStringList() : QStringList{QStringLiteral("CVL(): String too short")});
        QCOMPARE(readInt32Quiet(data), value);
        if (enough) {
            QCOMPARE(readInt32Raw(data), value);
        } else {
            try {
                readInt32Raw(data);
                // Reached only if the reader returns instead of throwing.
                QFAIL("readInt32Raw read too few bytes");
            } catch (const FieldReadError& error) {
                QCOMPARE(error.number(), FieldReadError::SubscriptOutOfRange);
                QCOMPARE(error.source(), QStringLiteral("readInt32Raw"));
                QCOMPARE(error.description(), QStringLiteral("Subscript out of range"));
            }
        }
    }

    void words_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("value");
        // E0 17 is 0x17E0, that is 23 * 256 + 224 = 6112.
        QTest::newRow("6112") << Hex("E017") << 6112;
        QTest::newRow("signed") << Hex("FFFF") << -1;
        QTest::newRow("only the first two bytes") << Hex("0100 FF") << 1;
    }
    void words() {
        QFETCH(QByteArray, data);
        QFETCH(int, value);
        FakeMessageBox box;
        // Widening to int keeps the sign, so FF FF must arrive as -1 and not as 65535.
        QCOMPARE(int(readInt16(data, box)), value);
        QVERIFY(box.informed.isEmpty());
    }

    void wordTooShortTellsAndThrows_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("one byte") << Hex("01");
        QTest::newRow("empty") << QByteArray();
    }
    void wordTooShortTellsAndThrows() {
        QFETCH(QByteArray, data);
        // Declared outside the try block, as the text shown before the throw is checked after the
        // catch.
        FakeMessageBox box;
        try {
            readInt16(data, box);
            QFAIL("readInt16 read too few bytes");
        } catch (const FieldReadError& error) {
            QCOMPARE(error.number(), FieldReadError::SubscriptOutOfRange);
            QCOMPARE(error.source(), QStringLiteral("readInt16"));
        }
        QCOMPARE(box.informed, QStringList{QStringLiteral("CVI(): String too short")});
    }

    // Each byte gives a blank and two upper-case digits, so three bytes make nine characters, the
    // leading blank included.
    void hex_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("one byte below 0x10") << Hex("0A") << QStringLiteral(" 0A");
        QTest::newRow("three bytes") << Hex("FF0F00") << QStringLiteral(" FF 0F 00");
        QTest::newRow("upper case") << Hex("abcdef") << QStringLiteral(" AB CD EF");
    }
    void hex() {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        QCOMPARE(hexText(data), text);
    }

    void errorCarriesItsFields() {
        const FieldReadError error(3, QStringLiteral("fieldAt"),
                                   QStringLiteral("No definition for VarType 5"));
        QCOMPARE(error.number(), 3);
        QCOMPARE(error.source(), QStringLiteral("fieldAt"));
        QCOMPARE(error.description(), QStringLiteral("No definition for VarType 5"));
        // what() joins source and description with a colon and leaves the number out.
        QCOMPARE(QByteArray(error.what()), QByteArray("fieldAt: No definition for VarType 5"));
    }

    void readersAtAnOffset() {
        FakeMessageBox box;
        // The size is given because the text holds a zero byte; without it the array would end
        // after "ab". The zero is at offset 2 and the bytes 01 to 04 are at offsets 3 to 6.
        const QByteArray data("ab\0\x01\x02\x03\x04", 7);
        QCOMPARE(fieldAt(8, data, 0, box).toByteArray(), QByteArray("ab"));
        // Starting on the zero itself gives an empty text, not an error.
        QCOMPARE(fieldAt(8, data, 2, box).toByteArray(), QByteArray());
        // From the same offset, type 3 takes four bytes and type 2 takes two, both low byte first.
        QCOMPARE(fieldAt(3, data, 3, box).toInt(), 0x04030201);
        QCOMPARE(fieldAt(2, data, 3, box).toInt(), 0x0201);
        try {
            fieldAt(5, data, 0, box);
            QFAIL("no error");
        } catch (const FieldReadError& error) {
            QCOMPARE(error.number(), 3);
            QCOMPARE(error.source(), QStringLiteral("fieldAt"));
            QCOMPARE(error.description(), QStringLiteral("No definition for VarType 5"));
        }
        // The text has no zero within its two bytes. The one QByteArray keeps behind its data
        // doesn't count as an end, so the read throws.
        QVERIFY_THROWS_EXCEPTION(FieldReadError, stringAt(QByteArray("ab"), 0));
    }
};

QTEST_GUILESS_MAIN(TestFieldReaders)
#include "tst_FieldReaders.moc"
