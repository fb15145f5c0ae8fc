/*
 * Checks the logon from connect to home channel, and the ways it can be refused, cut off or run
 * out of time. Tests on real sockets play a ScriptedServer's steps and need the event loop, so
 * they wait with the QTRY macros; tests on fake sockets raise the socket's events themselves and
 * check the result straight after the call. Most results are read from what the harness recorded:
 * chat lines and their colours, window captions and sent bytes. Time limits run on the harness
 * clock, which a test moves with advance(), so no test sits out a limit in real time.
 */
#include "base/Colours.h"
#include "bnet/BrokenSha1.h"
#include "net/Frame.h"
#include "net/ServerAddress.h"
#include "net/TcpSocket.h"
#include "net/WireText.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {
// Reads four bytes, low byte first, starting at `at`. There is no range check, so the caller must
// know that at + 4 bytes are there; checkLogon compares the message's size before it calls this.
quint32 dword(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The payload the client must send in its 0x50: 36 bytes from the hex text and 18 from the two
// strings. The 18 has to be given, because without a length QByteArray would stop at the first
// zero byte: "USA" and its zero make 4, "United States" and its zero 14.
const QByteArray AuthInfo = QByteArray::fromHex("00000000"
                                                "3638584950583244"
                                                "09000000"
                                                "00000000"
                                                "00000000"
                                                "80040000"
                                                "33100000"
                                                "33100000") +
                            QByteArray("USA\0United States\0", 18);
// Its four bytes all differ, so a token taken from the wrong offset or in the wrong byte order
// does not compare equal.
constexpr quint32 Token = 0x1234ABCD;

// The caption is compared whole, version and build included, so a new version number has to be
// changed here and in the tests that write the caption out.
const QString NotConnected = QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)");

// A whole 0x50 reply with 16 bytes of payload. The token lies at payload bytes 4 to 7, behind the
// leading zero dword, so a payload under 8 bytes cannot hold it; aShortAuthInfoReplyIsLeft tries
// such payloads.
QByteArray authInfoReply() {
    return ScriptedServer::chatFrame(0x50, ScriptedServer::dword(0) + ScriptedServer::dword(Token) +
                                               QByteArray(8, '\0'));
}

// Zero is the result the client takes as acceptance: it then prints the accepted line and enters
// the chat.
QByteArray logonAccepted() {
    return ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(0));
}

// The messages of one id among those sent.
QList<QByteArray> sentWithId(const FakeSocket& socket, quint8 id) {
    QList<QByteArray> found;
    for (const QByteArray& bytes : socket.sent) {
        // The size test comes first because the client also sends a lone protocol byte, which has
        // no byte 1 to look at. Each entry of `sent` is taken as one message: an id further inside
        // an entry is not found.
        if (bytes.size() >= 4 && quint8(bytes.at(0)) == 0xFF && quint8(bytes.at(1)) == id)
            found.append(bytes);
    }
    return found;
}

// A socket whose connect fails at once, inside the connect call, as a real one may.
class FailingAtOnceSocket : public FakeSocket {
public:
    using FakeSocket::FakeSocket;
    // The base class goes first, so host, port and count are recorded as for an ordinary connect.
    // The failure is then raised before this returns, which means the client's failure handling
    // runs while its own connect call is still under way.
    void connectToHost(const QString& host, quint16 port) override {
        FakeSocket::connectToHost(host, port);
        emitFailed(Socket::Failure::HostNotFound);
    }
};

// A client on fake sockets, connected and past the protocol byte and 0x50.
struct Connected : ClientHarness<FakeSocket> {
    // The settings are filled in before the connect, since the logon draws on them. After
    // emitConnected() the client has sent its opening messages and waits for the 0x50 reply, which
    // a test gives with receive(authInfoReply()). The address is just text here: the fake socket
    // opens no connection.
    Connected() {
        client.settings.server = QStringLiteral("127.0.0.121");
        client.settings.username = QStringLiteral("alice");
        client.settings.password = QStringLiteral("Secret1");
        client.settings.home = QStringLiteral("Test");
        client.logon().connectToServer(client.settings.server);
        chatSocket.emitConnected();
    }
    // Gives one whole frame straight to the dispatcher, past the socket and its receive loop. The
    // frame has therefore been handled when this returns, and the test needs no event loop.
    void receive(const QByteArray& frame) { client.dispatcher().dispatch(frame); }
};
} // namespace

