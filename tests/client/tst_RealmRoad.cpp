#include "base/Colours.h"
#include "bnet/CharacterPresence.h"
#include "bnet/RealmRetries.h"
#include "bnet/ReconnectPolicy.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"

#include <QtTest>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

QByteArray text(const QByteArray& value) {
    return value + '\0';
}

QByteArray chatEvent(quint32 id, const QByteArray& user, const QByteArray& eventText) {
    return ScriptedServer::chatFrame(0x0F, ScriptedServer::dword(id) + QByteArray(20, '\0') + text(user) +
                                               text(eventText));
}

// A realm logon reply granting a ticket for the realm server at 127.0.0.2, or refusing it.
QByteArray realmLogonReply(bool granted) {
    const QByteArray cookieBlock =
        Hex("01000000") + (granted ? Hex("00000000") : Hex("80000000")) + Hex("1112131415161718");
    return ScriptedServer::chatFrame(0x3E, cookieBlock + Hex("7F000002 17E00000") + QByteArray(48, 'T') +
                                               text("alice"));
}

QByteArray characterList(const QList<QByteArray>& names) {
    QByteArray payload = Hex("0800") + char(names.size()) + Hex("000000") + char(names.size()) + '\0';
    for (const QByteArray& name : names)
        payload += text(name) + text("\x84\x80\xff\xff\x01");
    return ScriptedServer::realmFrame(0x17, payload);
}

const QByteArray KeepAliveFrame = Hex("FF000400");
const QByteArray Accepted = Hex("0700 01 00000000");
const QByteArray Refused = Hex("0700 01 0c000000");
const QByteArray CharacterOn = Hex("0700 07 00000000");

const QString EnteredWithout = QStringLiteral("Entering the chat without the realm character.");
const QString WaitRanOut =
    QStringLiteral("The realm character did not log on within 10 s: entering the chat without it.");
const QString Rejoining = QStringLiteral("Rejoining Test so that the others see the realm character.");

} // namespace

// How the chat logon, the realm and the channel follow each other: with AutoChar the character is logged
// on before the home channel is joined, a character that comes later rejoins the channel once, and a
// realm logon that fails soon after the chat logon is tried again.
class TestRealmRoad : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<FakeSocket> {
        explicit Program(bool autoChar = true) {
            client.settings.username = QStringLiteral("alice");
            client.settings.home = QStringLiteral("Test");
            client.settings.autoChar = autoChar;
            client.settings.realm = QStringLiteral("USEast");
            client.settings.charName = QStringLiteral("Sorca");
        }
        void receive(const QByteArray& frames) { chatSocket.arrive(frames + KeepAliveFrame); }
        void logOn() { receive(ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(0))); }
        // The chat-server messages sent, but for the answers to the keep-alive that ends each receive.
        QList<QByteArray> sent() const {
            QList<QByteArray> frames;
            for (const QByteArray& frame : chatSocket.sent)
                if (frame != KeepAliveFrame)
                    frames.append(frame);
            return frames;
        }
        // The same by id.
        QList<int> chatIds() const {
            QList<int> ids;
            for (const QByteArray& frame : sent())
                ids.append(quint8(frame.at(1)));
            return ids;
        }
        int realmLogonsAsked() const { return int(chatIds().count(0x3E)); }
        bool entered() const { return chatIds().contains(0x0A); }
        // The realm server's side: the connect, then the replies given.
        void realmAnswers(const QList<QByteArray>& replies) {
            realmSocket.emitConnected();
            for (const QByteArray& reply : replies)
                realmSocket.arrive(reply);
        }
        void enterChannel(const QByteArray& channel) { receive(chatEvent(0x07, "alice", channel)); }
    };

