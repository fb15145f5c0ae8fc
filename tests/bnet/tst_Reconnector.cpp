/*
 * Checks that Reconnector turns the end of a connection into a timed new try. A close or failure
 * of the socket starts a wait on the clock, a chat line and a caption announce it, and when it is
 * over the connect callback runs once. Connects of the user's own, accepted logons and stops have
 * to be reported to it by its owner, a part the tests play. The Bench tests fake both socket and
 * clock; the last test talks TCP to a scripted server while the waits still run on the fake clock.
 */
#include "base/Colours.h"
#include "base/KestrelOptions.h"
#include "base/Settings.h"
#include "bnet/Reconnector.h"
#include "net/TcpSocket.h"
#include "support/ClientHarness.h"
#include "support/FakeClock.h"
#include "support/FakeShell.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"
#include "support/ScriptedServer.h"

#include <QtTest>

class TestReconnector : public QObject {
    Q_OBJECT

    // A reconnector on a socket without a network; `tries` counts the connects it starts.
    struct Bench {
        FakeSocket socket;
        FakeClock clock;
        RecordingChatSink chat;
        FakeShell shell;
        Settings settings;
        KestrelOptions options;
        int tries = 0;
        // Built before the constructor's body sets server and reconnect, so it has to read
        // settings and options when it needs them and not when it is made. It is declared last
        // because it works on the members above and its callback counts in tries.
        Reconnector reconnector{socket, clock, chat, settings, options, [this] {
                                    ++tries;
                                }};

        Bench() {
            settings.server = QStringLiteral("chat.example.org");
            options.reconnect = true;
            QObject::connect(&reconnector, &Reconnector::captionChanged, &reconnector,
                             [this](const QString& caption) { shell.setCaption(caption); });
        }
        void logOn() {
            // The order of a real logon: the user's connect clears what is left of earlier tries,
            // the socket connects, and only the accepted logon arms the retries.
            reconnector.userConnects();
            socket.emitConnected();
            reconnector.loggedOn();
        }
    };

private slots:
    void triesAgainAfterTheDelay_data() {
        QTest::addColumn<bool>("byPeer");
        QTest::newRow("closed by the server") << true;
        QTest::newRow("socket error") << false;
    }
    void triesAgainAfterTheDelay() {
        QFETCH(bool, byPeer);
        Bench bench;
        bench.logOn();
        // The logon has lasted 1 s when the connection ends, and the wait is still the first one
        // of 5 s.
        bench.clock.advance(1000);
        if (byPeer)
            bench.socket.emitClosedByPeer();
        else
            bench.socket.emitFailed(Socket::Failure::Other, QStringLiteral("reset"));
        QVERIFY(bench.reconnector.isPending());
        // The whole chat text is compared, so the loss writes this one line and nothing else.
        QCOMPARE(bench.chat.text(),
                 QStringLiteral("Reconnecting to Battle.net server chat.example.org in 5 seconds...\r\n"));
        QCOMPARE(bench.chat.runs.last().colour, Colour::Grey);
        QCOMPARE(bench.shell.caption(),
                 QStringLiteral("Kestrel - [reconnecting to chat.example.org in 5 seconds] - version 2.0 "
                                "(build 239)"));

        // One millisecond short of the delay there is no try yet; the next one reaches 5000 ms and
        // starts it.
        bench.clock.advance(4999);
        QCOMPARE(bench.tries, 0);
        bench.clock.advance(1);
        QCOMPARE(bench.tries, 1);
        QVERIFY(!bench.reconnector.isPending());
        // A wait is used up by its try. Even 300 s later no second one starts, because the socket
        // has not yet reported how the first went.
        bench.clock.advance(ReconnectPolicy::MaxDelay);
        QCOMPARE(bench.tries, 1);

        // The try fails to connect: the next waits twice as long.
        bench.socket.emitFailed(Socket::Failure::Refused);
        QCOMPARE(bench.reconnector.dueAt(), bench.clock.now() + 10000);
        QVERIFY(bench.chat.text().endsWith(
            QStringLiteral("Reconnecting to Battle.net server chat.example.org in 10 seconds...\r\n")));
    }

