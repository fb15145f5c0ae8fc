#include "base/Colours.h"

#include <QtTest>

class TestColours : public QObject {
    Q_OBJECT
private slots:
    void plainValuesHaveRedInTheLowByte_data() {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("red") << Colour::Red << QColor(255, 0, 0);
        QTest::newRow("green") << Colour::Green << QColor(0, 255, 0);
        QTest::newRow("blue") << quint32(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("yellow") << Colour::Yellow << QColor(255, 255, 0);
        QTest::newRow("cyan") << Colour::Cyan << QColor(0, 255, 255);
        QTest::newRow("mixed bytes") << quint32(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("black") << quint32(0) << QColor(0, 0, 0);
        QTest::newRow("top byte ignored") << quint32(0x7F00FF00) << QColor(0, 255, 0);
    }
    void plainValuesHaveRedInTheLowByte() {
        QFETCH(quint32, colour);
        QFETCH(QColor, expected);
        QCOMPARE(Colour::toQColor(colour), expected);
    }

    void noticesAreLightGrey() { QCOMPARE(Colour::toQColor(Colour::Notice), QColor(0xC8, 0xC8, 0xC8)); }

    // Windows draws its text colours dark on light ground; on the black view every system colour
    // must be light, the unknown ones too.
    void systemColoursAreReadableOnBlack_data() {
        QTest::addColumn<quint32>("colour");
        for (quint32 index : {0u, 1u, 5u, 7u, 8u, 13u, 15u, 17u, 18u, 21u, 30u, 99u, 0x7FFFFFFFu})
            QTest::addRow("system colour %u", index) << (0x80000000u | index);
    }
    void systemColoursAreReadableOnBlack() {
        QFETCH(quint32, colour);
        const QColor resolved = Colour::toQColor(colour);
        QVERIFY(resolved.isValid());
        QVERIFY2(resolved.lightness() >= 150, qPrintable(resolved.name()));
    }
};

QTEST_GUILESS_MAIN(TestColours)
#include "tst_Colours.moc"
