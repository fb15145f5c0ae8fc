/*
 * Checks that hexText() writes each byte as a space and two upper-case digits, so text for any
 * data starts with a space.
 */
#include "net/HexText.h"

#include <QtTest>

class TestHexText : public QObject {
    Q_OBJECT
private slots:
    void hex_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        // The leading zero stays: 0x0A gives "0A", not "A".
        QTest::newRow("one byte below 0x10") << QByteArray::fromHex("0A") << QStringLiteral(" 0A");
        QTest::newRow("three bytes") << QByteArray::fromHex("FF0F00") << QStringLiteral(" FF 0F 00");
        QTest::newRow("upper case") << QByteArray::fromHex("abcdef") << QStringLiteral(" AB CD EF");
    }
    void hex() {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        QCOMPARE(hexText(data), text);
    }
};

QTEST_GUILESS_MAIN(TestHexText)
#include "tst_HexText.moc"