// The whole road from the user's connect to the home channel, over real sockets against a scripted server.
class TestLogon : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<TcpSocket> {

        // Sets the fields directly instead of loading a settings file. autoBnet is on so that
        // connectAtStart() connects. The password has a capital letter on purpose of the check in
        // checkLogon, which expects the hash of its lower-case form.
        explicit Program(const QString& server) {
            client.settings.server = server;
            client.settings.username = QStringLiteral("alice");
            client.settings.password = QStringLiteral("Secret1");
            client.settings.home = QStringLiteral("Test");
            client.settings.autoBnet = true;
        }
    };

    // Serves the script as the check of a 0x3A message: an empty string means it is right, other
    // text says what differs. The size is 4 bytes of header, 28 for two dwords and a 20-byte hash,
    // and 6 for "alice" with its zero, 38 in all. Testing it first keeps the fixed offsets below
    // within the message.
    static QString checkLogon(const QByteArray& message) {
        if (message.size() != 4 + 28 + 6)
            return QStringLiteral("0x3A of %1 bytes").arg(message.size());
        if (dword(message, 8) != Token)
            return QStringLiteral("server token %1").arg(dword(message, 8), 0, 16);
        // The outer hash covers message bytes 4 to 11, which are the client's own dword and the
        // server token, followed by the 20-byte hash of the password. The client's dword is taken
        // from the message itself, so the check works whatever value it has. The inner hash is of
        // "secret1", although the setting is "Secret1".
        const QByteArray expected = brokenSha1(message.mid(4, 8) + brokenSha1("secret1"));
        if (message.mid(12, 20) != expected)
            return QStringLiteral("double hash %1, expected %2")
                .arg(QString::fromLatin1(message.mid(12, 20).toHex()), QString::fromLatin1(expected.toHex()));
        // The name starts at 32, after 4 + 8 + 20 bytes. The length 6 makes the closing zero part
        // of the comparison.
        if (message.mid(32) != QByteArray("alice\0", 6))
            return QStringLiteral("account %1").arg(QString::fromLatin1(message.mid(32).toHex()));
        return QString();
    }

