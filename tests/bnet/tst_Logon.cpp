#include "bnet/BrokenSha1.h"
#include "chat/Colours.h"
#include "net/TcpSocket.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"

#include <QtEndian>
#include <QtTest>

namespace {
quint32 dword(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

const QByteArray AuthInfo = QByteArray::fromHex("00000000"
                                                "3638584950583244"
                                                "09000000"
                                                "00000000"
                                                "00000000"
                                                "80040000"
                                                "33100000"
                                                "33100000") +
                            QByteArray("USA\0United States\0", 18);
constexpr quint32 Token = 0x1234ABCD;
} // namespace

// The whole road from the user's connect to the home channel, over real sockets against a scripted server.
class TestLogon : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<TcpSocket> {

        explicit Program(const QString& server) {
            client.settings.server = server;
            client.settings.username = QStringLiteral("alice");
            client.settings.password = QStringLiteral("Secret1");
            client.settings.home = QStringLiteral("Test");
            client.settings.autoBnet = QStringLiteral("yes");
        }
    };

    static QString checkLogon(const QByteArray& message) {
        if (message.size() != 4 + 28 + 6)
            return QStringLiteral("0x3A of %1 bytes").arg(message.size());
        if (dword(message, 8) != Token)
            return QStringLiteral("server token %1").arg(dword(message, 8), 0, 16);
        const QByteArray expected = brokenSha1(message.mid(4, 8) + brokenSha1("secret1"));
        if (message.mid(12, 20) != expected)
            return QStringLiteral("double hash %1, expected %2")
                .arg(QString::fromLatin1(message.mid(12, 20).toHex()), QString::fromLatin1(expected.toHex()));
        if (message.mid(32) != QByteArray("alice\0", 6))
            return QStringLiteral("account %1").arg(QString::fromLatin1(message.mid(32).toHex()));
        return QString();
    }

private slots:
    void logsOnAndJoinsTheHomeChannel() {
        ScriptedServer server(QHostAddress(QStringLiteral("127.0.0.20")));
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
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

        Program program(QStringLiteral("127.0.0.20"));
        program.client.connectAtStart();
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [connecting to 127.0.0.20] - version 2.0 (build 239)"));
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QTRY_VERIFY(program.chat.lines().contains(QStringLiteral("Logged on as alice")));

        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [127.0.0.20 as alice] - version 2.0 (build 239)"));
        QCOMPARE(program.client.session.serverToken, Token);
        QCOMPARE(program.client.shared.lastActivityTime, program.clock.now());
        QCOMPARE(program.chat.lines(), QStringList({
                                           QStringLiteral("Connecting to Battle.net server 127.0.0.20..."),
                                           QStringLiteral("Connected to Battle.net!"),
                                           QStringLiteral("Length of password hash is 28"),
                                           QStringLiteral("Battle.net login accepted."),
                                           QStringLiteral("Logged on as alice"),
                                       }));
        QCOMPARE(program.chat.runs.at(1).colour, Colour::Grey);
        QCOMPARE(program.chat.runs.at(3).colour, Colour::Green);
        QCOMPARE(program.chat.runs.at(5).colour, Colour::Notice);

        // A said line goes out and is echoed; a command is not echoed.
        server.expectChatMessage(0x0E, QByteArray("hello there\0", 12))
            .expectChatMessage(0x0E, QByteArray("/me waves\0", 10));
        program.client.chatSender().sendChat(QStringLiteral("hello there"));
        program.client.chatSender().sendChat(QStringLiteral("/me waves"));
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(program.chat.lines().last(), QStringLiteral("<alice> hello there"));
        QCOMPARE(program.chat.runs.last().colour, Colour::Cyan);
    }

    void autoConnectNeedsExactlyYes_data() {
        QTest::addColumn<QString>("autoBnet");
        QTest::newRow("capital") << QStringLiteral("Yes");
        QTest::newRow("empty") << QString();
        QTest::newRow("no") << QStringLiteral("no");
    }
    void autoConnectNeedsExactlyYes() {
        QFETCH(QString, autoBnet);
        Program program(QStringLiteral("127.0.0.21"));
        program.client.settings.autoBnet = autoBnet;
        program.client.connectAtStart();
        QCOMPARE(program.chatSocket.state(), int(Socket::Closed));
        QVERIFY(program.chat.runs.isEmpty());
        QVERIFY(program.shell.captions.isEmpty());
    }

    void refusedConnectionIsReported() {
        Program program(QStringLiteral("127.0.0.22")); // nothing listens there
        program.client.logon().connectToServer(program.client.settings.server);
        QTRY_COMPARE(program.chat.lines().size(), 2);
        QCOMPARE(
            program.chat.lines().at(1),
            QStringLiteral("Could not connect to Battle.net server 127.0.0.22: the connection was refused."));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)"));
    }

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
        if (wasConnected)
            program.chatSocket.emitConnected();
        program.chatSocket.emitFailed(Socket::Failure(failure), description);
        QCOMPARE(program.chat.lines().last(), line);
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)"));
    }

    void connectionClosedByTheServerIsReported() {
        ScriptedServer server(QHostAddress(QStringLiteral("127.0.0.23")));
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50).closeConnection();
        Program program(QStringLiteral("127.0.0.23"));
        program.client.logon().connectToServer(program.client.settings.server);
        QTRY_VERIFY(program.chat.lines().size() == 3);
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(program.chat.lines().at(2),
                 QStringLiteral("The Battle.net server 127.0.0.23 closed the connection."));
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)"));
        QCOMPARE(program.chatSocket.state(), int(Socket::Closed));
    }

    void emptyServerNameConnectsNowhere() {
        Program program(QStringLiteral(" "));
        program.client.logon().connectToServer(program.client.settings.server);
        QCOMPARE(program.chatSocket.state(), int(Socket::Closed));
        QCOMPARE(program.chat.lines(),
                 QStringList(QStringLiteral(
                     "No Battle.net server is set: enter one in the settings, then connect again.")));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
    }

    void reconnectingClosesTheOldConnection() {
        ScriptedServer server(QHostAddress(QStringLiteral("127.0.0.24")));
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        Program program(QStringLiteral("127.0.0.24"));
        program.client.logon().connectToServer(program.client.settings.server);
        QTRY_VERIFY(server.isDone());
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        program.client.logon().connectToServer(program.client.settings.server);
        QTRY_COMPARE(server.connectionCount(), 2);
        QTRY_VERIFY2(server.isDone(), qPrintable(server.failure()));
        QVERIFY(!program.chat.text().contains(QStringLiteral("closed the connection")));
    }
};

QTEST_GUILESS_MAIN(TestLogon)
#include "tst_Logon.moc"
