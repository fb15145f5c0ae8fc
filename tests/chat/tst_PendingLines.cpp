/*
 * Checks a buffer that gathers coloured text for a document, kept as one string with colour runs,
 * web links and line stamps that point into it. Pieces are added in order, their line breaks
 * become paragraph separators, and the offsets of runs, links and stamps count in that converted
 * text. length() counts otherwise, with two for each break. Two helpers write the runs and links
 * as short strings, so that a whole list is compared at once and a failure shows all of it.
 */
#include "chat/PendingLines.h"

#include <QtTest>

namespace {
// The arguments of one add() call. Rows leave out the last member where the text needs no shaping
// engine.
struct Piece {
    QString text;
    quint32 colour = 0;
    bool simple = true;
};

// The lowest byte is red and the third one blue, so runsOf() prints them in hexadecimal as ff and
// ff0000.
constexpr quint32 Red = 0x0000FF;
constexpr quint32 Blue = 0xFF0000;

// "start+length:colour" for each run, with a "~" after a run drawn with the shaping engine.
QString runsOf(const PendingLines& lines) {
    QStringList runs;
    for (const PendingLines::Run& run : lines.runs())
        runs.append(QStringLiteral("%1+%2:%3%4")
                        .arg(run.start)
                        .arg(run.length)
                        .arg(run.colour, 0, 16)
                        .arg(run.simple ? QString() : QStringLiteral("~")));
    return runs.join(QLatin1Char(' '));
}

QString linksOf(const PendingLines& lines) {
    QStringList links;
    for (const PendingLines::Link& link : lines.links())
        links.append(QStringLiteral("%1+%2=%3").arg(link.start).arg(link.length).arg(link.address));
    return links.join(QLatin1Char(' '));
}
} // namespace

// Lets a list of pieces be a column of test data, which Qt stores by meta-type. The macro
// specialises a template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Piece)

class TestPendingLines : public QObject {
    Q_OBJECT
private slots:
    // The held text keeps every line break as one paragraph separator, so that its offsets are the
    // document's; runs of one colour merge, but never across a line break.
    void holdsTextAsTheDocumentWill_data() {
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("one colour merges")
            << QList<Piece>{{"[ts] ", Red}, {"hi", Red}} << QStringLiteral("[ts] hi")
            << QStringLiteral("0+7:ff") << qsizetype(7);
        QTest::newRow("colours apart")
            << QList<Piece>{{"<a> ", Red}, {"hi", Blue}} << QStringLiteral("<a> hi")
            << QStringLiteral("0+4:ff 4+2:ff0000") << qsizetype(6);
        // The colour is the same, but text that needs shaping may not join a run that does not.
        QTest::newRow("shaping apart")
            << QList<Piece>{{"a", Red}, {"\u0645", Red, false}} << QStringLiteral("a\u0645")
            << QStringLiteral("0+1:ff 1+1:ff~") << qsizetype(2);
        // CR and LF together become one separator at offset 1. No run covers it, so b begins a run
        // at 2. The text has three characters, while length() gives 1 + 2 + 1 = 4.
        QTest::newRow("a break splits a run") << QList<Piece>{{"a\r\nb", Red}} << QStringLiteral("a\u2029b")
                                              << QStringLiteral("0+1:ff 2+1:ff") << qsizetype(4);
        // Seven letters and seven breaks give 7 + 7 * 2 = 21. The CR LF at the end is one break,
        // and each letter starts at an even offset because a single separator stands between two.
        QTest::newRow("every kind of break")
            << QList<Piece>{{"a\rb\nc\u2028d\u2029e\uFDD0f\uFDD1g\r\n", Red}}
            << QStringLiteral("a\u2029b\u2029c\u2029d\u2029e\u2029f\u2029g\u2029")
            << QStringLiteral("0+1:ff 2+1:ff 4+1:ff 6+1:ff 8+1:ff 10+1:ff 12+1:ff") << qsizetype(21);
        // Printed apart, as two insertions would take them: two breaks.
        QTest::newRow("CR and LF in two pieces")
            << QList<Piece>{{"a\r", Red}, {"\nb", Red}} << QStringLiteral("a\u2029\u2029b")
            << QStringLiteral("0+1:ff 3+1:ff") << qsizetype(6);
        QTest::newRow("empty lines") << QList<Piece>{{"\r\n\r\n", Red}} << QStringLiteral("\u2029\u2029")
                                     << QString() << qsizetype(4);
        // The size is passed because the text contains a zero character, where fromUtf16() would
        // otherwise stop.
        QTest::newRow("other controls stay")
            << QList<Piece>{{QString::fromUtf16(u"a\0\t\x0b\x0c", 5), Red}}
            << QString::fromUtf16(u"a\0\t\x0b\x0c", 5) << QStringLiteral("0+5:ff") << qsizetype(5);
    }
    void holdsTextAsTheDocumentWill() {
        QFETCH(QList<Piece>, pieces);
        QFETCH(QString, text);
        QFETCH(QString, runs);
        QFETCH(qsizetype, length);
        PendingLines lines;
        for (const Piece& piece : pieces)
            lines.add(piece.text, piece.colour, piece.simple);
        QCOMPARE(lines.text(), text);
        QCOMPARE(runsOf(lines), runs);
        QCOMPARE(lines.length(), length);
        lines.clear();
        QVERIFY(lines.isEmpty());
        QCOMPARE(lines.length(), 0);
        QVERIFY(lines.runs().isEmpty());
    }