private slots:
    // With AutoChar the chat waits for the character: nothing of the chat goes out before the realm
    // server has logged it on.
    void autoCharLogsOnBeforeTheChannelJoin() {
        Program program;
        program.logOn();
        QCOMPARE(program.chatIds(), QList<int>{0x3E});
        program.receive(realmLogonReply(true));
        program.realmAnswers({Accepted, characterList({"Sorca"})});
        QVERIFY(!program.entered());
        program.realmSocket.arrive(CharacterOn);
        QCOMPARE(program.chatIds(), (QList<int>{0x3E, 0x0A, 0x0B, 0x0C, 0x0E}));
        QCOMPARE(program.sent().last(), ScriptedServer::chatFrame(0x0E, text("/join Test")));
        QVERIFY(!program.chat.lines().contains(EnteredWithout));
        // Nothing is entered twice when the time limit would have run out.
        program.clock.advance(CharacterPresence::EntryWaitMs);
        QCOMPARE(program.chatIds().count(0x0A), 1);
    }

    // Without the character the chat is entered at once when the realm says none comes, or when the
    // wait runs out.
    void entryWithoutTheCharacter_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("line");
        QTest::newRow("realm logon refused") << "refused" << EnteredWithout;
        QTest::newRow("realm connection closed") << "closed" << EnteredWithout;
        QTest::newRow("start-up refused") << "start-up refused" << EnteredWithout;
        QTest::newRow("character not on the account") << "missing" << EnteredWithout;
        QTest::newRow("character logon refused") << "logon refused" << EnteredWithout;
        QTest::newRow("no answer") << "silent" << WaitRanOut;
    }
    void entryWithoutTheCharacter() {
        QFETCH(QString, road);
        QFETCH(QString, line);
        Program program;
        program.logOn();
        if (road == QLatin1String("refused")) {
            program.receive(realmLogonReply(false));
        } else if (road != QLatin1String("silent")) {
            program.receive(realmLogonReply(true));
            if (road == QLatin1String("closed")) {
                program.realmSocket.emitClosedByPeer();
            } else if (road == QLatin1String("start-up refused")) {
                program.realmAnswers({Refused});
            } else if (road == QLatin1String("missing")) {
                program.realmAnswers({Accepted, characterList({"Other"})});
            } else {
                program.realmAnswers({Accepted, characterList({"Sorca"}), Hex("0700 07 46000000")});
            }
        }
        if (road == QLatin1String("silent")) {
            program.clock.advance(CharacterPresence::EntryWaitMs - 1);
            QVERIFY(!program.entered());
            program.clock.advance(1);
        }
        QVERIFY(program.entered());
        QVERIFY2(program.chat.lines().contains(line), qPrintable(program.chat.lines().join('\n')));
        QCOMPARE(program.chatIds().count(0x0A), 1);
    }

    // A character that comes on while the user is in the chat leaves the channel and joins it again, so
    // that the others see it; during the logon's entry the rejoin waits for the home channel.
    void laterCharacterRejoinsTheChannel_data() {
        QTest::addColumn<bool>("autoChar");
        QTest::addColumn<QByteArrayList>("channelsBefore");
        QTest::addColumn<QByteArrayList>("channelsAfter");
        QTest::newRow("the user's own logon, in the home channel")
            << false << QByteArrayList{"L", "Test"} << QByteArrayList{};
        QTest::newRow("before the first channel came")
            << false << QByteArrayList{} << QByteArrayList{"L", "Test"};
        QTest::newRow("in the logon's first channel")
            << false << QByteArrayList{"L"} << QByteArrayList{"Test"};
        QTest::newRow("AutoChar after the wait ran out")
            << true << QByteArrayList{"L", "Test"} << QByteArrayList{};
    }
    void laterCharacterRejoinsTheChannel() {
        QFETCH(bool, autoChar);
        QFETCH(QByteArrayList, channelsBefore);
        QFETCH(QByteArrayList, channelsAfter);
        Program program(autoChar);
        program.logOn();
        if (autoChar)
            program.clock.advance(CharacterPresence::EntryWaitMs);
        QVERIFY(program.entered());
        for (const QByteArray& channel : channelsBefore)
            program.enterChannel(channel);
        if (!autoChar)
            program.client.realmLogon().requestRealmLogon(QStringLiteral("USEast"));
        program.receive(realmLogonReply(true));
        program.realmAnswers({Accepted, characterList({"Sorca"})});
        if (!autoChar)
            program.client.realmSession().logOnCharacter(QStringLiteral("Sorca"));
        program.chatSocket.sent.clear();
        program.realmSocket.arrive(CharacterOn);
        for (const QByteArray& channel : channelsAfter) {
            // Nothing is rejoined before the home channel.
            QVERIFY(program.sent().isEmpty());
            program.enterChannel(channel);
        }
        QCOMPARE(program.sent(),
                 (QList<QByteArray>{Hex("FF100400"),
                                    ScriptedServer::chatFrame(0x0C, Hex("02000000") + text("Test"))}));
        QVERIFY2(program.chat.lines().contains(Rejoining), qPrintable(program.chat.lines().join('\n')));
        // The channel that the rejoin brings asks for nothing more.
        program.enterChannel("Test");
        QCOMPARE(program.sent().size(), 2);
    }

    // A realm logon that fails within 30 s of the chat logon is tried again after 5, 10, 20, 40 and 80 s,
    // each try said in grey; after the fifth nothing more is tried.
    void failedRealmLogonIsTriedAgain() {
        Program program;
        program.logOn();
        program.receive(realmLogonReply(true));
        program.realmAnswers({Refused});
        qint64 delay = 5000;
        for (int attempt = 1; attempt <= RealmRetries::MaxTries; ++attempt, delay *= 2) {
            QCOMPARE(program.chat.lines().last(),
                     QStringLiteral("Trying the realm logon for USEast again in %1 s (try %2 of 5).")
                         .arg(delay / 1000)
                         .arg(attempt));
            QCOMPARE(program.chat.runs.last().colour, Colour::Grey);
            program.clock.advance(delay - 1);
            QCOMPARE(program.realmLogonsAsked(), attempt);
            program.clock.advance(1);
            QCOMPARE(program.realmLogonsAsked(), attempt + 1);
            QCOMPARE(program.sent().last(), program.sent().first());
            // The realm server closes the connection this time.
            program.receive(realmLogonReply(true));
            program.realmSocket.emitClosedByPeer();
        }
        QCOMPARE(program.chat.lines().last(),
                 QStringLiteral("The realm logon for USEast was tried 5 times more without success; connect "
                                "from the realm window to try again."));
        program.clock.advance(ReconnectPolicy::MaxDelay);
        QCOMPARE(program.realmLogonsAsked(), RealmRetries::MaxTries + 1);
    }

    // Once the realm session has started, nothing more is tried; a realm failure long after the chat
    // logon is not tried again; the end of the chat connection or the user's Disconnect ends the tries.
    void retriesEnd_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("logonsAsked");
        QTest::newRow("the realm session started") << "started" << 2;
        QTest::newRow("failure 30 s after the chat logon") << "late" << 1;
        QTest::newRow("chat connection lost") << "chat lost" << 1;
        QTest::newRow("the user disconnects from the realm") << "disconnect" << 1;
    }
    void retriesEnd() {
        QFETCH(QString, what);
        QFETCH(int, logonsAsked);
        Program program(false);
        program.logOn();
        if (what == QLatin1String("late"))
            program.clock.advance(RealmRetries::RetryWindow + 1);
        program.client.realmLogon().requestRealmLogon(QStringLiteral("USEast"));
        program.receive(realmLogonReply(false));
        const bool retried = what != QLatin1String("late");
        if (what == QLatin1String("started")) {
            program.clock.advance(5000);
            program.receive(realmLogonReply(true));
            program.realmAnswers({Accepted});
            // A failure of the started session's connection is no failed logon.
            program.realmSocket.emitClosedByPeer();
        } else if (what == QLatin1String("chat lost")) {
            program.chatSocket.emitClosedByPeer();
        } else if (what == QLatin1String("disconnect")) {
            program.client.realmSession().disconnectFromRealm();
        }
        QCOMPARE(program.chat.lines().join('\n').contains(QLatin1String("Trying the realm logon")), retried);
        program.clock.advance(ReconnectPolicy::MaxDelay);
        QCOMPARE(program.realmLogonsAsked(), logonsAsked);
    }
};

QTEST_GUILESS_MAIN(TestRealmRoad)
#include "tst_RealmRoad.moc"
