#include "base/Settings.h"
#include "interop/ChatPeer.h"
#include "interop/KestrelUser.h"
#include "interop/PvpgnInstance.h"
#include "net/ServerAddress.h"

#include <QtTest>

namespace {
// How long a real server on loopback may take for anything: far more than it ever needs.
constexpr int Bound = 20000;
const QString Home = QStringLiteral("Kestrel Test");
// The chat event of a user who joins the channel.
constexpr quint8 JoinEvent = 0x02;
} // namespace

// The Diablo II realm of a real server: the chat server's realm list and realm logon, then the realm
// server's own session with its characters.
class TestRealm : public QObject {
    Q_OBJECT

    PvpgnInstance m_pvpgn;
    std::unique_ptr<KestrelUser> m_alice;

    // Logs on to the realm and waits for the character list it starts with; the list is the one the
    // window was last given.
    bool enterRealm() {
        const int filled = m_alice->realmWindow.filled;
        m_alice->client.realmLogon().requestRealmLogon(PvpgnInstance::RealmName);
        return QTest::qWaitFor([&] { return m_alice->realmWindow.filled > filled; }, Bound);
    }

    // Makes the character on alice's account, from the realm window's road.
    bool createCharacter(const QString& name) {
        if (!enterRealm())
            return false;
        m_alice->client.realmSession().createCharacter(QStringLiteral("Sorceress"), true, false, name);
        return QTest::qWaitFor([&] { return m_alice->realmWindow.characters.contains(name); }, Bound);
    }

    // bob, another user with a realm character of his own, in the home channel: only a user with a
    // character sees others' characters.
    std::unique_ptr<ChatPeer> bobWithACharacter(const QByteArray& character) {
        auto bob = std::make_unique<ChatPeer>(m_pvpgn.chatAddress(), ServerAddress::DefaultPort);
        bob->logOn("bob", "Hunter2");
        if (!QTest::qWaitFor([&] { return bob->logonStatus() == 0; }, Bound))
            return nullptr;
        bob->logOnCharacter(PvpgnInstance::RealmName.toUtf8(), character);
        if (!QTest::qWaitFor([&] { return bob->characterOn() || !bob->failure().isEmpty(); }, Bound) ||
            !bob->characterOn())
            return nullptr;
        bob->enterChannel(Home.toUtf8());
        if (!QTest::qWaitFor([&] { return bob->channel() == Home.toUtf8(); }, Bound))
            return nullptr;
        return bob;
    }

