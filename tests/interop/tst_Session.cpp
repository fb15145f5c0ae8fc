#include "base/Colours.h"
#include "bnet/Logon.h"
#include "interop/ChatPeer.h"
#include "interop/KestrelUser.h"
#include "interop/PvpgnInstance.h"
#include "net/MessageIds.h"
#include "net/ServerAddress.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// How long a real server on loopback may take for anything: far more than it ever needs.
constexpr int Bound = 20000;
const QString Home = QStringLiteral("Kestrel Test");

// The profile window's record of a description shown in the profile colour.
QString descriptionCall(const QString& text) {
    return QStringLiteral("description %1 %2").arg(Colour::Notice, 8, 16, QLatin1Char('0')).arg(text);
}
} // namespace

// The logon against a real chat server: the home channel, refusals, account creation, the channel list
// and profiles.
class TestSession : public QObject {
    Q_OBJECT

    PvpgnInstance m_pvpgn;

    std::unique_ptr<KestrelUser> user(const QString& account, const QString& password) {
        return std::make_unique<KestrelUser>(m_pvpgn.chatAddress(), account, password, Home);
    }

    // Connects as the user does and waits until the user stands in the home channel.
    static bool enter(KestrelUser& user) {
        user.client.connectByUser();
        return QTest::qWaitFor([&user] { return user.standsIn(Home); }, Bound);
    }

    // The other user, logged on and in the home channel.
    std::unique_ptr<ChatPeer> bob() {
        auto peer = std::make_unique<ChatPeer>(m_pvpgn.chatAddress(), ServerAddress::DefaultPort);
        peer->logOn("bob", "Hunter2");
        if (!QTest::qWaitFor([&] { return peer->logonStatus() == 0; }, Bound))
            return nullptr;
        peer->enterChannel(Home.toUtf8());
        if (!QTest::qWaitFor([&] { return peer->channel() == Home.toUtf8(); }, Bound))
            return nullptr;
        return peer;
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

    // The Server setting names the chat server as "host" or "host:port".
    void logsOnIntoTheHomeChannel_data() {
        QTest::addColumn<bool>("withPort");
        QTest::newRow("host") << false;
        QTest::newRow("host:port") << true;
    }
    void logsOnIntoTheHomeChannel() {
        QFETCH(bool, withPort);
        const std::unique_ptr<ChatPeer> peer = bob();
        QVERIFY(peer);
        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("alice"), QStringLiteral("Secret1"));
        const QString server = m_pvpgn.chatAddress() +
                               (withPort ? QStringLiteral(":%1").arg(ServerAddress::DefaultPort) : QString());
        alice->client.settings.server = server;
        QVERIFY2(enter(*alice), qPrintable(alice->shown()));
        QVERIFY(alice->showed(QStringLiteral("Connected to Battle.net!")));
        QVERIFY(alice->showed(QStringLiteral("Battle.net login accepted.")));
        QVERIFY(alice->showed(QStringLiteral("Logged on as alice")));
        QCOMPARE(alice->shell.caption(), Logon::connectedCaption(server, QStringLiteral("alice")));
        QVERIFY(alice->client.session.chatEntered);
        // The one already there is listed, and sees the newcomer join.
        QVERIFY2(alice->client.userList().isListed(QStringLiteral("bob")), qPrintable(alice->shown()));
        QCOMPARE(alice->client.userList().count(), 2);
        QTRY_VERIFY2_WITH_TIMEOUT(peer->received(quint8(ChatEventId::Join), "alice"),
                                  qPrintable(peer->eventText()), Bound);
    }

