/*
 * Checks the bytes that Payload builds from integers, strings and raw data. Each data row holds a
 * function that fills a fresh Payload, and the result of toByteArray is compared with the expected
 * bytes. A last test reads one builder twice to show that reading does not end or reset it.
 */
#include "net/Payload.h"

#include <QtTest>

#include <functional>

using Build = std::function<void(Payload&)>;
// Lets QTest keep the function in a data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(Build)

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace

class TestPayload : public QObject {
    Q_OBJECT
private slots:
    void fields_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("u32 1") << Build([](Payload& p) { p.u32(1); }) << Hex("01000000");
        QTest::newRow("u32 high bit") << Build([](Payload& p) { p.u32(0xDEADBEEF); }) << Hex("EFBEADDE");
        QTest::newRow("u32 little-endian") << Build([](Payload& p) { p.u32(0x01020304); }) << Hex("04030201");
        QTest::newRow("u16 0x1234") << Build([](Payload& p) { p.u16(0x1234); }) << Hex("3412");
        QTest::newRow("u16 little-endian") << Build([](Payload& p) { p.u16(0xABCD); }) << Hex("CDAB");
        // The field methods can be chained because each call adds to the same builder, in call
        // order.
        QTest::newRow("u8 0 and 255") << Build([](Payload& p) { p.u8(0).u8(255); }) << Hex("00FF");
        QTest::newRow("string") << Build([](Payload& p) { p.string("L"); }) << Hex("4C00");
        QTest::newRow("empty string") << Build([](Payload& p) { p.string(""); }) << Hex("00");
        // The explicit length keeps the zero inside the data; string() then adds one more as
        // terminator, while raw() adds none.
        QTest::newRow("string keeps an inner zero")
            << Build([](Payload& p) { p.string(QByteArray("a\0b", 3)); }) << Hex("61006200");
        QTest::newRow("raw") << Build([](Payload& p) { p.raw("PX2D"); }) << Hex("50583244");
        QTest::newRow("raw, empty") << Build([](Payload& p) { p.raw(QByteArray()); }) << QByteArray();
        QTest::newRow("nothing") << Build([](Payload&) {}) << QByteArray();
        QTest::newRow("fields in order")
            << Build([](Payload& p) { p.u32(1).string("L").u16(2); }) << Hex("01000000 4C00 0200");
    }
    void fields() {
        QFETCH(Build, build);
        QFETCH(QByteArray, payload);
        Payload built;
        build(built);
        QCOMPARE(built.toByteArray(), payload);
    }

    void eachCallAddsToTheSameBuilder() {
        Payload payload;
        payload.u8(1);
        // This copy must keep its one byte when the builder grows, so a result already handed out
        // is not changed by later fields.
        const QByteArray first = payload.toByteArray();
        payload.u8(2);
        QCOMPARE(first, Hex("01"));
        QCOMPARE(payload.toByteArray(), Hex("0102"));
    }
};

QTEST_GUILESS_MAIN(TestPayload)
#include "tst_Payload.moc"
