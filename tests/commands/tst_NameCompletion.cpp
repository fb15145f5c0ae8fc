/*
 * Checks how Tab and Shift+Tab complete a name in a chat line, from the channel's user list and
 * from the recent whisper partners. The table-driven test plays whole sequences of presses: each
 * press gets the text and cursor that the previous result returned, because the completion object
 * keeps its cycle between calls. The other tests cover what a row cannot express: an edit or a
 * join during a cycle, and the order, repeats and size limit of the partner list. Each case builds
 * its own user list and completion, so no cycle carries over into the next.
 */
#include "commands/NameCompletion.h"

#include "chat/UserListModel.h"

#include <QtTest>

class TestNameCompletion : public QObject {
    Q_OBJECT

    static void fill(UserListModel& users, const QStringList& names) {
        // Place::End keeps the order of `names`, which the cycling rows depend on: a press steps
        // through the matches in list order.
        for (const QString& name : names)
            users.addUser(name, 1, QString(), 0, 0, UserListModel::Place::End);
    }

private slots:
    // `keys`: one letter a press, "t" for Tab, "s" for Shift+Tab; each press completes the line the
    // previous one left. `cursor` -1 is the end of the line. The expected line and cursor ("|") are
    // those after the last press; "=" when nothing is completed and the line stays as it was.
    void completes_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("partners");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");

