#include "client/ChatLines.h"
#include "support/RecordingChatSink.h"

#include <QtTest>

namespace {
// One call on the sink: add (with a time stamp) or append, one or two texts.
struct Call {
    bool add;
    QString text1;
    quint32 colour1;
    QString text2;
    quint32 colour2;
};
} // namespace

Q_DECLARE_METATYPE(QList<Call>)

// The chat view's pieces put together into whole lines, each with its stamp and coloured runs, while the
// view behind gets every call as it was.
class TestChatLines : public QObject {
    Q_OBJECT

private slots:
    void makesWholeLines_data() {
        QTest::addColumn<QList<Call>>("calls");
        QTest::addColumn<QStringList>("lines"); // "S|" for a stamped line, then the runs as text/colour
        const QString e = LineEnd;
        QTest::newRow("one call") << QList<Call>{{true, QStringLiteral("hello") + e, 1, {}, 0}}
                                  << QStringList{QStringLiteral("S|hello/1")};
        QTest::newRow("talk in pieces")
            << QList<Call>{{true, QStringLiteral("<"), 1, {}, 0},
                           {false, QStringLiteral("bob"), 2, {}, 0},
                           {false, QStringLiteral("> "), 1, QStringLiteral("hi") + e, 3}}
            << QStringList{QStringLiteral("S|</1 bob/2 > /1 hi/3")};
        QTest::newRow("two lines in one text")
            << QList<Call>{{true, QStringLiteral("one") + e + QStringLiteral("two") + e, 4, {}, 0}}
            << QStringList{QStringLiteral("S|one/4"), QStringLiteral("|two/4")};
        QTest::newRow("open line stays open")
            << QList<Call>{{true, QStringLiteral("no end"), 4, {}, 0}} << QStringList{};
        QTest::newRow("empty line") << QList<Call>{{true, e, 4, {}, 0}} << QStringList{QStringLiteral("S|")};
        // Only CR LF ends a line: a lone CR, or one at the end of a text, stays in it.
        QTest::newRow("lone carriage returns")
            << QList<Call>{{true, QStringLiteral("a\rb\r\r") + e + QStringLiteral("c\r"), 4, {}, 0},
                           {false, QStringLiteral("\nd") + e, 4, {}, 0}}
            << QStringList{QStringLiteral("S|a\rb\r\r/4"), QStringLiteral("|c\r/4 \nd/4")};
        QTest::newRow("append without stamp") << QList<Call>{{false, QStringLiteral("kept") + e, 5, {}, 0}}
                                              << QStringList{QStringLiteral("|kept/5")};
    }

    void makesWholeLines() {
        QFETCH(QList<Call>, calls);
        QFETCH(QStringList, lines);
        RecordingChatSink view;
        ChatLines chatLines(&view);
        QStringList shown;
        connect(&chatLines, &ChatLines::lineShown, this, [&shown](const ChatLine& line) {
            QStringList runs;
            for (const ChatLine::Run& run : line.runs)
                runs << run.text + QLatin1Char('/') + QString::number(run.colour);
            const bool stamped = QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] $"))
                                     .match(line.stamp)
                                     .hasMatch();
            QVERIFY(stamped || line.stamp.isEmpty());
            shown << (stamped ? QStringLiteral("S|") : QStringLiteral("|")) + runs.join(QLatin1Char(' '));
        });
        QString expectedView;
        for (const Call& call : calls) {
            if (call.add)
                chatLines.addChatText(call.text1, call.colour1, call.text2, call.colour2);
            else
                chatLines.appendChatText(call.text1, call.colour1, call.text2, call.colour2);
            expectedView += call.text1 + call.text2;
        }
        QCOMPARE(shown, lines);
        // The view got everything as it was sent.
        QCOMPARE(view.text(), expectedView);
        QCOMPARE(chatLines.length(), view.length());
    }

    // Without a view behind it, a clear prints its notice and counts afresh.
    void clearsWithoutAView() {
        ChatLines chatLines;
        QStringList shown;
        connect(&chatLines, &ChatLines::lineShown, this,
                [&shown](const ChatLine& line) { shown << line.text(); });
        chatLines.addChatText(QStringLiteral("a line") + LineEnd, 0);
        QVERIFY(chatLines.length() > 0);
        chatLines.clearBuffers();
        QCOMPARE(shown, (QStringList{QStringLiteral("a line"), QStringLiteral("Every buffer cleared.")}));
        QCOMPARE(chatLines.length(),
                 qsizetype(QStringLiteral("[00:00:00] Every buffer cleared.").size() + 2));
    }
};

QTEST_GUILESS_MAIN(TestChatLines)
#include "tst_ChatLines.moc"