    // Names and passwords are taken in any case, the name shown as typed.
    void logonIgnoresTheCaseOfNameAndPassword() {
        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("Alice"), QStringLiteral("SECRET1"));
        QVERIFY2(enter(*alice), qPrintable(alice->shown()));
        QVERIFY(alice->showed(QStringLiteral("Logged on as Alice")));
    }

    void wrongPasswordIsRefused() {
        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("alice"), QStringLiteral("Wrong1"));
        QSignalSpy refused(&alice->client.logon(), &Logon::logonRefused);
        alice->client.connectByUser();
        QTRY_VERIFY2_WITH_TIMEOUT(
            alice->showed(QStringLiteral("Battle.net login failed: the password was refused.")),
            qPrintable(alice->shown()), Bound);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(0).value<quint8>(), quint8(2));
        QVERIFY(!alice->chatSocket.isConnected());
        QVERIFY(!alice->client.session.chatEntered);
        QVERIFY(!alice->showed(QStringLiteral("Account created!")));
        QCOMPARE(alice->shell.caption(), Logon::notConnectedCaption());
    }

    // A new account is created with the name and password of the settings, then logged on; it stays,
    // so the next logon is accepted at once.
    void createsANewAccount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("accountManager");
        QTest::newRow("logon of an unknown account") << QStringLiteral("carol") << false;
        QTest::newRow("account manager's Create") << QStringLiteral("dave") << true;
    }
    void createsANewAccount() {
        QFETCH(QString, account);
        QFETCH(bool, accountManager);
        const QString password = QStringLiteral("Pass-") + account;
        {
            const std::unique_ptr<KestrelUser> newcomer = user(account, password);
            if (accountManager) {
                newcomer->client.settings.accountManager = true;
                newcomer->client.connectByUser();
                // The Create button of the account manager, with the name and password typed there.
                QTRY_COMPARE_WITH_TIMEOUT(newcomer->shell.accountManagerShown, 1, Bound);
                newcomer->client.accountCreation().createAccount(account, password);
                // The creation's acceptance logs on by itself, with no refused logon before it.
                QTRY_VERIFY2_WITH_TIMEOUT(newcomer->standsIn(Home), qPrintable(newcomer->shown()), Bound);
                QVERIFY(newcomer->showed(QStringLiteral("Account created!")));
                QVERIFY(!newcomer->showed(QStringLiteral("Battle.net login failed.")));
            } else {
                QVERIFY2(enter(*newcomer), qPrintable(newcomer->shown()));
                QVERIFY(newcomer->showed(QStringLiteral("Battle.net login failed.")));
                QVERIFY(newcomer->showed(QStringLiteral("Account created!")));
            }
            QVERIFY(newcomer->showed(QStringLiteral("Logged on as ") + account));
        }
        const std::unique_ptr<KestrelUser> again = user(account, password);
        QVERIFY2(enter(*again), qPrintable(again->shown()));
        QVERIFY(!again->showed(QStringLiteral("Account created!")));
    }

    void creatingAnAccountThatExistsFails() {
        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("alice"), QStringLiteral("Secret1"));
        alice->client.settings.accountManager = true;
        alice->client.connectByUser();
        QTRY_COMPARE_WITH_TIMEOUT(alice->shell.accountManagerShown, 1, Bound);
        alice->client.accountCreation().createAccount(QStringLiteral("alice"), QStringLiteral("Other1"));
        QTRY_VERIFY2_WITH_TIMEOUT(alice->showed(QStringLiteral("Account create failed: account exists!")),
                                  qPrintable(alice->shown()), Bound);
        QVERIFY(!alice->chatSocket.isConnected());
        QCOMPARE(alice->shell.caption(), Logon::notConnectedCaption());
    }

    // The list the logon asks for comes to the channel list window.
    void channelListArrives() {
        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("alice"), QStringLiteral("Secret1"));
        QVERIFY2(enter(*alice), qPrintable(alice->shown()));
        QTRY_COMPARE_WITH_TIMEOUT(alice->shell.channelListSet, 1, Bound);
        QVERIFY2(alice->shell.channels.contains(QStringLiteral("Moderated Support")),
                 qPrintable(alice->shell.channels.join(QLatin1Char('|'))));
        QVERIFY(!alice->shell.channels.contains(QString()));
    }

    // What the program writes to its own profile (0x27) is what another user reads (0x26), and the
    // program shows its own profile with the Set button.
    void ownProfileIsWrittenAndRead() {
        const std::unique_ptr<ChatPeer> peer = bob();
        QVERIFY(peer);
        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("alice"), QStringLiteral("Secret1"));
        QVERIFY2(enter(*alice), qPrintable(alice->shown()));
        const QString description = QStringLiteral("Grüße aus Köln ✓");
        QVERIFY(alice->client.profiles().writeProfile(QStringLiteral("f"), QStringLiteral("27"),
                                                      QStringLiteral("Köln"), description));
        alice->client.profiles().requestProfile(QStringLiteral("alice"));
        QTRY_VERIFY_WITH_TIMEOUT(alice->profileWindow.calls.contains(QStringLiteral("show")), Bound);
        QCOMPARE(
            alice->profileWindow.calls,
            QStringList({RecordingDisplay::loadCall(QStringLiteral("alice"), true),
                         QStringLiteral("caption alice's profile..."), QStringLiteral("name alice"),
                         QStringLiteral("sex f"), QStringLiteral("age 27"), QStringLiteral("location Köln"),
                         descriptionCall(description), QStringLiteral("show")}));

        peer->requestProfile("alice",
                             {"profile\\sex", "profile\\age", "profile\\location", "profile\\description"});
        QTRY_COMPARE_WITH_TIMEOUT(peer->profileReplies.size(), 1, Bound);
        QCOMPARE(peer->profileReplies.first(),
                 QList<QByteArray>({"f", "27", QStringLiteral("Köln").toUtf8(), description.toUtf8()}));
    }

    // Another user's profile is shown under that user's name, without the Set button.
    void othersProfileIsShown() {
        const std::unique_ptr<ChatPeer> peer = bob();
        QVERIFY(peer);
        const QList<QByteArray> keys = {"profile\\sex", "profile\\age", "profile\\location",
                                        "profile\\description"};
        peer->writeProfile(keys, {"m", "31", "Lyon", QStringLiteral("À bientôt").toUtf8()});
        // The server has taken the update once it answers a request sent after it.
        peer->requestProfile("bob", keys);
        QTRY_COMPARE_WITH_TIMEOUT(peer->profileReplies.size(), 1, Bound);
        QCOMPARE(peer->profileReplies.first().value(2), QByteArray("Lyon"));

        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("alice"), QStringLiteral("Secret1"));
        QVERIFY2(enter(*alice), qPrintable(alice->shown()));
        alice->client.profiles().requestProfile(QStringLiteral("bob"));
        QTRY_VERIFY_WITH_TIMEOUT(alice->profileWindow.calls.contains(QStringLiteral("show")), Bound);
        const QStringList calls = alice->profileWindow.calls;
        QCOMPARE(calls.first(), RecordingDisplay::loadCall(QStringLiteral("bob"), false));
        QVERIFY2(calls.contains(QStringLiteral("sex m")), qPrintable(calls.join(QLatin1Char('|'))));
        QVERIFY(calls.contains(QStringLiteral("age 31")));
        QVERIFY(calls.contains(QStringLiteral("location Lyon")));
        QVERIFY(calls.contains(descriptionCall(QStringLiteral("À bientôt"))));
    }

    // The server's empty 0x59 (register an e-mail address) comes before every accepted logon and needs
    // no answer: it prints nothing. Standing in the home channel comes after it.
    void setEmailRequestIsNotShownAsUnknown() {
        const std::unique_ptr<KestrelUser> alice = user(QStringLiteral("alice"), QStringLiteral("Secret1"));
        QVERIFY2(enter(*alice), qPrintable(alice->shown()));
        QVERIFY2(!alice->chat.text().contains(QStringLiteral("Unidentified Packet")),
                 qPrintable(alice->shown()));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_Session.moc"