    // bob saw alice join with her character and its Diablo II statstring.
    static bool sawJoinWithCharacter(const ChatPeer& bob, const QByteArray& character) {
        const QByteArray statstring = "PX2D" + PvpgnInstance::RealmName.toUtf8() + ',' + character + ',';
        return bob.receivedStarting(JoinEvent, character + "*alice", statstring);
    }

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
        m_alice = std::make_unique<KestrelUser>(m_pvpgn.chatAddress(), QStringLiteral("alice"),
                                                QStringLiteral("Secret1"), Home);
        m_alice->client.connectByUser();
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->standsIn(Home), qPrintable(m_alice->shown()), Bound);
    }
    void cleanup() { m_alice.reset(); }

    // The chat server's answer to the realm list request opens the realm window.
    void realmListOpensTheRealmWindow() {
        m_alice->client.realmLogon().requestRealmList();
        QTRY_COMPARE_WITH_TIMEOUT(m_alice->shell.realmWindowShown, 1, Bound);
    }

    // The realm logon reaches the realm server at the address the chat server hands out, which starts
    // the session and lists the account's characters (none on a new account).
    void realmLogonListsTheCharacters() {
        QVERIFY2(enterRealm(), qPrintable(m_alice->shown()));
        QVERIFY2(
            m_alice->showed(QStringLiteral("Attempting to connect to MCP server ") + m_pvpgn.realmAddress()),
            qPrintable(m_alice->shown()));
        QVERIFY(m_alice->showed(QStringLiteral("Connected to MCP server.")));
        QVERIFY(m_alice->realmSocket.isConnected());
        QCOMPARE(m_alice->realmWindow.characters, QStringList());
    }

    // A realm the server does not have is refused, and nothing is connected to.
    void unknownRealmIsRefused() {
        m_alice->client.realmLogon().requestRealmLogon(QStringLiteral("Nowhere"));
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("The realm logon for Nowhere was refused.")),
                                  qPrintable(m_alice->shown()), Bound);
        QVERIFY(!m_alice->realmSocket.isConnected());
    }

    // A character's whole life on the realm: created, listed on the next realm logon, logged on (with
    // the realm's message of the day), deleted and gone from the list.
    void characterIsCreatedLoggedOnAndDeleted() {
        const QString name = QStringLiteral("Sorca");
        QVERIFY2(enterRealm(), qPrintable(m_alice->shown()));
        QVERIFY(!m_alice->realmWindow.characters.contains(name));

        RealmSession& realm = m_alice->client.realmSession();
        realm.createCharacter(QStringLiteral("Sorceress"), true, false, name);
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("Character created on MCP server.")),
                                  qPrintable(m_alice->shown()), Bound);
        // The window lists it at once, and so does the next realm logon.
        QTRY_COMPARE_WITH_TIMEOUT(m_alice->realmWindow.characters, QStringList{name}, Bound);
        QVERIFY2(enterRealm(), qPrintable(m_alice->shown()));
        QCOMPARE(m_alice->realmWindow.characters, QStringList{name});

        realm.logOnCharacter(name);
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("Logged on to realm character.")),
                                  qPrintable(m_alice->shown()), Bound);
        // The message of the day follows: the one of the realm server's shipped configuration.
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("No Message Of The Day Set")),
                                  qPrintable(m_alice->shown()), Bound);
        QVERIFY(m_alice->realmSocket.isConnected());

        realm.deleteCharacter(name);
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("Character deleted from MCP server.")),
                                  qPrintable(m_alice->shown()), Bound);
        QVERIFY2(enterRealm(), qPrintable(m_alice->shown()));
        QCOMPARE(m_alice->realmWindow.characters, QStringList());
    }

    // A name the realm server does not take is refused, said in red, and the session goes on.
    void refusedCreationIsSaid() {
        QVERIFY2(enterRealm(), qPrintable(m_alice->shown()));
        m_alice->client.realmSession().createCharacter(QStringLiteral("Sorceress"), true, false,
                                                       QStringLiteral("Bad1Name"));
        const QString refused = QStringLiteral(
            "The MCP server did not create the character Bad1Name: the name is in use or not allowed.");
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(refused), qPrintable(m_alice->shown()), Bound);
        QVERIFY(m_alice->realmSocket.isConnected());
        QVERIFY(!m_alice->realmWindow.characters.contains(QStringLiteral("Bad1Name")));
    }

    // AutoChar for a character the account does not have says so, and logs nothing on (a realm server
    // would end the session on such a logon).
    void autoCharNotOnTheAccountIsSaid() {
        m_alice->client.settings.autoChar = true;
        m_alice->client.settings.charName = QStringLiteral("Nobody");
        QVERIFY2(enterRealm(), qPrintable(m_alice->shown()));
        const QString missing =
            QStringLiteral("The character Nobody is not on the account alice: it was not logged on.");
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(missing), qPrintable(m_alice->shown()), Bound);
        QVERIFY(!m_alice->showed(QStringLiteral("Logged on to realm character.")));
        QVERIFY(m_alice->realmSocket.isConnected());
    }

    // With AutoChar the character is logged on before the home channel is joined, so another user with
    // a character lists alice as "Kesbar*alice" with her character's statstring.
    void autoCharacterIsSeenByOthers() {
        QVERIFY2(createCharacter(QStringLiteral("Kesbar")), qPrintable(m_alice->shown()));
        const std::unique_ptr<ChatPeer> bob = bobWithACharacter("Bobbar");
        QVERIFY2(bob, "bob did not get into the channel with a character");
        // What bob saw of alice's first connection is not looked at.
        bob->events.clear();

        Settings& settings = m_alice->client.settings;
        settings.autoChar = true;
        settings.realm = PvpgnInstance::RealmName;
        settings.charName = QStringLiteral("Kesbar");
        m_alice->chat.reset();
        m_alice->client.connectByUser();
        QTRY_VERIFY2_WITH_TIMEOUT(sawJoinWithCharacter(*bob, "Kesbar"), qPrintable(bob->eventText()), Bound);
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->standsIn(Home), qPrintable(m_alice->shown()), Bound);
        // The character came on before the logon's first channel was joined.
        const QStringList lines = m_alice->chat.lines();
        const qsizetype firstJoin = lines.indexOf(QRegularExpression(QStringLiteral("^Joining .*")));
        QVERIFY2(lines.indexOf(QStringLiteral("Logged on to realm character.")) < firstJoin,
                 qPrintable(m_alice->shown()));
        QVERIFY(!m_alice->showed(QStringLiteral("Entering the chat without the realm character.")));
    }

    // A character logged on from the realm window while alice stands in the channel rejoins it once, so
    // that the others see the character.
    void laterCharacterRejoinsTheChannel() {
        const std::unique_ptr<ChatPeer> bob = bobWithACharacter("Bobman");
        QVERIFY2(bob, "bob did not get into the channel with a character");
        QVERIFY2(createCharacter(QStringLiteral("Kesman")), qPrintable(m_alice->shown()));
        bob->events.clear();
        m_alice->client.realmSession().logOnCharacter(QStringLiteral("Kesman"));
        QTRY_VERIFY2_WITH_TIMEOUT(sawJoinWithCharacter(*bob, "Kesman"), qPrintable(bob->eventText()), Bound);
        QVERIFY2(m_alice->showed(
                     QStringLiteral("Rejoining %1 so that the others see the realm character.").arg(Home)),
                 qPrintable(m_alice->shown()));
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->standsIn(Home), qPrintable(m_alice->shown()), Bound);
    }

    // After a restart of the chat server alone, alice reconnects, and her character is on again once the
    // realm server has linked back to the chat server. The realm server tries that link every 10 s, so
    // it is back before or after the reconnect (5 s): when after, the realm logon fails and is tried again.
    void realmAfterAChatServerRestart() {
        QVERIFY2(createCharacter(QStringLiteral("Kesres")), qPrintable(m_alice->shown()));
        Settings& settings = m_alice->client.settings;
        settings.autoChar = true;
        settings.realm = PvpgnInstance::RealmName;
        settings.charName = QStringLiteral("Kesres");
        m_alice->client.options.reconnect = true;
        m_alice->client.connectByUser();
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("Logged on to realm character.")),
                                  qPrintable(m_alice->shown()), Bound);

        m_alice->chat.reset();
        QVERIFY2(m_pvpgn.restartChatServer(), qPrintable(m_pvpgn.failure()));
        // The reconnect back-off and the realm's retries together take well under a minute.
        constexpr int RestartBound = 90000;
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->showed(QStringLiteral("Logged on to realm character.")),
                                  qPrintable(m_alice->shown()), RestartBound);
        if (m_alice->shown().contains(QStringLiteral("Trying the realm logon for USEast again")))
            qInfo("the realm logon was tried again after the restart");
        QTRY_VERIFY2_WITH_TIMEOUT(m_alice->standsIn(Home), qPrintable(m_alice->shown()), Bound);
        QVERIFY(m_alice->realmSocket.isConnected());
    }
};

QTEST_GUILESS_MAIN(TestRealm)
#include "tst_Realm.moc"
