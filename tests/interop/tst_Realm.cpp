#include "interop/KestrelUser.h"
#include "interop/PvpgnInstance.h"

#include <QtTest>

namespace {
// How long a real server on loopback may take for anything: far more than it ever needs.
constexpr int Bound = 20000;
const QString Home = QStringLiteral("Kestrel Test");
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

private slots:
    void initTestCase() {
        const QString missing = PvpgnInstance::missingBuild();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_pvpgn.start({QStringLiteral("alice:Secret1")}), qPrintable(m_pvpgn.failure()));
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

    void autoCharacterIsSeenByOthers() {
        QSKIP("known wrong: with AutoChar the character is logged on after the channel was joined, so "
              "others keep listing the user without it");
    }
    void realmAfterAChatServerRestart() {
        QSKIP("known wrong: a realm logon in the seconds after the chat server restarted is refused by "
              "the realm server, and nothing tries it again");
    }
};

QTEST_GUILESS_MAIN(TestRealm)
#include "tst_Realm.moc"
