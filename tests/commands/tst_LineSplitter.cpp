/*
 * Checks how LineSplitter cuts a long line into pieces that fit a limit counted in UTF-8 bytes.
 * Each data row gives a line, a limit and the expected pieces, and one test function runs them
 * all. The rows go from plain ASCII, where bytes and characters agree, to letters of several
 * bytes, surrogate pairs and combining accents, where a cut must not fall inside a letter unless
 * the letter alone is too long. Lines that start with a slash stay whole.
 */
#include "commands/LineSplitter.h"

#include <QtTest>

class TestLineSplitter : public QObject {
    Q_OBJECT
private slots:
    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QStringList>("pieces");

        const int most = LineSplitter::MaxPieceBytes;
        const QString a158(158, QLatin1Char('a'));
        const QString a159(159, QLatin1Char('a'));
        const QString a160(160, QLatin1Char('a'));
        const QString b100(100, QLatin1Char('b'));
        const QString b139(139, QLatin1Char('b'));
        const QString x160(160, QLatin1Char('x'));
        const QString x200(200, QLatin1Char('x'));
        QTest::newRow("short") << QStringLiteral("hello there") << most << QStringList{"hello there"};
        QTest::newRow("empty") << QString() << most << QStringList{QString()};
        QTest::newRow("160 bytes fit") << x160 << most << QStringList{x160};
        // The space is byte 161, just past a full piece. The cut falls there and the space is
        // dropped, so the first piece keeps all 160 letters.
        QTest::newRow("300 characters: 160 and the rest, at a space")
            << (a160 + " " + b139) << most << QStringList{a160, b139};
        // Here the space is byte 160 and the b's start just past the limit, so the first piece
        // ends at 159 bytes.
        QTest::newRow("cut at the last space that fits")
            << (a159 + " " + b100) << most << QStringList{a159, b100};
        // The whole run of five goes, including the four that lie beyond the limit, so the second
        // piece starts with a letter.
        QTest::newRow("the spaces at the cut are dropped")
            << (a159 + "     " + b100) << most << QStringList{a159, b100};
        // Each word with its space takes 5 bytes, so 32 of them make 160 and the cut leaves 28 for
        // the second piece.
        QTest::newRow("words") << (QStringLiteral("word ").repeated(60).trimmed()) << most
                               << QStringList{QStringLiteral("word ").repeated(32).trimmed(),
                                              QStringLiteral("word ").repeated(28).trimmed()};
        QTest::newRow("no spaces: one long word is cut where it must")
            << QString(450, QLatin1Char('z')) << most
            << QStringList{QString(160, QLatin1Char('z')), QString(160, QLatin1Char('z')),
                           QString(130, QLatin1Char('z'))};
        // At 208 bytes this is well over the limit, yet it stays one piece because of its leading
        // slash.
        QTest::newRow("a command is never cut")
            << (QStringLiteral("/w *bob ") + x200) << most << QStringList{QStringLiteral("/w *bob ") + x200};
        QTest::newRow("a server that takes longer lines")
            << (x200 + " end") << 200 << QStringList{x200, QStringLiteral("end")};
        // 150 two-byte letters are 300 bytes: 80 of them fill a piece.
        QTest::newRow("bytes, not characters")
            << QString(150, QChar(0xE9)) << most
            << QStringList{QString(80, QChar(0xE9)), QString(70, QChar(0xE9))};
        // The space is at character 70 but byte 140. Mixing up the two counts would put the cut in
        // the wrong place.
        QTest::newRow("a space found by bytes")
            << (QString(70, QChar(0xE9)) + " " + QString(60, QChar(0xE9))) << most
            << QStringList{QString(70, QChar(0xE9)), QString(60, QChar(0xE9))};
        // 159 bytes and a two-byte letter make 161, so the letter moves to the next piece whole.
        QTest::newRow("a two-byte letter across the limit")
            << (a159 + QChar(0xE9)) << most << QStringList{a159, QString(QChar(0xE9))};
        QTest::newRow("a three-byte letter across the limit")
            << (a158 + QChar(0x20AC)) << most << QStringList{a158, QString(QChar(0x20AC))};
        const QString face = QStringLiteral("\U0001F600"); // four bytes, two UTF-16 units
        // One byte and 39 faces of four make 157; a fortieth would reach 161. The other 21 follow.
        QTest::newRow("never inside a surrogate pair")
            << (QStringLiteral("a") + face.repeated(60)) << most
            << QStringList{QStringLiteral("a") + face.repeated(39), face.repeated(21)};
        const QString accented = QStringLiteral("e\u0301"); // e and a combining acute: one letter
        // The plain e would fit as byte 160, but its accent would not, so both move on together.
        QTest::newRow("never inside a letter with its accent")
            << (a159 + accented) << most << QStringList{a159, accented};
        // This single letter takes 301 bytes, so it has to be broken: 1 + 79 * 2 is 159 bytes, and
        // the other 71 accents form the second piece.
        QTest::newRow("a letter longer than a piece is cut between code points")
            << (QStringLiteral("e") + QString(150, QChar(0x0301))) << most
            << QStringList{QStringLiteral("e") + QString(79, QChar(0x0301)), QString(71, QChar(0x0301))};
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(int, maxBytes);
        QFETCH(QStringList, pieces);
        const QStringList got = LineSplitter::split(line, maxBytes);
        QCOMPARE(got, pieces);
        // Tests the limit itself apart from the expected pieces. Commands are left out because
        // they may exceed it.
        if (!line.startsWith(QLatin1Char('/'))) {
            for (const QString& piece : got)
                QVERIFY(piece.toUtf8().size() <= maxBytes);
        }
    }
};

QTEST_GUILESS_MAIN(TestLineSplitter)
#include "tst_LineSplitter.moc"