        // "bo" matches Bob, bobby and BOZO, in that order. Their mixed case shows that matching
        // ignores case and that the result takes the list's spelling, not the typed one.
        const QStringList channel{"alice", "Bob", "bobby", "carol", "BOZO"};
        const QStringList none;
        // A name that opens the line gets a comma and a blank; further on in the line it gets only
        // a blank.
        QTest::newRow("start of the line") << channel << none << "bo" << -1 << "t"
                                           << "Bob, |";
        QTest::newRow("prefix in capitals") << channel << none << "CA" << -1 << "t"
                                            << "carol, |";
        QTest::newRow("whole name") << channel << none << "alice" << -1 << "t"
                                    << "alice, |";
        QTest::newRow("cycles in list order") << channel << none << "bo" << -1 << "tt"
                                              << "bobby, |";
        QTest::newRow("third match") << channel << none << "bo" << -1 << "ttt"
                                     << "BOZO, |";
        // Three names match, so the fourth press is back at the first.
        QTest::newRow("wraps around") << channel << none << "bo" << -1 << "tttt"
                                      << "Bob, |";
        QTest::newRow("shift+tab from the start: last") << channel << none << "bo" << -1 << "s"
                                                        << "BOZO, |";
        // Two presses forward reach bobby, and one back returns to Bob.
        QTest::newRow("back and forth") << channel << none << "bo" << -1 << "tts"
                                        << "Bob, |";
        QTest::newRow("mid-line") << channel << none << "hi al" << -1 << "t"
                                  << "hi alice |";
        // The blank already behind the cursor serves as the separator: none is added, and the
        // cursor stops in front of it.
        QTest::newRow("mid-line before a blank") << channel << none << "hi al there" << 5 << "t"
                                                 << "hi alice| there";
        // Here only the comma is inserted, since the blank before "hi" is already there.
        QTest::newRow("start before text") << channel << none << "bo hi" << 2 << "t"
                                           << "Bob,| hi";
        // Only the text left of the cursor, "car", is matched and replaced; "twheel" stays behind
        // the inserted "carol, ".
        QTest::newRow("cursor inside a word") << channel << none << "cartwheel" << 3 << "t"
                                              << "carol, |twheel";
        QTest::newRow("no match") << channel << none << "zed" << -1 << "t"
                                  << "=";
        // Two presses, so that a failed first one is also shown to leave no cycle for the second
        // to continue.
        QTest::newRow("no match mid-line") << channel << none << "hi zed" << -1 << "tt"
                                           << "=";
        // An empty word would match every name, so in ordinary text it completes nothing.
        QTest::newRow("empty word") << channel << none << "hi " << -1 << "t"
                                    << "=";
        QTest::newRow("empty channel") << none << none << "bo" << -1 << "t"
                                       << "=";
        QTest::newRow("a command's argument") << channel << none << "/whois ca" << -1 << "t"
                                              << "/whois carol |";
        QTest::newRow("command word alone") << channel << none << "/wh" << -1 << "t"
                                            << "=";
        QTest::newRow("after /w") << channel << none << "/w ca" << -1 << "t"
                                  << "/w carol |";
        // The first press gives bobcat, a partner who need not be in the channel; the channel's
        // own matches follow, so the second gives Bob.
        QTest::newRow("after /w partners first")
            << channel << QStringList{"dave", "bobcat"} << "/w bo" << -1 << "tt"
            << "/w Bob |";
        QTest::newRow("after /w a partner")
            << channel << QStringList{"dave", "bobcat"} << "/w bo" << -1 << "t"
            << "/w bobcat |";
        QTest::newRow("after /msg") << channel << none << "/msg BOZ" << -1 << "t"
                                    << "/msg BOZO |";
        // The marker is left out of the match and kept in front of the completed name.
        QTest::newRow("after /w the marker stays") << channel << none << "/w *ali" << -1 << "t"
                                                   << "/w *alice |";
        // Unlike in ordinary text, an empty word right after /w does complete, beginning with the
        // newest partner.
        QTest::newRow("after /w the empty word") << channel << QStringList{"dave"} << "/w " << -1 << "t"
                                                 << "/w dave |";
        QTest::newRow("after /w the empty word cycles")
            << channel << QStringList{"dave"} << "/w " << -1 << "tt"
            << "/w alice |";
        // "Dave" and "dave" are one candidate, in the partner's spelling, so the presses give
        // Dave, carol, Dave. If both counted, the third press would give carol.
        QTest::newRow("a partner once")
            << QStringList{"dave", "carol"} << QStringList{"Dave"} << "/w " << -1 << "ttt"
            << "/w Dave |";
        QTest::newRow("the message of /w is not the name") << channel << none << "/w bob ca" << -1 << "t"
                                                           << "/w bob carol |";
        // The whole command is rewritten as /w with the partner's name, so the line then names its
        // target.
        QTest::newRow("/r to the newest partner")
            << channel << QStringList{"dave", "erin"} << "/r" << -1 << "t"
            << "/w dave |";
        // The second press sees "/w dave ", no longer "/r", so erin can only come from the
        // remembered cycle.
        QTest::newRow("/r cycles the partners")
            << channel << QStringList{"dave", "erin"} << "/r" << -1 << "tt"
            << "/w erin |";
        QTest::newRow("/reply") << channel << QStringList{"dave"} << "/reply" << -1 << "t"
                                << "/w dave |";
        QTest::newRow("/r without partners") << channel << none << "/r" << -1 << "t"
                                             << "=";
        // The command counts only at the start of the line; here "/r" is a plain word that matches
        // no name.
        QTest::newRow("/r as a message's word") << channel << QStringList{"dave"} << "hi /r" << -1 << "t"
                                                << "=";
    }

    void completes() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, partners);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, expected);

        UserListModel users;
        fill(users, names);
        NameCompletion completion(users);
        // Each added partner goes to the front, so adding them in reverse gives the order written
        // in the row, newest first.
        for (auto it = partners.crbegin(); it != partners.crend(); ++it)
            completion.addWhisperPartner(*it);
        QCOMPARE(completion.whisperPartners(), partners);

        QString line = text;
        int at = cursor < 0 ? int(text.size()) : cursor;
        bool completed = false;
        for (const QChar key : keys) {
            const std::optional<NameCompletion::Result> result =
                completion.complete(line, at, key == QLatin1Char('s'));
            // Without a result the line and cursor stay as they are, and the next key is tried
            // from the same place.
            if (!result)
                continue;
            completed = true;
            line = result->text;
            at = result->cursor;
        }
        if (expected == QLatin1String("=")) {
            QVERIFY(!completed);
            return;
        }
        QVERIFY(completed);
        // Putting the bar in at the cursor lets one comparison check both text and position.
        QCOMPARE(line.left(at) + QLatin1Char('|') + line.mid(at), expected);
    }

    // A Tab after the line was changed starts anew from what is typed now.
    void anEditStartsAnewAndTheListIsTakenAtTheStart() {
        UserListModel users;
        fill(users, {"bob", "bobby"});
        NameCompletion completion(users);
        std::optional<NameCompletion::Result> result = completion.complete(QStringLiteral("bo"), 2, false);
        QVERIFY(result);
        QCOMPARE(result->text, QStringLiteral("bob, "));
        // This is not the "bob, " returned before, so the old cycle is dropped. Cursor 10 is the
        // end of the line, and the last "bob" is the new prefix.
        result = completion.complete(QStringLiteral("bob, x bob"), 10, false);
        QVERIFY(result);
        QCOMPARE(result->text, QStringLiteral("bob, x bob "));
        // Someone joining in the middle of a cycle does not change it.
        users.addUser(QStringLiteral("bobcat"), 1, QString(), 0, 0, UserListModel::Place::Top);
        result = completion.complete(result->text, result->cursor, false);
        QCOMPARE(result->text, QStringLiteral("bob, x bobby "));
        // With two matches the cycle wraps to bob here. Had bobcat joined it, there would be three
        // names to go through.
        result = completion.complete(result->text, result->cursor, false);
        QCOMPARE(result->text, QStringLiteral("bob, x bob "));
    }

    void partnersNewestFirstWithoutRepeatsAndBounded() {
        UserListModel users;
        NameCompletion completion(users);
        completion.addWhisperPartner(QStringLiteral("dave"));
        completion.addWhisperPartner(QStringLiteral("erin"));
        // A repeat in other case replaces the earlier entry: it moves to the front with its new
        // spelling. The empty name after it is ignored.
        completion.addWhisperPartner(QStringLiteral("DAVE"));
        completion.addWhisperPartner(QString());
        QCOMPARE(completion.whisperPartners(), (QStringList{"DAVE", "erin"}));
        // Five names more than the limit: the oldest fall out, and the last one added, numbered
        // MaxPartners + 4, comes first.
        for (int i = 0; i < NameCompletion::MaxPartners + 5; ++i)
            completion.addWhisperPartner(QStringLiteral("p%1").arg(i));
        QCOMPARE(completion.whisperPartners().size(), NameCompletion::MaxPartners);
        QCOMPARE(completion.whisperPartners().first(),
                 QStringLiteral("p%1").arg(NameCompletion::MaxPartners + 4));
    }
};

QTEST_GUILESS_MAIN(TestNameCompletion)
#include "tst_NameCompletion.moc"
