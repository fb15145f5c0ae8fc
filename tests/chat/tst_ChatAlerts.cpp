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
};

QTEST_GUILESS_MAIN(TestChatAlerts)
#include "tst_ChatAlerts.moc"