private slots:
    void logsOnAndJoinsTheHomeChannel() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        // The order of the steps is part of the test. The 0x25 goes out ahead of the 0x50 reply,
        // so its echo must come before the 0x3A. The 0x3A is answered after 0x14 and 0x2D have
        // arrived, so a client that held those back until the answer would get stuck. In the same
        // way the join must come without waiting for the server's 0x0A. Payloads with zero bytes
        // inside carry their length, such as 11 for "/join Test" and its zero.
        server.expect(QByteArray(1, '\x01'))
            .expectChatMessage(0x50, AuthInfo)
            .sendChatMessage(0x25, ScriptedServer::dword(0x55667788))
            .sendChatMessage(0x50,
                             ScriptedServer::dword(0) + ScriptedServer::dword(Token) + QByteArray(8, '\0'))
            .expectChatMessage(0x25, ScriptedServer::dword(0x55667788))
            .expectChatMessage(0x3A, &TestLogon::checkLogon)
            .expectChatMessage(0x14, QByteArray("bnet"))
            .expectChatMessage(0x2D, QByteArray())
            .sendChatMessage(0x3A, ScriptedServer::dword(0))
            .expectChatMessage(0x0A, QByteArray("alice\0\0", 7))
            .expectChatMessage(0x0B, QByteArray("PX2D"))
            .expectChatMessage(0x0C, ScriptedServer::dword(1) + QByteArray("L\0", 2))
            .expectChatMessage(0x0E, QByteArray("/join Test\0", 11))
            .sendChatMessage(0x0A, QByteArray("alice\0PX2D\0alice\0", 17));

        const QString serverText = server.serverText();
        Program program(serverText);
        program.client.connectAtStart();
        // Compared before the event loop has run again, so this is the caption while the connect
        // is still pending.
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [connecting to %1] - version 2.0 (build 239)").arg(serverText));
        // Waiting for either outcome ends the wait as soon as a step fails, instead of at the
        // timeout; the next line then tells which of the two it was.
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        // The server is done once it has sent its last message, but the client may not have read
        // it yet, hence this second wait.
        QTRY_VERIFY(program.chat.lines().contains(QStringLiteral("Logged on as alice")));

        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [%1 as alice] - version 2.0 (build 239)").arg(serverText));
        QCOMPARE(program.client.session.serverToken, Token);
        // The two times can be equal because the harness clock is moved by advance(), which this
        // test does not call.
        QCOMPARE(program.client.shared.lastActivityTime, program.clock.now());
        QCOMPARE(program.chat.lines(),
                 QStringList({
                     QStringLiteral("Connecting to Battle.net server %1...").arg(serverText),
                     QStringLiteral("Connected to Battle.net!"),
                     QStringLiteral("Length of password hash is 28"),
                     QStringLiteral("Battle.net login accepted."),
                     QStringLiteral("Logged on as alice"),
                 }));
        // These are indexes of runs, not of lines. A line may be printed in several runs: there
        // are five lines here, so 5 would be past the last of them, yet it is a valid run.
        QCOMPARE(program.chat.runs.at(1).colour, Colour::Grey);
        QCOMPARE(program.chat.runs.at(3).colour, Colour::Green);
        QCOMPARE(program.chat.runs.at(5).colour, Colour::Notice);

        // A said line goes out and is echoed; a command is not echoed.
        server.expectChatMessage(0x0E, QByteArray("hello there\0", 12))
            .expectChatMessage(0x0E, QByteArray("/me waves\0", 10));
        // The two new steps were added to the script before these sends. That makes the server not
        // done again, so the wait below really waits for both messages.
        program.client.chatSender().sendChat(QStringLiteral("hello there"));
        program.client.chatSender().sendChat(QStringLiteral("/me waves"));
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        // Looking at the last line covers both sends: "/me waves" went out second, so an echo of
        // it would stand here in place of the greeting.
        QCOMPARE(program.chat.lines().last(), QStringLiteral("<alice> hello there"));
        QCOMPARE(program.chat.runs.last().colour, Colour::Cyan);
    }

    // The setting is looked at when connectAtStart() runs, so turning it off after the constructor
    // is enough. The empty list of captions shows that not even the "connecting" caption was set
    // for a moment.
    void noAutoConnectWithoutAutoBnet() {
        Program program(QStringLiteral("127.0.0.21"));
        program.client.settings.autoBnet = false;
        program.client.connectAtStart();
        QVERIFY(!program.chatSocket.isConnected());
        QVERIFY(program.chat.runs.isEmpty());
        QVERIFY(program.shell.captions.isEmpty());
    }

    void refusedConnectionIsReported() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        // Taken while the server still listens, so that the text names the port it had.
        const QString serverText = server.serverText();
        server.stopListening(); // nothing listens on its port any more
        Program program(serverText);
        program.client.logon().connectToServer(program.client.settings.server);
        // The first line is the "Connecting to" one. The refusal arrives through the event loop,
        // so the second has to be waited for.
        QTRY_COMPARE(program.chat.lines().size(), 2);
        QCOMPARE(program.chat.lines().at(1),
                 QStringLiteral("Could not connect to Battle.net server %1: the connection was refused.")
                     .arg(serverText));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)"));
    }

    // The same kind of event is worded in two ways: "Could not connect" before the connection was
    // made, "The connection ... failed" after it. The description is filled in for Other, whose
    // line quotes it; the other two rows leave it empty and get the client's own words.
    void socketFailureSaysWhetherTheConnectionWasMade_data() {
        QTest::addColumn<bool>("wasConnected");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("line");
        QTest::newRow("timed out while connecting")
            << false << int(Socket::Failure::TimedOut) << QString()
            << QStringLiteral("Could not connect to Battle.net server 127.0.0.25: the connection timed out.");
        QTest::newRow("broken after connecting")
            << true << int(Socket::Failure::Unreachable) << QString()
            << QStringLiteral(
                   "The connection to Battle.net server 127.0.0.25 failed: the server cannot be reached.");
        QTest::newRow("other, in the system's words")
            << true << int(Socket::Failure::Other) << QStringLiteral("Network is down")
            << QStringLiteral("The connection to Battle.net server 127.0.0.25 failed: Network is down.");
    }
    void socketFailureSaysWhetherTheConnectionWasMade() {
        QFETCH(bool, wasConnected);
        QFETCH(int, failure);
        QFETCH(QString, description);
        QFETCH(QString, line);
        ClientHarness<FakeSocket> program;
        program.client.settings.server = QStringLiteral("127.0.0.25");
        program.client.logon().connectToServer(program.client.settings.server);
        // This is what separates the two wordings: the client has to remember that the connection
        // was made before the failure came. The failure passes through the table as an int and is
        // cast back here.
        if (wasConnected)
            program.chatSocket.emitConnected();
        program.chatSocket.emitFailed(Socket::Failure(failure), description);
        QCOMPARE(program.chat.lines().last(), line);
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)"));
    }

    // The server closes after taking the 0x50 without a reply, so the end falls in the middle of
    // the logon. The three lines are connecting, connected and closed.
    void connectionClosedByTheServerIsReported() {
        ScriptedServer server;
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50).closeConnection();
        Program program(server.serverText());
        program.client.logon().connectToServer(program.client.settings.server);
        QTRY_VERIFY(program.chat.lines().size() == 3);
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(program.chat.lines().at(2),
                 QStringLiteral("The Battle.net server %1 closed the connection.").arg(server.serverText()));
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)"));
        QVERIFY(!program.chatSocket.isConnected());
    }

    // A setting of one space counts as empty. The single line shows that the attempt stopped
    // before "Connecting to" was printed.
    void emptyServerNameConnectsNowhere() {
        Program program(QStringLiteral(" "));
        program.client.logon().connectToServer(program.client.settings.server);
        QVERIFY(!program.chatSocket.isConnected());
        QCOMPARE(program.chat.lines(),
                 QStringList(QStringLiteral("No Battle.net server is set: enter one in Configure > Setup "
                                            "Battle.net, then connect again.")));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
    }

    // The Server text names the host and, after a colon, the port; without one it is the usual port. The
    // caption and the lines keep the text as it was written.
    void serverTextGivesHostAndPort_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << QStringLiteral("chat.example.net") << QStringLiteral("chat.example.net")
                              << int(ServerAddress::DefaultPort);
        QTest::newRow("host:port") << QStringLiteral("chat.example.net:7000")
                                   << QStringLiteral("chat.example.net") << 7000;
        // The host is passed on without the spaces, while the chat line and the caption are
        // expected with them. 65535 is the highest port there is.
        QTest::newRow("spaces around")
            << QStringLiteral(" 127.0.0.1:65535 ") << QStringLiteral("127.0.0.1") << 65535;
    }
    void serverTextGivesHostAndPort() {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(int, port);
        ClientHarness<FakeSocket> program;
        program.client.settings.server = server;
        program.client.logon().connectToServer(program.client.settings.server);
        QCOMPARE(program.chatSocket.connectCount, 1);
        QCOMPARE(program.chatSocket.host, host);
        QCOMPARE(int(program.chatSocket.port), port);
        // Compared with the text from the table as it was written, spaces and port included, not
        // with the host that was taken from it.
        QCOMPARE(program.chat.lines(),
                 QStringList(QStringLiteral("Connecting to Battle.net server %1...").arg(server)));
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [connecting to %1] - version 2.0 (build 239)").arg(server));
    }

    void serverTextThatNamesNoServerConnectsNowhere_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("line");
        const QString badPort =
            QStringLiteral("The Battle.net server \"%1\" has no valid port: enter host or "
                           "host:port (a port from 1 to 65535) in the settings, then connect "
                           "again.");
        QTest::newRow("port 0") << QStringLiteral("host:0") << badPort.arg(QStringLiteral("host:0"));
        // A port is a 16-bit number: cut down to that size, 70000 would become 4464. The text has
        // to be refused before it gets that far.
        QTest::newRow("port 70000") << QStringLiteral("host:70000")
                                    << badPort.arg(QStringLiteral("host:70000"));
        // The refusal quotes the text without the spaces around it, unlike the "Connecting to"
        // line of an accepted server text.
        QTest::newRow("no port behind the colon")
            << QStringLiteral(" host: ") << badPort.arg(QStringLiteral("host:"));
        QTest::newRow("letters") << QStringLiteral("host:abc") << badPort.arg(QStringLiteral("host:abc"));
        QTest::newRow("no host") << QStringLiteral(":7000")
                                 << QStringLiteral(
                                        "The Battle.net server \":7000\" names no host: enter host or "
                                        "host:port in the settings, then connect again.");
        // Each part after the first colon would do as a port by itself; it is the second colon
        // that makes this neither form, and it gets its own message.
        QTest::newRow("two ports") << QStringLiteral("host:7000:7001")
                                   << QStringLiteral(
                                          "The Battle.net server \"host:7000:7001\" is neither host "
                                          "nor host:port: enter one of those in the settings, then "
                                          "connect again.");
    }
    void serverTextThatNamesNoServerConnectsNowhere() {
        QFETCH(QString, server);
        QFETCH(QString, line);
        ClientHarness<FakeSocket> program;
        program.client.settings.server = server;
        program.client.logon().connectToServer(program.client.settings.server);
        // The text is judged before the socket is touched: no connect was tried, and the refusal
        // is the one line printed.
        QCOMPARE(program.chatSocket.connectCount, 0);
        QCOMPARE(program.chat.lines(), QStringList(line));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QCOMPARE(program.shell.caption(), NotConnected);
    }

    // Whichever way the connection ends, the channel it was in is no longer shown.
    void theEndOfTheConnectionEmptiesTheUserList_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("closed by the server") << QStringLiteral("closed");
        QTest::newRow("failed") << QStringLiteral("failed");
        QTest::newRow("dropped") << QStringLiteral("dropped");
        QTest::newRow("a new connection") << QStringLiteral("reconnect");
    }
    void theEndOfTheConnectionEmptiesTheUserList() {
        QFETCH(QString, end);
        // The two replies take the client to the point where the chat is entered. The user list is
        // then filled by hand, because no server sends the users here.
        Connected program;
        program.receive(authInfoReply());
        program.receive(logonAccepted());
        UserListModel& users = program.client.userList();
        users.addUser(QStringLiteral("bob"), 3, QStringLiteral("l"), 0, 10, UserListModel::Place::End);
        users.updateChannelBox(QStringLiteral("Test"), users.count());
        // Created after the channel box was filled, so the one signal counted below comes from
        // emptying it.
        QSignalSpy box(&users, &UserListModel::channelBoxChanged);
        // Without this the last check would prove nothing, as the flag might never have been set.
        QVERIFY(program.client.session.chatEntered);

        if (end == QLatin1String("closed"))
            program.chatSocket.emitClosedByPeer();
        else if (end == QLatin1String("failed"))
            program.chatSocket.emitFailed(Socket::Failure::Unreachable);
        else if (end == QLatin1String("dropped"))
            program.client.logon().dropConnection(QStringLiteral("Gone."));
        else
            program.client.logon().connectToServer(program.client.settings.server);

        // A new connect has to empty the list as well, although the old connection did not end by
        // itself. At this point the new one has not been made yet, so the chat must count as not
        // entered.
        QCOMPARE(users.count(), 0);
        QCOMPARE(users.channelBox(), QString());
        QCOMPARE(box.size(), 1);
        QVERIFY(!program.client.session.chatEntered);
    }

    // A 0x50 reply too short to hold the server token is left: no logon goes out with a made-up token.
    void aShortAuthInfoReplyIsLeft_data() {
        // The payloads are 0, 4 and 6 bytes long, all under the 8 needed to reach the end of the
        // token.
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("logon type only") << ScriptedServer::dword(0);
        QTest::newRow("half a token") << ScriptedServer::dword(0) + QByteArray(2, '\x11');
    }
    void aShortAuthInfoReplyIsLeft() {
        QFETCH(QByteArray, payload);
        Connected program;
        // The category's debug output is switched on so that the expected message is really
        // written, and the rules are reset right after the frame. No check stands between the two,
        // so a failing one cannot leave the rules set for later tests.
        QLoggingCategory::setFilterRules(QStringLiteral("kestrel.bnet.debug=true"));
        // Has to be announced before the frame is received; Qt Test fails the test if the message
        // does not come. The size in it includes the 4-byte header: half a token gives 4 + 6 = 10.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("0x50 reply of %1 bytes without the server "
                                                       "token: left")
                                            .arg(4 + payload.size())));
        program.receive(ScriptedServer::chatFrame(0x50, payload));
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(sentWithId(program.chatSocket, 0x3A).isEmpty());
        QCOMPARE(program.client.session.serverToken, quint32(0));
        QCOMPARE(program.messageBox.informed, QStringList{QStringLiteral("CVL(): String too short")});

        // A whole reply afterwards logs on.
        program.receive(authInfoReply());
        // The short reply has not used up the wait for a 0x50: the same connection still takes a
        // whole one and logs on with its token.
        QCOMPARE(sentWithId(program.chatSocket, 0x3A).size(), 1);
        QCOMPARE(program.client.session.serverToken, Token);
    }

    // The grey line comes first even when the connect fails inside the connect call.
    void aConnectThatFailsAtOnceIsToldAfterConnecting() {
        ClientHarness<FailingAtOnceSocket> program;
        program.client.logon().connectToServer(QStringLiteral("nowhere.example"));
        QCOMPARE(program.chat.lines(),
                 (QStringList{QStringLiteral("Connecting to Battle.net server nowhere.example..."),
                              QStringLiteral("Could not connect to Battle.net server nowhere.example: the "
                                             "server's name was not found.")}));
        // The failure is handled before the connect call returns, so a "connecting" caption set
        // after that call would overwrite this one and stay.
        QCOMPARE(program.shell.caption(), NotConnected);
    }

    // "::1" has two colons, like the refused "host:7000:7001", but it gets past the reading of the
    // server text: the connecting line is printed, and the refusal comes from the connect.
    void anAddressThatIsNotIPv4IsToldSo() {
        Program program(QStringLiteral("::1"));
        program.client.logon().connectToServer(program.client.settings.server);
        QTRY_COMPARE(program.chat.lines().size(), 2);
        QCOMPARE(program.chat.lines(),
                 (QStringList{QStringLiteral("Connecting to Battle.net server ::1..."),
                              QStringLiteral("Could not connect to Battle.net server ::1: the address is not "
                                             "an IPv4 address.")}));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QCOMPARE(program.shell.caption(), NotConnected);
    }

    // A server that takes the connection and never answers the logon is given up after the time limit.
    void aServerThatNeverAnswersIsLeft() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50, AuthInfo);
        Program program(server.serverText());
        // Pins the limit itself. The checks below use the constant and would pass with another
        // value.
        QCOMPARE(Logon::LogonTimeLimitMs, 30000);
        program.client.logon().connectToServer(program.client.settings.server);
        // The server must have the 0x50 before the clock is moved, so that the limit runs out on a
        // connection that is up and waiting for a reply.
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(program.chat.lines().size(), 2);

        // One millisecond short of the limit nothing may happen; the next one has to end the
        // connection. Together they fix the moment at exactly 30000 ms.
        program.clock.advance(Logon::LogonTimeLimitMs - 1);
        QCOMPARE(program.chat.lines().size(), 2);
        program.clock.advance(1);
        QCOMPARE(program.chat.lines().size(), 3);
        QCOMPARE(program.chat.lines().last(),
                 QStringLiteral("The Battle.net server %1 did not answer; the connection was closed.")
                     .arg(server.serverText()));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QCOMPARE(program.shell.caption(), NotConnected);
        QVERIFY(!program.chatSocket.isConnected());
    }

    // After the 0x50 reply the server owes the account logon's answer within the same time limit.
    void aServerThatNeverAnswersTheAccountLogonIsLeft() {
        Connected program;
        // Starts a second connection on the same client, so the limit has to begin anew for it.
        program.client.logon().connectToServer(program.client.settings.server);
        program.chatSocket.emitConnected();
        program.clock.advance(Logon::LogonTimeLimitMs - 1);
        program.receive(authInfoReply());
        // By now 29999 + 29999 = 59998 ms have passed since the connect, far more than one limit.
        // Still being connected shows that the 0x50 reply started the time again; the last
        // millisecond then ends it 30000 ms after that reply.
        program.clock.advance(Logon::LogonTimeLimitMs - 1);
        QVERIFY(program.chatSocket.isConnected());
        program.clock.advance(1);
        QCOMPARE(program.chat.lines().last(),
                 QStringLiteral("The Battle.net server %1 did not answer; the connection was closed.")
                     .arg(program.client.settings.server));
        QVERIFY(!program.chatSocket.isConnected());
    }

    void theTimeLimitEndsWithTheServersReply() {
        Connected program;
        program.client.logon().connectToServer(program.client.settings.server);
        program.chatSocket.emitConnected();
        program.receive(authInfoReply());
        program.receive(ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(0)));
        // A full limit after the answer to the 0x3A, the connection must still stand: with the
        // logon accepted, nothing is left to wait for.
        program.clock.advance(Logon::LogonTimeLimitMs);
        QVERIFY(program.chatSocket.isConnected());
        QVERIFY(!program.chat.text().contains(QStringLiteral("did not answer")));
        // Nor does a connection that ended before it run out later.
        program.client.logon().connectToServer(program.client.settings.server);
        program.chatSocket.emitConnected();
        program.chatSocket.emitClosedByPeer();
        // Counted after the closing was reported, so one more line would have to come from a limit
        // still running for the ended connection.
        const qsizetype lines = program.chat.lines().size();
        program.clock.advance(Logon::LogonTimeLimitMs);
        QCOMPARE(program.chat.lines().size(), lines);
    }

    // A saved password that could not be read is not replaced by an empty one in a logon.
    void noLogonWhileThePasswordIsUnreadable() {
        ClientHarness<FakeSocket> program;
        QFile ini(program.folder.filePath(QStringLiteral("kestrel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=alice\r\nServer=127.0.0.122\r\nPassword=kp1:"
                  "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n");
        // Closing writes out what QFile still buffers; loadSettings() might otherwise find the
        // file incomplete.
        ini.close();
        program.client.loadSettings();
        // No keyring runs on the test's bus: the file form, said once in grey.
        QCOMPARE(program.chat.lines().size(), 2);
        QVERIFY2(program.chat.lines().first().startsWith(QStringLiteral("No desktop keyring runs")),
                 qPrintable(program.chat.lines().first()));
        QCOMPARE(program.chat.lines().last(),
                 QStringLiteral("The saved password could not be read and must be entered again."));

        program.client.logon().connectToServer(program.client.settings.server);
        // The connect is refused before the socket is touched, although name and server were
        // loaded from the file.
        QCOMPARE(program.chatSocket.connectCount, 0);
        QCOMPARE(
            program.chat.lines().last(),
            QStringLiteral("No logon without the password: enter it in the settings, then connect again."));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);

        // Setting a password is enough to lift the refusal; nothing else has to be reset before
        // the next connect.
        program.client.settings.password = QStringLiteral("Secret1");
        program.client.logon().connectToServer(program.client.settings.server);
        QCOMPARE(program.chatSocket.connectCount, 1);
    }

    // A connect that waits for the saved password ends with a disconnect: its time limit and the
    // password that comes later start nothing.
    void aDisconnectEndsTheWaitForThePassword() {
        ClientHarness<FakeSocket> program;
        program.client.settings.server = QStringLiteral("127.0.0.122");
        // Set by hand to put the client in the state where the saved password is still being
        // fetched. The connect then prints the waiting line instead of opening the socket.
        program.client.session.savedPasswordPending = true;
        program.client.logon().connectToServer(program.client.settings.server);
        QCOMPARE(program.chat.lines().last(),
                 QStringLiteral("Waiting for the saved password from the desktop's keyring..."));
        program.client.disconnectByUser();
        // Counted after the disconnect, so whatever that prints is not mistaken for the wait
        // running out.
        const qsizetype lines = program.chat.lines().size();
        program.clock.advance(Logon::PasswordWaitLimitMs);
        QCOMPARE(program.chat.lines().size(), lines);
        // Plays the late arrival: the password is filled in and the flag cleared, then the logon
        // is told. The ended wait must not be taken up again, so the connect count stays at zero.
        program.client.settings.password = QStringLiteral("Secret1");
        program.client.session.savedPasswordPending = false;
        program.client.logon().passwordSettled();
        QCOMPARE(program.chatSocket.connectCount, 0);
    }

    // However often the server accepts the logon, the chat is entered once per connection.
    void theChatIsEnteredOncePerConnection() {
        Connected program;
        program.receive(authInfoReply());
        QSignalSpy entered(&program.client.logon(), &Logon::chatEntered);
        for (int i = 0; i < 20; ++i)
            program.receive(logonAccepted());
        // The signal, the 0x0A, the join and the accepted line are each counted, since a repeat of
        // any one of them would mean a second entry.
        QCOMPARE(entered.size(), 1);
        QCOMPARE(sentWithId(program.chatSocket, 0x0A).size(), 1);
        QCOMPARE(sentWithId(program.chatSocket, 0x0E).size(), 1);
        QCOMPARE(program.chat.text().count(QStringLiteral("Battle.net login accepted.")), 1);

        // The once-only rule belongs to the connection, not to the client: a new connect clears
        // it, and the next acceptance enters the chat again.
        program.client.logon().connectToServer(program.client.settings.server);
        program.chatSocket.emitConnected();
        program.receive(authInfoReply());
        program.receive(logonAccepted());
        QCOMPARE(entered.size(), 2);
    }

    // An account name too long for a frame (the account manager takes one that long) is refused in red;
    // nothing goes out, and the connection stays for a logon with a shorter name.
    void aNameTooLongForItsFrameIsRefused() {
        Connected program;
        program.client.settings.accountManager = true;
        program.receive(authInfoReply());
        // Emptying the sent messages and the chat leaves what the sendLogon() calls below bring
        // about, without the traces of the connect.
        program.chatSocket.sent.clear();
        program.chat.reset();
        const int closes = program.chatSocket.closeCount;
        program.client.settings.username = QString(40000, QLatin1Char('a'));
        // The hash line comes before the refusal, so the length is found to be too great after the
        // password was hashed. None of the messages that go along with a logon may slip out
        // either, hence the check for an empty `sent`.
        QVERIFY(!program.client.logon().sendLogon());
        QVERIFY(program.chatSocket.sent.isEmpty());
        QCOMPARE(program.chat.lines(),
                 (QStringList{QStringLiteral("Length of password hash is 28"),
                              QStringLiteral("The account name is too long to send.")}));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        // Compared with the count from before the attempt, which also catches a connection that
        // was closed and opened again.
        QCOMPARE(program.chatSocket.closeCount, closes);

        program.client.settings.username = QStringLiteral("alice");
        QVERIFY(program.client.logon().sendLogon());
        QCOMPARE(sentWithId(program.chatSocket, 0x3A).size(), 1);
    }

    // The longest name a box takes, each character three bytes long, goes out; a logon that cannot go
    // out for want of a connection says so in red.
    void aLogonSaysWhetherItWentOut_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("lines");
        const QString hashLine = QStringLiteral("Length of password hash is 28");
        QTest::newRow("the longest name")
            << true << QString(Frame::LongestTypedText, QChar(0x20AC)) << QStringList{hashLine};
        QTest::newRow("not connected")
            << false << QStringLiteral("alice")
            << QStringList{hashLine, QStringLiteral("Not connected to Battle.net: the logon was not sent.")};
    }
    void aLogonSaysWhetherItWentOut() {
        QFETCH(bool, connected);
        QFETCH(QString, account);
        QFETCH(QStringList, lines);
        Connected program;
        program.client.settings.accountManager = true;
        program.receive(authInfoReply());
        program.chatSocket.sent.clear();
        program.chat.reset();
        // The state is changed after the chat was reset, and the expected lines hold no report of
        // a closed connection: the client finds out when it tries to send.
        if (!connected)
            program.chatSocket.setState(FakeSocket::State::Closed);
        program.client.settings.username = account;
        QCOMPARE(program.client.logon().sendLogon(), connected);
        QCOMPARE(program.chat.lines(), lines);
        // After a logon that went out the hash line is still the last one, so its colour is seen
        // here; success itself prints nothing.
        QCOMPARE(program.chat.runs.last().colour, connected ? Colour::Notice : Colour::Red);
        const QList<QByteArray> logons = sentWithId(program.chatSocket, 0x3A);
        QCOMPARE(logons.size(), connected ? 1 : 0);
        // Skips the 4-byte header and the 28 bytes of dwords and hash; the rest must be the whole
        // name as sent, with its closing zero and nothing cut off.
        if (connected)
            QCOMPARE(logons.first().mid(4 + 28), textToWire(account) + '\0');
        // Three, because the 0x3A is followed by the 0x14 and 0x2D seen in the script of
        // logsOnAndJoinsTheHomeChannel. Without a connection those two must stay back as well.
        QCOMPARE(program.chatSocket.sent.size(), connected ? 3 : 0);
    }

    void reconnectingClosesTheOldConnection() {
        ScriptedServer server;
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        Program program(server.serverText());
        program.client.logon().connectToServer(program.client.settings.server);
        // The old connection has to be up, with its 0x50 received, before the second connect;
        // otherwise there would be nothing to close.
        QTRY_VERIFY(server.isDone());
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        program.client.logon().connectToServer(program.client.settings.server);
        QTRY_COMPARE(server.connectionCount(), 2);
        QTRY_VERIFY2(server.isDone(), qPrintable(server.failure()));
        // The client closed the old connection itself, so that end must not be reported as the
        // server's doing.
        QVERIFY(!program.chat.text().contains(QStringLiteral("closed the connection")));
    }
};

// Runs the tests with a QCoreApplication: the event loop that the real sockets need is there, and
// no display is required.
QTEST_GUILESS_MAIN(TestLogon)
#include "tst_Logon.moc"
