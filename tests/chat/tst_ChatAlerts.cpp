/*
 * Feeds whispers and channel lines to ChatAlerts and checks what it returns, counts and hands to
 * its notifier. The notifier and a fake clock are passed in, so the tests see each notification
 * and move time by hand. A line that asks for the user while the window is behind notifies at once
 * if its sender is not on hold; further lines from that sender are gathered and summed up when the
 * quiet time ends. Coming back to the window drops what was gathered and sets the unseen count to
 * 0.
 */
#include "chat/ChatAlerts.h"
#include "platform/Notifier.h"
#include "support/FakeClock.h"

#include <QtTest>

namespace {
struct RecordingNotifier : Notifier {
    QList<QPair<QString, QString>> sent;
    void notify(const QString& sender, const QString& text) override { sent.append({sender, text}); }
};

// Keeps each notification as "<ms since the start> <title>: <body>".
struct TimedNotifier : Notifier {
    // Keeps a reference, so the clock must outlive the notifier, and takes the start time here:
    // build it before the clock is advanced, or the recorded times shift.
    explicit TimedNotifier(const FakeClock& clock)
        : clock(clock)
        , start(clock.now()) {}
    void notify(const QString& sender, const QString& text) override {
        // Sender and text go in through one arg() call, so a percent sign and digit inside the
        // sender's name are not taken for a place marker.
        sent.append(QStringLiteral("%1 %2: %3").arg(clock.now() - start).arg(sender, text));
    }
    const FakeClock& clock;
    const qint64 start;
    QStringList sent;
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
        // The name has to stand as a word of its own: the m in front rules out malice, while the @
        // and the colon of the next row do not get in the way.
        QTest::newRow("talk naming us inside a word") << false << "malice"
                                                      << "alice" << false << false;
        QTest::newRow("talk naming us among punctuation") << false << "@alice: game?"
                                                          << "alice" << false << true;
        QTest::newRow("talk naming us, window active") << false << "hey alice"
                                                       << "alice" << true << false;
        QTest::newRow("talk not naming us") << false << "hey bob"
                                            << "alice" << false << false;
        // An empty account name must match nothing. As a plain search text it would be found in
        // any line, and all talk would alert.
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
        FakeClock clock;
        ChatAlerts alerts(notifier, clock);
        // whisperReceived() takes no account name, because a whisper asks for the user whatever it
        // says; talk needs the name to search for.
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
        FakeClock clock;
        ChatAlerts alerts(notifier, clock);
        // The CR LF pair becomes a single return mark, while the bell and the escape character
        // give one replacement mark each.
        QVERIFY(
            alerts.whisperReceived(QStringLiteral("bo\u202Eb"), QStringLiteral("hi\r\nthere\a\x1b"), false));
        QCOMPARE(notifier.sent.size(), 1);
        QCOMPARE(notifier.sent.at(0).first, QStringLiteral("bo\uFFFDb"));
        QCOMPARE(notifier.sent.at(0).second, QStringLiteral("hi\u21B5there\uFFFD\uFFFD"));
    }

