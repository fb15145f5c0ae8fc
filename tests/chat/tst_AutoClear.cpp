/*
 * Checks checkAutoClear() on a recording sink: a view holding 10000 characters or more is cleared
 * once and gets a notice, while a shorter one is left alone.
 */
#include "chat/AutoClear.h"
#include "support/RecordingChatSink.h"

#include <QtTest>

class TestAutoClear : public QObject {
    Q_OBJECT
private slots:
    void clearsFromTheLimitOn_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("empty") << 0 << false;
        // The limit itself counts as full: 9999 characters stay, 10000 go.
        QTest::newRow("one short of the limit") << 9999 << false;
        QTest::newRow("at the limit") << 10000 << true;
        QTest::newRow("past the limit") << 25000 << true;
    }
    void clearsFromTheLimitOn() {
        QFETCH(int, length);
        QFETCH(bool, cleared);
        RecordingChatSink chat;
        chat.appendChatText(QString(length, QLatin1Char('x')), 0xFFFFFF);
        QCOMPARE(chat.length(), length);

        checkAutoClear(chat);

        QCOMPARE(chat.clearCount, cleared ? 1 : 0);
        if (cleared)
            QCOMPARE(chat.lines(), QStringList{QStringLiteral("Every buffer cleared.")});
        else
            QCOMPARE(chat.length(), length);
    }

    void aClearedViewIsNotClearedAgain() {
        RecordingChatSink chat;
        chat.appendChatText(QString(AutoClearLimit, QLatin1Char('x')), 0xFFFFFF);
        checkAutoClear(chat);
        // The first call leaves just the short notice, far below the limit, so the second finds
        // nothing to clear and the count stays 1.
        checkAutoClear(chat);
        QCOMPARE(chat.clearCount, 1);
    }
};

QTEST_GUILESS_MAIN(TestAutoClear)
#include "tst_AutoClear.moc"
