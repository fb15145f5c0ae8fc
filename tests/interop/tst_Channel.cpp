#include "base/Colours.h"
#include "chat/UserListIcons.h"
#include "interop/ChatPeer.h"
#include "interop/KestrelUser.h"
#include "interop/PvpgnInstance.h"
#include "net/MessageIds.h"
#include "net/ServerAddress.h"

#include <QtTest>

namespace {
// How long a real server on loopback may take for anything: far more than it ever needs.
constexpr int Bound = 20000;
// How long the flood limit may hold a few lines back: the server's pace, with room to spare.
constexpr int FloodBound = 30000;
const QString Home = QStringLiteral("Kestrel Test");

quint8 eventId(ChatEventId id) {
    return quint8(id);
}
} // namespace

// Two users in a channel of a real chat server: the program's user alice and a bare client of the
// test's own, bob, each saying things the other must see exactly as said. Every test logs both on
// afresh, so that no test inherits the server's flood count of another.
class TestChannel : public QObject {
    Q_OBJECT

    PvpgnInstance m_pvpgn;
    std::unique_ptr<ChatPeer> m_bob;
    std::unique_ptr<KestrelUser> m_alice;

private slots:
    void initTestCase() {
        const QString missing = PvpgnInstance::missingBuild();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_pvpgn.start({QStringLiteral("alice:Secret1"), QStringLiteral("bob:Hunter2")}),
                 qPrintable(m_pvpgn.failure()));
    }
    void cleanupTestCase() { m_pvpgn.stop(); }

    void init() {
        m_bob = std::make_unique<ChatPeer>(m_pvpgn.chatAddress(), ServerAddress::DefaultPort);
        m_bob->logOn("bob", "Hunter2");
        QTRY_COMPARE_WITH_TIMEOUT(m_bob->logonStatus(), 0, Bound);
        m_bob->enterChannel(Home.toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(m_bob->channel(), Home.toUtf8(), Bound);

        m_alice = std::make_unique<KestrelUser>(m_pvpgn.chatAddress(), QStringLiteral("alice"),
                                                QStringLiteral("Secret1"), Home);
        m_alice->client.connectByUser();
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->standsIn(Home), qPrintable(m_alice->shown()), Bound);
        QTRY_VERIFY_WITH_TIMEOUT(m_bob->received(eventId(ChatEventId::Join), "alice"), Bound);
    }
    void cleanup() {
        m_alice.reset();
        m_bob.reset();
    }

    // The texts of bob's events of this kind from alice, in the order they came.
    QList<QByteArray> textsFrom(ChatEventId id) const {
        QList<QByteArray> texts;
        for (const ChatPeer::Event& event : m_bob->events) {
            if (event.id == eventId(id) && event.user == "alice")
                texts.append(event.text);
        }
        return texts;
    }
    // Whether the server told alice that a line of hers broke its flood limit.
    bool refusedByTheServer() const {
        const QString shown = m_alice->shown();
        return shown.contains(QLatin1String("quota has been exceeded")) ||
               shown.contains(QLatin1String("too quickly"));
    }

    void talkBothWays_data() {
        QTest::addColumn<QString>("fromAlice");
        QTest::addColumn<QString>("fromBob");
        QTest::newRow("plain") << QStringLiteral("hello bob") << QStringLiteral("hi alice");
        QTest::newRow("UTF-8 accents")
            << QStringLiteral("Grüße, ça va? ß") << QStringLiteral("Très bien, merci ñ");
        QTest::newRow("UTF-8 beyond Latin")
            << QStringLiteral("日本語 ✓ Ωμέγα") << QStringLiteral("emoji 🙂 and Кириллица");
    }
    void talkBothWays() {
        QFETCH(QString, fromAlice);
        QFETCH(QString, fromBob);
        m_alice->client.inputCommands().enter(fromAlice);
        QTRY_VERIFY2_WITH_TIMEOUT(m_bob->received(eventId(ChatEventId::Talk), "alice", fromAlice.toUtf8()),
                                  qPrintable(m_bob->eventText()), Bound);
        // The server does not echo one's own talk: the program shows what it sent.
        QVERIFY(m_alice->showed(QStringLiteral("<alice> ") + fromAlice));

        m_bob->say(fromBob.toUtf8());
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("<bob> ") + fromBob),
                                  qPrintable(m_alice->shown()), Bound);
    }

    void whisperBothWays() {
        m_alice->client.inputCommands().enter(QStringLiteral("/w bob psst, bob"));
        QTRY_VERIFY2_WITH_TIMEOUT(m_bob->received(eventId(ChatEventId::Whisper), "alice", "psst, bob"),
                                  qPrintable(m_bob->eventText()), Bound);
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("<to bob> psst, bob")),
                                  qPrintable(m_alice->shown()), Bound);

        m_bob->say(QStringLiteral("/w alice geheim ✓").toUtf8());
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("<from bob> geheim ✓")),
                                  qPrintable(m_alice->shown()), Bound);
        QCOMPARE(m_alice->client.shared.lastWhisperFrom, QStringLiteral("bob"));

        // "/r" answers the last whisper received.
        m_alice->client.inputCommands().enter(QStringLiteral("/r got it"));
        QTRY_VERIFY2_WITH_TIMEOUT(m_bob->received(eventId(ChatEventId::Whisper), "alice", "got it"),
                                  qPrintable(m_bob->eventText()), Bound);
        // Nobody else in the channel heard any of it.
        QVERIFY(!m_bob->received(eventId(ChatEventId::Talk), "alice"));
    }

    void emoteBothWays() {
        m_alice->client.inputCommands().enter(QStringLiteral("/me waves"));
        QTRY_VERIFY2_WITH_TIMEOUT(m_bob->received(eventId(ChatEventId::Emote), "alice", "waves"),
                                  qPrintable(m_bob->eventText()), Bound);
        // The server echoes one's own emote.
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("*alice waves*")),
                                  qPrintable(m_alice->shown()), Bound);

        m_bob->say("/me nods");
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("*bob nods*")), qPrintable(m_alice->shown()),
                                  Bound);
    }

    // Leaving is seen by the one who stays.
    void leaveIsSeen() {
        m_bob.reset();
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("bob left the channel.")),
                                  qPrintable(m_alice->shown()), Bound);
        QVERIFY(!m_alice->client.userList().isListed(QStringLiteral("bob")));
    }

    // A line longer than the flood limit lets pass goes in pieces at a space, each one the server takes.
    void longLineWithinTheFloodLimit() {
        const QString line =
            QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(7).left(300);
        m_alice->client.inputCommands().enter(line);
        QTRY_VERIFY2_WITH_TIMEOUT(textsFrom(ChatEventId::Talk).size() == 2, qPrintable(m_bob->eventText()),
                                  FloodBound);
        const QList<QByteArray> pieces = textsFrom(ChatEventId::Talk);
        for (const QByteArray& piece : pieces)
            QVERIFY(piece.size() <= 160);
        QCOMPARE(pieces.join(' '), line.toUtf8());
        QVERIFY2(!refusedByTheServer(), qPrintable(m_alice->shown()));
    }

    // Lines of 133 bytes, 4 units each to the server, typed faster than it takes them: every one
    // arrives, in order, and the connection stays up. The pacer lets one out every 6 seconds.
    void fastLinesKeepTheConnection() {
        QList<QByteArray> typed;
        for (int i = 1; i <= 20; ++i) {
            typed.append(
                QStringLiteral("line %1 ").arg(i, 2, 10, QLatin1Char('0')).leftJustified(133, 'x').toUtf8());
            m_alice->client.inputCommands().enter(QString::fromUtf8(typed.last()));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(textsFrom(ChatEventId::Talk).size() == typed.size() ||
                                      !m_bob->isConnected() || !m_alice->chatSocket.isConnected(),
                                  qPrintable(m_alice->shown()), 20 * FloodBound);
        QCOMPARE(textsFrom(ChatEventId::Talk), typed);
        QVERIFY(m_alice->chatSocket.isConnected());
        QVERIFY2(!refusedByTheServer(), qPrintable(m_alice->shown()));
        // The user was told, once, that lines wait.
        QCOMPARE(m_alice->chat.lines().filter(QStringLiteral("wait for the server's flood limit")).size(), 1);
    }

    // An emote costs the server twice: six typed at once all arrive.
    void quickEmotesAllArrive() {
        for (int i = 0; i < 6; ++i)
            m_alice->client.inputCommands().enter(QStringLiteral("/me x"));
        QTRY_VERIFY2_WITH_TIMEOUT(textsFrom(ChatEventId::Emote).size() == 6 ||
                                      !m_alice->chatSocket.isConnected(),
                                  qPrintable(m_bob->eventText()), 4 * FloodBound);
        QCOMPARE(textsFrom(ChatEventId::Emote), QList<QByteArray>(6, "x"));
        QVERIFY(m_alice->chatSocket.isConnected());
        QVERIFY2(!refusedByTheServer(), qPrintable(m_alice->shown()));
    }

    // A user who joins may arrive with the operator flag and lose it at once (the server's flags update
    // to 0): the list then shows no operator mark, and so does the own entry.
    void operatorFlagsAfterJoin() {
        m_bob.reset();
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("bob left the channel.")),
                                  qPrintable(m_alice->shown()), Bound);
        m_bob = std::make_unique<ChatPeer>(m_pvpgn.chatAddress(), ServerAddress::DefaultPort);
        m_bob->logOn("bob", "Hunter2");
        QTRY_COMPARE_WITH_TIMEOUT(m_bob->logonStatus(), 0, Bound);
        m_bob->enterChannel(Home.toUtf8());
        UserListModel& list = m_alice->client.userList();
        const auto toolTipOf = [&list](const QString& account) {
            const qsizetype row = list.rowOf(account);
            return row < 0 ? QString() : list.entryAt(row).toolTip;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(toolTipOf(QStringLiteral("bob")).startsWith(QLatin1String("fl 0,")),
                                  qPrintable(toolTipOf(QStringLiteral("bob"))), Bound);
        const UserEntry& bob = list.entryAt(list.rowOf(QStringLiteral("bob")));
        QCOMPARE(bob.icon, int(UserListIcons::DiabloExpansion));
        QCOMPARE(bob.nameColour, Colour::White);
        QVERIFY(!m_alice->showed(QStringLiteral("bob is no longer moderating the channel.")));

        // The own entry: shown as moderating on entry and then told that it no longer is, or never
        // shown so.
        QTRY_VERIFY2_WITH_TIMEOUT(toolTipOf(QStringLiteral("alice")).startsWith(QLatin1String("fl 0,")),
                                  qPrintable(toolTipOf(QStringLiteral("alice"))), Bound);
        QCOMPARE(list.entryAt(list.rowOf(QStringLiteral("alice"))).icon, int(UserListIcons::DiabloExpansion));
        QCOMPARE(m_alice->chat.lines().count(QStringLiteral("alice is no longer moderating the channel.")),
                 m_alice->chat.lines().filter(QStringLiteral("alice is moderating the channel")).size());
    }

    // With logging on, what the user says is in the channel's log as the chat view shows it: the own talk
    // (which the server does not echo), the own emote (which it does) and the whisper sent. The rows stay
    // within the server's flood limit, the home channel's "/join" included.
    void ownTalkIsLogged_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("talk and emote")
            << QStringList{"logged ✓", "/me logs"} << QStringList{"<alice> logged ✓", "*alice logs*"};
        QTest::newRow("whisper") << QStringList{"/w bob logged too"} << QStringList{"<to bob> logged too"};
    }
    void ownTalkIsLogged() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, logged);
        LogChoices choices;
        choices.enabled = true;
        choices.talk = true;
        choices.emote = true;
        choices.whispers = true;
        ChatLog& log = m_alice->client.chatLog();
        log.setChoices(choices);
        for (const QString& line : typed)
            m_alice->client.inputCommands().enter(line);
        // The last line is shown once the server's answer to it came.
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(logged.last()), qPrintable(m_alice->shown()), Bound);

        const QString path = log.filePath(QDate::currentDate());
        QVERIFY2(path.contains(QLatin1Char('/') + Home + QLatin1Char('/')), qPrintable(path));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << QString::fromUtf8(line.mid(line.indexOf("] ") + 2));
        }
        QCOMPARE(lines, logged);
    }
};

QTEST_GUILESS_MAIN(TestChannel)
#include "tst_Channel.moc"