    void switchedOffAlertsNothing() {
        RecordingNotifier notifier;
        FakeClock clock;
        ChatAlerts alerts(notifier, clock);
        alerts.setEnabled(false);
        QVERIFY(!alerts.whisperReceived(QStringLiteral("bob"), QStringLiteral("hi"), false));
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("alice"),
                                     false));
        QVERIFY(notifier.sent.isEmpty());
    }

    // Lines as "<ms> <sender> <w for a whisper, m for a line naming us> <text>", or "<ms> active" when the
    // user comes back to the window; the window is behind otherwise.
    void oneNotificationPerSenderInTheQuietTime_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("notified");
        QTest::newRow("one whisper") << QStringList{"0 bob w hi"} << QStringList{"0 bob: hi"};
        // The whisper at 0 is notified at once and holds bob until 10000. Those at 1000, 2000 and
        // 9999 are counted, and the summary gives the count 3 and the text of the last one.
        QTest::newRow("a burst, summed up when the quiet time ends")
            << QStringList{"0 bob w hi", "1000 bob w a", "2000 bob w b", "9999 bob w c"}
            << QStringList{"0 bob: hi", "10000 bob: 3 more whispers. The last: c"};
        QTest::newRow("one more") << QStringList{"0 bob w hi", "5000 bob w x"}
                                  << QStringList{"0 bob: hi", "10000 bob: 1 more whisper. The last: x"};
        // A summary starts a new hold: after the one at 10000, the whisper at 15000 waits until
        // 20000, and the one at 25000 until 30000.
        QTest::newRow("after a summary, a quiet time again")
            << QStringList{"0 bob w hi", "5000 bob w x", "15000 bob w y", "25000 bob w z"}
            << QStringList{"0 bob: hi", "10000 bob: 1 more whisper. The last: x",
                           "20000 bob: 1 more whisper. The last: y",
                           "30000 bob: 1 more whisper. The last: z"};
        // The hold is over at exactly 10000, so a whisper arriving at that moment is notified
        // itself instead of being gathered.
        QTest::newRow("a quiet time with nothing in it ends the hold")
            << QStringList{"0 bob w hi", "10000 bob w again", "25000 bob w later"}
            << QStringList{"0 bob: hi", "10000 bob: again", "25000 bob: later"};
        QTest::newRow("senders do not hold each other")
            << QStringList{"0 bob w hi", "1000 carol w yo", "2000 bob w again", "3000 carol m alice?"}
            << QStringList{"0 bob: hi", "1000 carol: yo", "10000 bob: 1 more whisper. The last: again",
                           "11000 carol: 1 more line naming you. The last: alice?"};
        // The summary keeps the spelling of the first line, Bob, though the gathered whisper came
        // from BOB.
        QTest::newRow("a name in other capitals is the same sender")
            << QStringList{"0 Bob w hi", "1000 BOB w x"}
            << QStringList{"0 Bob: hi", "10000 Bob: 1 more whisper. The last: x"};
        QTest::newRow("whispers and lines naming us")
            << QStringList{"0 bob m alice?", "1 bob w psst", "2 bob m alice!", "3 bob m ALICE", "4 bob w w2"}
            << QStringList{"0 bob: alice?",
                           "10000 bob: 2 more whispers and 2 more lines naming you. The last: w2"};
        QTest::newRow("back at the window, nothing is summed up")
            << QStringList{"0 bob w hi", "1000 bob w x", "2000 active"} << QStringList{"0 bob: hi"};
        // Coming back drops the whisper of 1000 but leaves the hold running: the one at 5000 still
        // waits until 10000 and is counted alone.
        QTest::newRow("back and away again within the quiet time")
            << QStringList{"0 bob w hi", "1000 bob w x", "2000 active", "5000 bob w y"}
            << QStringList{"0 bob: hi", "10000 bob: 1 more whisper. The last: y"};
        QStringList flood;
        for (int i = 0; i < 10000; ++i)
            flood.append(QStringLiteral("%1 bob w line %2").arg(i).arg(i + 1));
        QTest::newRow("ten thousand whispers")
            << flood << QStringList{"0 bob: line 1", "10000 bob: 9999 more whispers. The last: line 10000"};
    }
    void oneNotificationPerSenderInTheQuietTime() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, notified);
        FakeClock clock;
        TimedNotifier notifier(clock);
        ChatAlerts alerts(notifier, clock);
        qint64 at = 0;
        for (const QString& line : lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            // The script gives times since the start, but advance() takes a step, so the previous
            // time is subtracted. Times in a row must therefore not go down.
            clock.advance(parts.at(0).toLongLong() - at);
            at = parts.at(0).toLongLong();
            if (parts.at(1) == QLatin1String("active")) {
                alerts.windowActivated();
                continue;
            }
            // The text may hold spaces itself, so everything from the fourth part on is joined
            // again.
            const QString text = parts.mid(3).join(QLatin1Char(' '));
            // Every line asks for the user: the window is marked urgent each time.
            QVERIFY(parts.at(2) == QLatin1String("w")
                        ? alerts.whisperReceived(parts.at(1), text, false)
                        : alerts.talkReceived(parts.at(1), text, QStringLiteral("alice"), false));
        }
        // Runs on well past the last line, so that a summary still waiting is sent, and one too
        // many would show up in the comparison.
        clock.advance(5 * ChatAlerts::QuietTime);
        QCOMPARE(notifier.sent, notified);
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
        // Our own line is no mention although it holds both our name and a highlight word. The
        // account is compared without regard to case, as Alice is us.
        QTest::newRow("our own line") << "Alice"
                                      << "alice and pizza" << false;
    }
    void mentions() {
        QFETCH(QString, account);
        QFETCH(QString, text);
        QFETCH(bool, mention);
        RecordingNotifier notifier;
        FakeClock clock;
        ChatAlerts alerts(notifier, clock);
        alerts.setHighlightWords({QStringLiteral("pizza"), QStringLiteral("ladder")});
        QCOMPARE(alerts.isMention(account, text, QStringLiteral("alice")), mention);
        // talkReceived() has to agree with isMention() while the window is behind: the same
        // answer, and one notification or none.
        QCOMPARE(alerts.talkReceived(account, text, QStringLiteral("alice"), false), mention);
        QCOMPARE(notifier.sent.size(), mention ? 1 : 0);
    }

    // What asked for us while the window was behind is counted, with notifications or without, until
    // the window is active again.
    void countsWhileTheWindowIsBehind() {
        RecordingNotifier notifier;
        FakeClock clock;
        ChatAlerts alerts(notifier, clock);
        const QString alice = QStringLiteral("alice");
        QVERIFY(alerts.whisperReceived(QStringLiteral("bob"), QStringLiteral("hi"), false));
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("hi all"), alice, false));
        QVERIFY(alerts.talkReceived(QStringLiteral("carol"), QStringLiteral("hi alice"), alice, false));
        QCOMPARE(alerts.unseenCount(), 2);
        // Switching off silences the notifier and makes the calls return false, but the count
        // still goes from 2 to 3.
        alerts.setEnabled(false);
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("alice!"), alice, false));
        QCOMPARE(alerts.unseenCount(), 3);
        // With the window active the same line is taken as seen, so the count stays 3.
        QVERIFY(!alerts.talkReceived(QStringLiteral("bob"), QStringLiteral("alice!"), alice, true));
        QCOMPARE(alerts.unseenCount(), 3);
        alerts.windowActivated();
        QCOMPARE(alerts.unseenCount(), 0);
        // The two are bob's whisper and carol's line. Different senders do not hold each other, so
        // both went out without moving the clock.
        QCOMPARE(notifier.sent.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestChatAlerts)
#include "tst_ChatAlerts.moc"
