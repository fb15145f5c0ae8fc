/*
 * Checks a text search over a QTextDocument: which places match, how steps move from one match to
 * the next, and how the current match follows a position in the text. Qt Test runs the private
 * slots as tests, and one with a _data partner once for each row that partner adds. The tests
 * build a document, call search() and only then ask the same ChatSearch for starts(), step(),
 * showNear() or within(), since those answer from the last search. Offsets into the document and
 * indexes into starts() are different numbers, and the tests often turn one into the other.
 */
#include "chat/ChatSearch.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestChatSearch : public QObject {
    Q_OBJECT

    // The matched texts with the line each is on, "line:text", in the document's order.
    static QStringList found(const QTextDocument& document, const ChatSearch& search) {
        QStringList all;
        for (const int start : search.starts()) {
            // Starts count from the beginning of the document, so the block's own position is
            // taken off before cutting. In the chat of finds_data() a match at 20 lies in block 1,
            // which begins at 12, so mid(8, 5) gives "hello".
            const QTextBlock line = document.findBlock(start);
            all.append(QStringLiteral("%1:%2")
                           .arg(line.blockNumber())
                           .arg(line.text().mid(start - line.position(), search.length())));
        }
        return all;
    }

private slots:
    void finds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("matches");
        const QString chat = QStringLiteral("<bob> Hello\n<carol> hello hello\n<bob> shell\n\n<bob> bye");
        QTest::newRow("any case") << chat << "hello" << false << QStringList{"0:Hello", "1:hello", "1:hello"};
        QTest::newRow("in case") << chat << "Hello" << true << QStringList{"0:Hello"};
        QTest::newRow("inside words too")
            << chat << "ell" << false << QStringList{"0:ell", "1:ell", "1:ell", "2:ell"};
        QTest::newRow("not across lines") << chat << "Hello<carol>" << false << QStringList();
        // The search goes on from the end of a match: "aa" is found at 0 and 2, but not at 1.
        QTest::newRow("side by side, no overlap") << "aaaa"
                                                  << "aa" << false << QStringList{"0:aa", "0:aa"};
        QTest::newRow("nothing") << chat << "zebra" << false << QStringList();
        QTest::newRow("empty text") << chat << "" << false << QStringList();
        QTest::newRow("UTF-8 in any case")
            << QStringLiteral("caf\u00c9\ncaf\u00e9") << QStringLiteral("CAF\u00c9") << false
            << QStringList{QStringLiteral("0:caf\u00c9"), QStringLiteral("1:caf\u00e9")};
    }
    void finds() {
        QFETCH(QString, text);
        QFETCH(QString, wanted);
        QFETCH(bool, caseSensitive);
        QTextDocument document(text);
        ChatSearch search;
        search.search(document, wanted, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        QTEST(found(document, search), "matches");
        // A new search picks no match by itself. The index is then -1 and the place 0, which
        // cannot be mistaken for a match because places count from 1.
        QCOMPARE(search.current(), qsizetype(-1));
        QCOMPARE(search.currentFromNewest(), qsizetype(0));
    }

    // "u" a step up (Enter), "d" one down (Shift+Enter); the places shown, newest counted as 1.
    void steps_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("shown");
        // The matches in steps() start at 0, 8 and 14, so the newest has index 2. Three steps up
        // visit the indexes 2, 1 and 0, shown as 1, 2 and 3.
        QTest::newRow("up from the newest") << "uuu" << QList<int>{1, 2, 3};
        QTest::newRow("wraps at the top") << "uuuu" << QList<int>{1, 2, 3, 1};
        // With no match picked yet, both directions land on the newest one.
        QTest::newRow("down first: the newest too") << "d" << QList<int>{1};
        QTest::newRow("down wraps at the bottom") << "dd" << QList<int>{1, 3};
        QTest::newRow("up and down again") << "uud" << QList<int>{1, 2, 1};
    }
    void steps() {
        QFETCH(QString, keys);
        QFETCH(QList<int>, shown);
        QTextDocument document(QStringLiteral("x one\ny\nx two\nx three"));
        ChatSearch search;
        search.search(document, QStringLiteral("x"), Qt::CaseInsensitive);
        QCOMPARE(search.count(), qsizetype(3));
        QList<int> places;
        for (const QChar key : keys) {
            // The argument is true for a step down, towards newer matches. The position returned
            // has to be the start of the match that is now current.
            const int position = search.step(key == QLatin1Char('d'));
            QCOMPARE(position, search.starts().at(search.current()));
            places.append(int(search.currentFromNewest()));
        }
        QCOMPARE(places, shown);
    }

    void noMatchesNoSteps() {
        QTextDocument document(QStringLiteral("abc"));
        ChatSearch search;
        search.search(document, QStringLiteral("z"), Qt::CaseInsensitive);
        QCOMPARE(search.step(false), -1);
        QCOMPARE(search.current(), qsizetype(-1));
        search.showNear(2);
        QCOMPARE(search.current(), qsizetype(-1));
    }

    void showNearKeepsThePlace_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<qsizetype>("current");
        // Matches start at 0, 10 and 20.
        QTest::newRow("at a match") << 10 << qsizetype(1);
        // Between two matches the one before the position is taken, so 15 gives the match at 10.
        // In front of the first match there is none before, and index 0 is used.
        QTest::newRow("after one") << 15 << qsizetype(1);
        QTest::newRow("before the first") << -1 << qsizetype(0);
        QTest::newRow("past the last") << 99 << qsizetype(2);
    }
    void showNearKeepsThePlace() {
        QFETCH(int, position);
        // Nine characters and a break make ten positions a line, hence the starts 0, 10 and 20.
        QTextDocument document(QStringLiteral("x........\nx........\nx........"));
        ChatSearch search;
        search.search(document, QStringLiteral("x"), Qt::CaseSensitive);
        QCOMPARE(search.starts(), (QList<int>{0, 10, 20}));
        search.showNear(position);
        QTEST(search.current(), "current");
    }

    // A long view: the matches in sight are found among many by their places, and a word far up is
    // the one shown first when it is the newest.
    void aLongView() {
        QTextDocument document;
        QTextCursor end(&document);
        // Each text ends in a break, so line i is block i and one empty block is left at the end.
        for (int i = 0; i < 10000; ++i)
            end.insertText(i == 5000 ? QStringLiteral("[10:00:00] <bob> the needle is here\n")
                                     : QStringLiteral("[10:00:00] <bob> line %1 of hay\n").arg(i));
        ChatSearch search;
        search.search(document, QStringLiteral("NEEDLE"), Qt::CaseInsensitive);
        QCOMPARE(search.count(), qsizetype(1));
        const int at = search.step(false);
        QCOMPARE(document.findBlock(at).blockNumber(), 5000);

        search.search(document, QStringLiteral("hay"), Qt::CaseSensitive);
        QCOMPARE(search.count(), qsizetype(9999));
        const QTextBlock from = document.findBlockByNumber(7000);
        const QTextBlock to = document.findBlockByNumber(7040);
        const auto [first, past] = search.within(from.position(), to.position());
        QCOMPARE(past - first, qsizetype(40));
        QCOMPARE(document.findBlock(search.starts().at(first)).blockNumber(), 7000);
    }
};

QTEST_GUILESS_MAIN(TestChatSearch)
#include "tst_ChatSearch.moc"
