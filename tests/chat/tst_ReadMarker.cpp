/*
 * Drives ReadMarker over a plain QTextDocument with scripted appends, focus losses and clears,
 * then reads back which line carries the mark. The data rows are run by one loop that starts each
 * from an empty document and a new marker. A further test cuts lines off the top. No rule is
 * painted here: a line is known by its block's text and number.
 */
#include "chat/ReadMarker.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestReadMarker : public QObject {
    Q_OBJECT

    // Appends as the chat view does: at the end, each line ended by its line break.
    static void append(QTextDocument& document, const QString& text) {
        // A new cursor stands at position 0, so it must move to the end first. insertText turns
        // "\n" into a block break, so "a\n" leaves an empty last block that takes the next text.
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    }

    // An invalid block means no marked line; the stand-alone word keeps that apart from a marked
    // line with empty text.
    static QString marked(const ReadMarker& marker) {
        const QTextBlock line = marker.markedLine();
        return line.isValid() ? line.text() : QStringLiteral("(none)");
    }

private slots:
    // `steps`: "+text" appends, "\n" inside it ending lines; "-" is a loss of focus, "c" a clear. After
    // the steps, the line with the rule above it.
    void moves_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("marked");
        QTest::newRow("never lost focus") << QStringList{"+a\n", "+b\n"} << "(none)";
        QTest::newRow("lost focus, nothing came") << QStringList{"+a\n", "-"} << "(none)";
        QTest::newRow("the first line after") << QStringList{"+a\n", "-", "+b\n", "+c\n"} << "b";
        QTest::newRow("several lines at once") << QStringList{"+a\n", "-", "+b\nc\nd\n"} << "b";
        QTest::newRow("into an empty view") << QStringList{"-", "+a\n", "+b\n"} << "a";
        QTest::newRow("a line in pieces")
            << QStringList{"+a\n", "-", "+[ts] ", "+<bob> hi\n", "+c\n"} << "[ts] <bob> hi";
        QTest::newRow("moves on the next loss") << QStringList{"+a\n", "-", "+b\n", "-", "+c\n"} << "c";
        QTest::newRow("stays until a line comes") << QStringList{"+a\n", "-", "+b\n", "-"} << "(none)";
        QTest::newRow("two losses, one place") << QStringList{"+a\n", "-", "-", "+b\n"} << "b";
        // The line "b" was begun before the loss and is finished after it; the mark belongs to
        // that line, not to "c".
        QTest::newRow("a line open at the loss")
            << QStringList{"+a\n", "+b", "-", "+ end\n", "+c\n"} << "b end";
        QTest::newRow("cleared") << QStringList{"+a\n", "-", "+b\n", "c", "+d\n"} << "(none)";
        QTest::newRow("after a clear") << QStringList{"+a\n", "-", "+b\n", "c", "-", "+d\n"} << "d";
    }

    void moves() {
        QFETCH(QStringList, steps);
        QTextDocument document;
        ReadMarker marker(&document);
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1Char('+'))) {
                append(document, step.mid(1));
            } else if (step == QLatin1String("-")) {
                marker.moveToEnd();
            } else {
                // The document is emptied before the marker is told.
                document.clear();
                marker.clear();
            }
        }
        QTEST(marked(marker), "marked");
    }

    // Lines taken away at the top, as a bounded view does, leave the rule with its line.
    void staysWithItsLineWhenTheTopGoes() {
        QTextDocument document;
        ReadMarker marker(&document);
        append(document, QStringLiteral("a\nb\n"));
        marker.moveToEnd();
        append(document, QStringLiteral("c\nd\n"));
        QTextCursor top(&document);
        // Two blocks down with the anchor kept selects "a\nb\n", breaks included, so "c" moves
        // from block 2 to block 0.
        top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
        top.removeSelectedText();
        QCOMPARE(document.firstBlock().text(), QStringLiteral("c"));
        QCOMPARE(marked(marker), QStringLiteral("c"));
        QCOMPARE(marker.markedLine().blockNumber(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReadMarker)
#include "tst_ReadMarker.moc"
