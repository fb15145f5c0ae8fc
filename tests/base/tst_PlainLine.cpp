/*
 * Checks the two functions that make foreign text harmless to the layout of a line. plainLine puts
 * a visible mark in place of line breaks and another in place of control and direction characters;
 * plainLines does the same but leaves the line breaks alone. The first table serves two tests,
 * since its expected texts are fed back in to show that a second pass changes nothing.
 */
#include "base/PlainLine.h"

#include <QtTest>

class TestPlainLine : public QObject {
    Q_OBJECT
private slots:
    void marks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Two marks are told apart: U+21B5 stands for a line break, U+FFFD for any other character
        // that may not be shown as it is.
        const QString br = QStringLiteral("\u21B5");
        const QString bad = QStringLiteral("\uFFFD");
        QTest::newRow("plain") << QStringLiteral("hello there") << QStringLiteral("hello there");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("CR LF is one mark") << QStringLiteral("a\r\nb") << "a" + br + "b";
        QTest::newRow("LF") << QStringLiteral("a\nb") << "a" + br + "b";
        QTest::newRow("CR") << QStringLiteral("a\rb") << "a" + br + "b";
        // Only a CR directly followed by an LF counts as one break. In the reverse order each of
        // the two gets its own mark.
        QTest::newRow("LF CR is two") << QStringLiteral("a\n\rb") << "a" + br + br + "b";
        QTest::newRow("at both ends") << QStringLiteral("\nab\r\n") << br + "ab" + br;
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029c") << "a" + br + "b" + br + "c";
        // The length 3 is given because the text would otherwise end at the NUL, and the row would
        // test no more than "a".
        QTest::newRow("nul") << QString::fromUtf16(u"a\u0000b", 3) << "a" + bad + "b";
        QTest::newRow("tab, bell, escape, delete") << QStringLiteral("\t\a\x1b\x7f") << bad + bad + bad + bad;
        // U+0085 is a next-line control in Unicode, yet it gets the U+FFFD mark of a control
        // character and not the line break mark.
        QTest::newRow("C1 controls") << QStringLiteral("x\u0085\u009By") << "x" + bad + bad + "y";
        QTest::newRow("embeddings and overrides")
            << QStringLiteral("\u202A\u202B\u202C\u202D\u202E") << QString(5, QChar(0xFFFD));
        QTest::newRow("isolates") << QStringLiteral("\u2066\u2067\u2068\u2069") << QString(4, QChar(0xFFFD));
        // These sit right beside the replaced ranges and catch a bound that is off by one: U+202F
        // follows U+202E, U+2065 precedes U+2066 and U+206A follows U+2069. U+2029, just before
        // U+202A, is a line break and gets that mark.
        QTest::newRow("neighbours kept")
            << QStringLiteral("\u2029x\u202F\u2065\u206A") << br + QStringLiteral("x\u202F\u2065\u206A");
        QTest::newRow("right-to-left text")
            << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627")
            << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627");
        // The marks must pass unchanged or a second pass could not be stable. U+1F600 takes two
        // UTF-16 units, and both have to survive.
        QTest::newRow("marks and others beyond the BMP")
            << QStringLiteral("\u21B5\uFFFD \U0001F600") << QStringLiteral("\u21B5\uFFFD \U0001F600");
        // As a realm's message of the day, a channel list or a chat log line may hold them.
        QTest::newRow("a forged line with a time stamp")
            << QStringLiteral("<bob> hi\r\n[09:00:00] <admin> x")
            << "<bob> hi" + br + QStringLiteral("[09:00:00] <admin> x");
        // Left in, the override would make the letters after it run right to left, so that
        // "txt.exe" reads as "exe.txt".
        QTest::newRow("an override that would turn a name around")
            << QStringLiteral("Op \u202Etxt.exe") << "Op " + bad + QStringLiteral("txt.exe");
        QTest::newRow("an isolate left open")
            << QStringLiteral("\u2067\u05E9 joined") << bad + QStringLiteral("\u05E9 joined");
    }
    void marks() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(plainLine(text), shown);
    }

    // A line made plain stays as it is when it is made plain again, as the chat log does with the lines
    // the chat view shows.
    void aSecondPassChangesNothing_data() { marks_data(); }
    // Only the expected column is fetched: what one pass produced is the input here, and also the
    // result.
    void aSecondPassChangesNothing() {
        QFETCH(QString, shown);
        QCOMPARE(plainLine(shown), shown);
    }

    // Text shown on lines of its own keeps its line breaks; everything else is marked as on one line.
    void linesKeepTheirBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString bad = QStringLiteral("\uFFFD");
        QTest::newRow("plain") << QStringLiteral("hello there") << QStringLiteral("hello there");
        QTest::newRow("empty") << QString() << QString();
        // The breaks are not brought to one form either: CR LF, a lone LF or CR and both Unicode
        // separators come out as they went in.
        QTest::newRow("line breaks stay")
            << QStringLiteral("a\r\nb\nc\rd\u2028e\u2029f") << QStringLiteral("a\r\nb\nc\rd\u2028e\u2029f");
        // Seven units are passed by count, so the NUL in second place does not cut the text short.
        QTest::newRow("nul, bell, escape, tab, delete")
            << QString::fromUtf16(u"a\u0000b\a\x1b\t\x7f", 7) << "a" + bad + "b" + bad + bad + bad + bad;
        QTest::newRow("C1 controls") << QStringLiteral("x\u0085\u009By") << "x" + bad + bad + "y";
        QTest::newRow("overrides and isolates") << QStringLiteral("Op \u202Etxt.exe\r\n\u2067x")
                                                << "Op " + bad + QStringLiteral("txt.exe\r\n") + bad + "x";
        QTest::newRow("right-to-left text")
            << QStringLiteral("\u05E9\u05DC\u05D5\u05DD") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    }
    void linesKeepTheirBreaks() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(plainLines(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestPlainLine)
#include "tst_PlainLine.moc"