    // Web addresses are found within a line, without the punctuation that ends a sentence.
    void findsWebAddresses_data() {
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::addColumn<QString>("links");
        QTest::newRow("none") << QList<Piece>{{"time: 12:30 // soon", Red}} << QString();
        QTest::newRow("one") << QList<Piece>{{"see http://x.org/a, ok", Red}}
                             << QStringLiteral("4+14=http://x.org/a");
        // "<a> go" takes six characters and the break one, so the first link starts at 7. It is 18
        // long without the ")." after it, and seven more characters lead to the next link at 32.
        // The scheme is recognised in capitals, and the address keeps them.
        QTest::newRow("two, after a break")
            << QList<Piece>{{"<a> ", Blue}, {"go\r\nHTTPS://y.org/?q=1). and https://z.net", Red}}
            << QStringLiteral("7+18=HTTPS://y.org/?q=1 32+13=https://z.net");
        QTest::newRow("a scheme alone") << QList<Piece>{{"http:// is not one", Red}} << QString();
        QTest::newRow("other schemes") << QList<Piece>{{"ftp://x.org javascript://y", Red}} << QString();
    }
    void findsWebAddresses() {
        QFETCH(QList<Piece>, pieces);
        QFETCH(QString, links);
        PendingLines lines;
        for (const Piece& piece : pieces)
            lines.add(piece.text, piece.colour, piece.simple);
        QCOMPARE(linksOf(lines), links);
        for (const PendingLines::Link& link : lines.links())
            QCOMPARE(lines.text().mid(link.start, link.length), link.address);
    }

    // A line begun records where it starts and its stamp's length.
    void recordsWhereLinesStart() {
        PendingLines lines;
        QVERIFY(!lines.endsLine());
        // startLine() comes before the text of its line, as it records the offset reached so far.
        // The 5 is the length of "[ts] ".
        lines.startLine(5);
        lines.add(QStringLiteral("[ts] a\r\n"), Red, true);
        QVERIFY(lines.endsLine());
        lines.startLine(0);
        lines.add(QStringLiteral("b"), Red, true);
        QVERIFY(!lines.endsLine());
        QCOMPARE(lines.stamps().size(), 2);
        QCOMPARE(lines.stamps().at(0).start, 0);
        QCOMPARE(lines.stamps().at(0).length, 5);
        // Six characters and one separator put the second line at 7. Counted the way length()
        // does, it would be 8.
        QCOMPARE(lines.stamps().at(1).start, 7);
        QCOMPARE(lines.stamps().at(1).length, 0);
    }
};

QTEST_APPLESS_MAIN(TestPendingLines)
#include "tst_PendingLines.moc"
