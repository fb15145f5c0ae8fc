#include "commands/LineSplitter.h"

#include <QtTest>

class TestLineSplitter : public QObject {
    Q_OBJECT
private slots:
    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("pieces");

        const QString a199(199, QLatin1Char('a'));
        const QString b100(100, QLatin1Char('b'));
        const QString x200(200, QLatin1Char('x'));
        QTest::newRow("short") << QStringLiteral("hello there") << QStringList{"hello there"};
        QTest::newRow("empty") << QString() << QStringList{QString()};
        QTest::newRow("200 bytes fit") << x200 << QStringList{x200};
        QTest::newRow("cut at the last space that fits") << (a199 + " " + b100) << QStringList{a199, b100};
        QTest::newRow("a space right at the limit") << (x200 + " end") << QStringList{x200, "end"};
        QTest::newRow("the spaces at the cut are dropped")
            << (a199 + "     " + b100) << QStringList{a199, b100};
        QTest::newRow("words") << (QStringLiteral("word ").repeated(50).trimmed())
                               << QStringList{QStringLiteral("word ").repeated(40).trimmed(),
                                              QStringLiteral("word ").repeated(10).trimmed()};
        QTest::newRow("one long word is cut where it must")
            << QString(450, QLatin1Char('z'))
            << QStringList{QString(200, QLatin1Char('z')), QString(200, QLatin1Char('z')),
                           QString(50, QLatin1Char('z'))};
        QTest::newRow("a command is never cut")
            << (QStringLiteral("/w *bob ") + x200) << QStringList{QStringLiteral("/w *bob ") + x200};
        // 150 two-byte letters are 300 bytes: 100 of them fill a piece.
        QTest::newRow("bytes, not characters")
            << QString(150, QChar(0xE9)) << QStringList{QString(100, QChar(0xE9)), QString(50, QChar(0xE9))};
        QTest::newRow("a space found by bytes")
            << (QString(90, QChar(0xE9)) + " " + QString(60, QChar(0xE9)))
            << QStringList{QString(90, QChar(0xE9)), QString(60, QChar(0xE9))};
        const QString face = QStringLiteral("\U0001F600"); // four bytes, two UTF-16 units
        QTest::newRow("never inside a surrogate pair")
            << (QStringLiteral("a") + face.repeated(60))
            << QStringList{QStringLiteral("a") + face.repeated(49), face.repeated(11)};
        const QString accented = QStringLiteral("e\u0301"); // e and a combining acute: one letter
        QTest::newRow("never inside a letter with its accent")
            << (a199 + accented) << QStringList{a199, accented};
        QTest::newRow("a letter longer than a piece is cut between code points")
            << (QStringLiteral("e") + QString(150, QChar(0x0301)))
            << QStringList{QStringLiteral("e") + QString(99, QChar(0x0301)), QString(51, QChar(0x0301))};
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(QStringList, pieces);
        const QStringList got = LineSplitter::split(line);
        QCOMPARE(got, pieces);
        if (!line.startsWith(QLatin1Char('/'))) {
            for (const QString& piece : got)
                QVERIFY(piece.toUtf8().size() <= LineSplitter::MaxLineBytes);
        }
    }
};

QTEST_GUILESS_MAIN(TestLineSplitter)
#include "tst_LineSplitter.moc"