    void nothingEndsTheTriesButWhatShould_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("Disconnect or Exit, refused logon, account creation failed") << "stop";
        QTest::newRow("the user connects") << "user";
    }
    void nothingEndsTheTriesButWhatShould() {
        QFETCH(QString, what);
        Bench bench;
        bench.logOn();
        bench.socket.emitClosedByPeer();
        QVERIFY(bench.reconnector.isPending());
        if (what == QLatin1String("stop"))
            bench.reconnector.stop();
        else
            bench.reconnector.userConnects();
        // Both calls drop a wait that is already running: 300 s on, longer than the longest delay,
        // the callback has still not run.
        QVERIFY(!bench.reconnector.isPending());
        bench.clock.advance(ReconnectPolicy::MaxDelay);
        QCOMPARE(bench.tries, 0);
        // And a connection that then ends without a logon in between is not tried again either.
        bench.chat.reset();
        bench.socket.emitClosedByPeer();
        QVERIFY(!bench.reconnector.isPending());
        QCOMPARE(bench.chat.text(), QString());
    }

    void aRefusedLogonIsNotRetried() {
        Bench bench;
        bench.logOn();
        bench.socket.emitClosedByPeer();
        // Lets the wait end so that the first try is under way; otherwise the stop below would
        // only cancel a wait and never meet a live connection.
        bench.clock.advance(5000);
        QCOMPARE(bench.tries, 1);
        // This time the server refuses the logon ("Battle.net login failed.") and then closes.
        bench.socket.emitConnected();
        // The stop has to come before the close. The other way round, the close would find the
        // retries still armed by the first logon and announce another wait.
        bench.reconnector.stop();
        bench.socket.emitClosedByPeer();
        QVERIFY(!bench.reconnector.isPending());
    }

    void offByDefault() {
        Bench bench;
        // Replaces the options after the reconnector was built and before the logon; they take
        // effect because it reads them only when the connection ends. A fresh KestrelOptions has
        // reconnect off.
        bench.options = KestrelOptions();
        bench.logOn();
        bench.socket.emitClosedByPeer();
        QVERIFY(!bench.reconnector.isPending());
        QCOMPARE(bench.chat.text(), QString());
    }

    // Against a server that drops the connection after the logon, the program is back in its home
    // channel by itself, and again after the next drop, twice as late; each time on the server's own port.
    void backInTheHomeChannelByItself() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        const QString serverText = server.serverText();
        ClientHarness<TcpSocket> program;
        Settings& settings = program.client.settings;
        settings.server = serverText;
        settings.username = QStringLiteral("alice");
        settings.password = QStringLiteral("pw");
        settings.home = QStringLiteral("Home");
        KestrelOptions options;
        options.reconnect = true;
        // The callback reads settings.server anew at each try. Being declared after program, the
        // reconnector is destroyed first, while the socket and clock it uses still exist.
        Reconnector reconnector(program.chatSocket, program.clock, program.chat, settings, options,
                                [&] { program.client.logon().connectToServer(settings.server); });
        connect(&reconnector, &Reconnector::captionChanged, this,
                [&](const QString& caption) { program.shell.setCaption(caption); });

        // Where the session will tell it of the accepted logon, the script does.
        const auto loggedOn = [&] {
            reconnector.loggedOn();
        };
        // One script for each connection, laid down before the first connect. The first two drop
        // the connection right after the logon; the third leaves it up.
        server.playLogon(1, "alice", "Home").call(loggedOn).closeConnection();
        server.playLogon(2, "alice", "Home").call(loggedOn).closeConnection();
        server.playLogon(3, "alice", "Home").call(loggedOn);

        reconnector.userConnects();
        program.client.logon().connectToServer(settings.server);
        // QTRY_VERIFY waits in real time for the socket traffic. The fake clock stands still
        // meanwhile, so the due time is exactly 5000 ms ahead.
        QTRY_VERIFY(reconnector.isPending());
        QCOMPARE(reconnector.dueAt(), program.clock.now() + 5000);
        QCOMPARE(server.connectionCount(), 1);
        // Starts the second connect from within the clock. The first wait ends with it, so
        // isPending() turning true again below can only come from the second drop.
        program.clock.advance(5000);

        QTRY_VERIFY(reconnector.isPending());
        QCOMPARE(server.connectionCount(), 2);
        // No fake time passed during the second logon, so it falls short of the 60 s that would
        // start the delays afresh, and 5 s doubles to 10 s.
        QCOMPARE(reconnector.dueAt(), program.clock.now() + 10000);
        program.clock.advance(10000);

        QTRY_VERIFY2(server.isDone(), qPrintable(server.failure()));
        QCOMPARE(server.connectionCount(), 3);
        // The third script does not close, so the program has to be still connected, with three
        // logons behind it and one announcement for each of the two waits.
        QVERIFY(program.chatSocket.isConnected());
        const QStringList lines = program.chat.lines();
        QCOMPARE(lines.count(QStringLiteral("Connected to Battle.net!")), 3);
        QVERIFY(lines.contains(
            QStringLiteral("Reconnecting to Battle.net server %1 in 5 seconds...").arg(serverText)));
        QVERIFY(lines.contains(
            QStringLiteral("Reconnecting to Battle.net server %1 in 10 seconds...").arg(serverText)));
        // The caption of the third logon has to have replaced the countdown shown during the last
        // wait.
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [%1 as alice] - version 2.0 (build 239)").arg(serverText));
    }
};

QTEST_GUILESS_MAIN(TestReconnector)
#include "tst_Reconnector.moc"
