/*
 * Checks how a 32-bit colour value becomes a QColor and how it is made readable on black. Plain
 * values and values with the top bit set, which stand for Windows system colours, go through
 * toQColor. The onBlack rows build on that: each result is measured with contrastOnBlack and
 * compared with what toQColor gives. The last table pins contrastOnBlack itself to known ratios,
 * so the readability rows can lean on it.
 */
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
        // Three different bytes would show a swapped order: 0x56 is lowest and so red, 0x34 is
        // green and 0x12 blue.
        QTest::newRow("mixed bytes") << quint32(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("black") << quint32(0) << QColor(0, 0, 0);
        // Bit 31 is clear in 0x7F00FF00, so this is still a plain value although the rest of its
        // top byte is set.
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
        // The top bit is added below, so 5 becomes 0x80000005 and 0x7FFFFFFF becomes 0xFFFFFFFF.
        // 99 and 0x7FFFFFFF lie beyond the indexes Windows defines and must still give a valid,
        // light colour.
        for (quint32 index : {0u, 1u, 5u, 7u, 8u, 13u, 15u, 17u, 18u, 21u, 30u, 99u, 0x7FFFFFFFu})
            QTest::addRow("system colour %u", index) << (0x80000000u | index);
    }
    void systemColoursAreReadableOnBlack() {
        QFETCH(quint32, colour);
        const QColor resolved = Colour::toQColor(colour);
        QVERIFY(resolved.isValid());
        QVERIFY2(resolved.lightness() >= 150, qPrintable(resolved.name()));
    }

    // Every colour the program draws on its black areas reads at 4.5:1 at least; one that already does
    // is drawn as it is, one that does not is lightened no more than it needs.
    void everyTextReadsOnBlack_data() {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<bool>("kept");
        QTest::newRow("white") << Colour::White << true;
        QTest::newRow("grey") << Colour::Grey << true;
        QTest::newRow("green") << Colour::Green << true;
        QTest::newRow("red") << Colour::Red << true;
        QTest::newRow("yellow") << Colour::Yellow << true;
        QTest::newRow("cyan") << Colour::Cyan << true;
        QTest::newRow("notices") << Colour::Notice << true;
        QTest::newRow("button face") << quint32(0x8000000F) << true;
        QTest::newRow("whispers") << quint32(0x969696) << true;
        QTest::newRow("join and leave green") << quint32(0x008000) << false;
        QTest::newRow("plug blue") << quint32(0xFF0000) << false;
        QTest::newRow("dark red") << quint32(0x000080) << false;
        QTest::newRow("black") << quint32(0) << false;
    }
    void everyTextReadsOnBlack() {
        QFETCH(quint32, colour);
        QFETCH(bool, kept);
        const QColor drawn = Colour::onBlack(colour);
        QVERIFY2(Colour::contrastOnBlack(drawn) >= 4.5, qPrintable(drawn.name()));
        // QColor's == compares the colour model too, so a kept colour has to come back in the same
        // model that toQColor uses.
        QCOMPARE(drawn == Colour::toQColor(colour), kept);
        // The upper bound catches a colour lightened too far; the 0.2 above 4.5 leaves room for
        // the steps between colour values.
        if (!kept)
            QVERIFY2(Colour::contrastOnBlack(drawn) < 4.7, qPrintable(drawn.name()));
    }

    void contrastAsTheGuidelinesMeasureIt_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("contrast");
        QTest::newRow("white") << QColor(Qt::white) << 21.0;
        QTest::newRow("black") << QColor(Qt::black) << 1.0;
        // The ratio to black is (L + 0.05) / 0.05. Blue has a luminance L of 0.0722, which gives
        // 2.44 and is why plain blue has to be lightened above.
        QTest::newRow("pure blue") << QColor(0, 0, 255) << 2.44;
        QTest::newRow("dark green") << QColor(0, 128, 0) << 4.09;
    }
    void contrastAsTheGuidelinesMeasureIt() {
        QFETCH(QColor, colour);
        QFETCH(double, contrast);
        // The table holds ratios rounded to two decimals, so an exact comparison would fail: blue
        // is nearer 2.444.
        QVERIFY2(qAbs(Colour::contrastOnBlack(colour) - contrast) < 0.01,
                 qPrintable(QString::number(Colour::contrastOnBlack(colour))));
    }
};

QTEST_GUILESS_MAIN(TestColours)
#include "tst_Colours.moc"
