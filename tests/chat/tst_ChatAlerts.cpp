#include "chat/ChatAlerts.h"
#include "platform/Notifier.h"

#include <QtTest>

namespace {
struct RecordingNotifier : Notifier {
    QList<QPair<QString, QString>> sent;
    void notify(const QString& sender, const QString& text) override { sent.append({sender, text}); }
};
} // namespace

class TestChatAlerts : public QObject {
    Q_OBJECT

private slots:
    void alertsWhenTheLineAsksForUs_data() {
        QTest::addColumn<bool>("whisper");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ourAccount");
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<bool>("alerted");

        QTest::newRow("whisper, window behind") << true << "hi"
                                                << "alice" << false << true;
        QTest::newRow("whisper, window active") << true << "hi"
                                                << "alice" << true << false;
        QTest::newRow("whisper not naming us") << true << "anyone there?"
                                               << "alice" << false << true;
        QTest::newRow("talk naming us") << false << "hey alice, game?"
                                        << "alice" << false << true;
        QTest::newRow("talk naming us in capitals") << false << "ALICE!"
                                                    << "alice" << false << true;
        QTest::newRow("talk naming us inside a word") << false << "malice"
                                                      << "alice" << false << false;
        QTest::newRow("talk naming us among punctuation") << false << "@alice: game?"
                                                          << "alice" << false << true;
        QTest::newRow("talk naming us, window active") << false << "hey alice"
                                                       << "alice" << true << false;
        QTest::newRow("talk not naming us") << false << "hey bob"
                                            << "alice" << false << false;
        QTest::newRow("talk before we have a name") << false << "hey"
                                                    << "" << false << false;
    }

    void alertsWhenTheLineAsksForUs() {
        QFETCH(bool, whisper);
        QFETCH(QString, text);
        QFETCH(QString, ourAccount);
        QFETCH(bool, windowActive);
        QFETCH(bool, alerted);

        RecordingNotifier notifier;
        ChatAlerts alerts(notifier);
        const bool result = whisper
                                ? alerts.whisperReceived(QStringLiteral("bob"), text, windowActive)
                                : alerts.talkReceived(QStringLiteral("bob"), text, ourAccount, windowActive);
        QCOMPARE(result, alerted);
        if (alerted) {
            QCOMPARE(notifier.sent.size(), 1);
            QCOMPARE(notifier.sent.at(0).first, QStringLiteral("bob"));
            QCOMPARE(notifier.sent.at(0).second, text);
        } else {
            QVERIFY(notifier.sent.isEmpty());
        }
    }

    // The notification shows the sender and the line as the chat view does, each on its line.
    void notificationsHoldPlainText() {
        RecordingNotifier notifier;
        ChatAlerts alerts(notifier);
        QVERIFY(
            alerts.whisperReceived(QStringLiteral("bo\u202Eb"), QStringLiteral("hi\r\nthere\a\x1b"), false));
        QCOMPARE(notifier.sent.size(), 1);
        QCOMPARE(notifier.sent.at(0).first, QStringLiteral("bo\uFFFDb"));
        QCOMPARE(notifier.sent.at(0).second, QStringLiteral("hi\u21B5there\uFFFD\uFFFD"));
    }

    void switchedOffAlertsNothing() {
        RecordingNotifier notifier;
        ChatAlerts alerts(notifier);
        alerts.setEnabled(false);
        QVERIFY(!alerts.whisperReceived(QStringLiteral("bob"), QStringLiteral("hi"), false));
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("alice"),
                                     false));
        QVERIFY(notifier.sent.isEmpty());
    }

    // A line is a mention when it is someone else's and names us or holds a highlight word.
    void mentions_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mention");
        QTest::newRow("our name") << "bob"
                                  << "alice?" << true;
        QTest::newRow("a highlight word") << "bob"
                                          << "Pizza now" << true;
        QTest::newRow("the other word") << "bob"
                                        << "the ladder reset" << true;
        QTest::newRow("neither") << "bob"
                                 << "hello" << false;
        QTest::newRow("our own line") << "Alice"
                                      << "alice and pizza" << false;
    }
    void mentions() {
        QFETCH(QString, account);
        QFETCH(QString, text);
        QFETCH(bool, mention);
        RecordingNotifier notifier;
        ChatAlerts alerts(notifier);
        alerts.setHighlightWords({QStringLiteral("pizza"), QStringLiteral("ladder")});
        QCOMPARE(alerts.isMention(account, text, QStringLiteral("alice")), mention);
        QCOMPARE(alerts.talkReceived(account, text, QStringLiteral("alice"), false), mention);
        QCOMPARE(notifier.sent.size(), mention ? 1 : 0);
    }

    // What asked for us while the window was behind is counted, with notifications or without, until
    // the window is active again.
    void countsWhileTheWindowIsBehind() {
        RecordingNotifier notifier;
        ChatAlerts alerts(notifier);
        const QString alice = QStringLiteral("alice");
        QVERIFY(alerts.whisperReceived(QStringLiteral("bob"), QStringLiteral("hi"), false));
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("hi all"), alice, false));
        QVERIFY(alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("hi alice"), alice, false));
        QCOMPARE(alerts.unseenCount(), 2);
        alerts.setEnabled(false);
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("alice!"), alice, false));
        QCOMPARE(alerts.unseenCount(), 3);
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("alice!"), alice, true));
        QCOMPARE(alerts.unseenCount(), 3);
        alerts.clearUnseen();
        QCOMPARE(alerts.unseenCount(), 0);
        QCOMPARE(notifier.sent.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestChatAlerts)
#include "tst_ChatAlerts.moc"
