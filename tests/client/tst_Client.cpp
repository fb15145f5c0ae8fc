#include "bnet/Logon.h"
#include "client/Client.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"
#include "support/TestFiles.h"

#include <QDate>
#include <QFile>
#include <QtTest>

namespace {

QByteArray chatEvent(quint32 id, const QByteArray& user, const QByteArray& text) {
    return ScriptedServer::chatFrame(0x0F, ScriptedServer::dword(id) + QByteArray(20, '\0') + user +
                                               QByteArray(1, '\0') + text + QByteArray(1, '\0'));
}

const QByteArray KeepAliveFrame = QByteArray::fromHex("FF000400");

} // namespace

// What the composition root makes of the lines the chat events print: desktop alerts and the chat log.
class TestClient : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<FakeSocket> {
        Program() { client.settings.username = QStringLiteral("alice"); }
        void receive(const QByteArray& frames) { chatSocket.arrive(frames + KeepAliveFrame); }
    };

private slots:
    void alertsWhileTheWindowIsInactive_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("alerted");
        QTest::newRow("whisper, inactive") << chatEvent(0x04, "bob", "psst") << false << true;
        QTest::newRow("whisper, active") << chatEvent(0x04, "bob", "psst") << true << false;
        QTest::newRow("talk naming us") << chatEvent(0x05, "bob", "hi ALICE") << false << true;
        QTest::newRow("other talk") << chatEvent(0x05, "bob", "hi all") << false << false;
        QTest::newRow("filtered whisper") << chatEvent(0x04, "spammer", "buy") << false << false;
        QTest::newRow("emote") << chatEvent(0x17, "bob", "waves at alice") << false << false;
    }
    void alertsWhileTheWindowIsInactive() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, active);
        QFETCH(bool, alerted);
        Program program;
        program.client.filters().addFilterLine(QStringLiteral("spammer:A"));
        program.client.setWindowActive(active);
        program.receive(frame);
        QCOMPARE(program.shell.alerts, alerted ? 1 : 0);
        QCOMPARE(program.notifier.notices.size(), alerted ? 1 : 0);
        if (alerted)
            QCOMPARE(program.notifier.notices.first().first, QStringLiteral("bob"));
    }

    void notifyNoSwitchesAlertsOff() {
        Program program;
        QFile ini(program.folder.filePath(QStringLiteral("kestrel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=alice\r\n[Kestrel]\r\nNotify=No\r\n");
        ini.close();
        program.client.loadSettings();
        program.client.setWindowActive(false);
        program.receive(chatEvent(0x04, "bob", "psst"));
        QCOMPARE(program.shell.alerts, 0);
        QVERIFY(program.notifier.notices.isEmpty());
    }

    // The loaded font size is the chat view's; without one the view has the start size.
    void loadingSetsTheChatFontSize_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<double>("points");
        QTest::newRow("chosen") << QByteArray("[Other]\r\nFontSize=12\r\n") << 12.0;
        QTest::newRow("none chosen") << QByteArray("[Other]\r\nFontSize=\r\n") << StartFontSizePoints;
        QTest::newRow("not a size") << QByteArray("[Other]\r\nFontSize=big\r\n") << StartFontSizePoints;
        QTest::newRow("no file") << QByteArray() << StartFontSizePoints;
    }
    void loadingSetsTheChatFontSize() {
        QFETCH(QByteArray, file);
        QFETCH(double, points);
        Program program;
        if (!file.isNull()) {
            QFile ini(program.folder.filePath(QStringLiteral("kestrel.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(file);
        }
        program.client.loadSettings();
        QCOMPARE(program.shell.fontSize, points);
    }

    // The chosen events go to the day's log of the server and channel, as they were printed.
    void theChatLogKeepsTheChosenEvents() {
        Program program;
        LogChoices choices;
        choices.enabled = true;
        choices.talk = true;
        choices.whispers = true;
        program.client.chatLog().setChoices(choices);
        program.client.chatLog().setServer(QStringLiteral("pvpgn.example"));
        program.receive(chatEvent(0x07, "", "Op Kestrel") + chatEvent(0x05, "bob", "hello") +
                        chatEvent(0x17, "bob", "waves") + chatEvent(0x04, "carol", "psst") +
                        chatEvent(0x12, "", "Welcome"));
        const QString path = program.client.chatLog().filePath(QDate::currentDate());
        QVERIFY2(path.contains(QStringLiteral("/pvpgn.example/Op Kestrel/")), qPrintable(path));
        const QList<QByteArray> lines = readFile(path).split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).endsWith("] <bob> hello"), lines.at(0).constData());
        QVERIFY2(lines.at(1).endsWith("] <from carol> psst"), lines.at(1).constData());
        QVERIFY(lines.at(2).isEmpty());
    }

    // After an accepted logon, the welcome text of the logon's first channel goes to the server's own
    // log, unless that channel is the home channel; the own talk, emotes and sent whispers go to the
    // channel's log as the chat view shows them.
    void theLogsFollowTheLogon_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("welcomeFolder");
        QTest::addColumn<QString>("channelFolder");
        QTest::newRow("home elsewhere") << "Op Kestrel" << ChatLog::serverLogFolder() << "Op Kestrel";
        QTest::newRow("home named server") << "server" << ChatLog::serverLogFolder() << "server";
        QTest::newRow("home is the first channel") << "l"
                                                   << "L"
                                                   << "l";
    }
    void theLogsFollowTheLogon() {
        QFETCH(QString, home);
        QFETCH(QString, welcomeFolder);
        QFETCH(QString, channelFolder);
        Program program;
        LogChoices choices;
        choices.enabled = true;
        choices.talk = true;
        choices.emote = true;
        choices.whispers = true;
        choices.info = true;
        program.client.chatLog().setChoices(choices);
        program.client.chatLog().setServer(QStringLiteral("pvpgn.example"));
        program.client.settings.home = home;
        program.chatSocket.setState(FakeSocket::State::Connected);
        program.receive(ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(0)));
        QVERIFY(program.client.session.chatEntered);

        program.receive(chatEvent(0x07, "alice", "L") + chatEvent(0x12, "", "Welcome") +
                        chatEvent(0x05, "alice", "You have no mail.") +
                        chatEvent(0x07, "alice", home.toUtf8()) + chatEvent(0x05, "bob", "hello"));
        program.client.inputCommands().enter(QStringLiteral("hello all"));
        program.receive(chatEvent(0x17, "alice", "waves") + chatEvent(0x0A, "bob", "psst"));

        const QString server = program.folder.filePath(QStringLiteral("logs/pvpgn.example/"));
        const QString day = QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral(".log");
        const auto linesOf = [](const QByteArray& file) {
            QStringList lines;
            for (const QByteArray& line : file.split('\n')) {
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line.mid(line.indexOf("] ") + 2));
            }
            return lines;
        };
        const QStringList welcome{"Welcome", "<alice> You have no mail."};
        const QStringList channel{"<bob> hello", "<alice> hello all", "*alice waves*", "<to bob> psst"};
        if (welcomeFolder == channelFolder) {
            QCOMPARE(linesOf(readFile(server + channelFolder + day)), welcome + channel);
        } else {
            QCOMPARE(linesOf(readFile(server + welcomeFolder + day)), welcome);
            QCOMPARE(linesOf(readFile(server + channelFolder + day)), channel);
        }
    }

    // The caption follows the logon: it says connecting until the logon ends; a refusal that closes the
    // connection says not connected, an accepted logon names the account it logged on as.
    void captionFollowsTheLogon_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QString>("caption");
        const QByteArray accepted = ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(0));
        const auto created = [](quint32 status) {
            return ScriptedServer::chatFrame(0x3D, ScriptedServer::dword(status));
        };
        const QString notConnected = Logon::notConnectedCaption();
        const QString connecting = Logon::connectingCaption("pvpgn.example");
        QTest::newRow("no answer yet") << "alice" << QByteArray() << connecting;
        QTest::newRow("unknown account, its creation asked")
            << "alice" << ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(1)) << connecting;
        QTest::newRow("accepted") << "alice" << accepted << Logon::connectedCaption("pvpgn.example", "alice");
        QTest::newRow("wrong password")
            << "alice" << ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(2)) << notConnected;
        QTest::newRow("unknown account, its creation refused")
            << "alice" << ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(1)) + created(4)
            << notConnected;
        QTest::newRow("another account created, then logged on")
            << "carol" << created(0) + accepted << Logon::connectedCaption("pvpgn.example", "carol");
    }
    void captionFollowsTheLogon() {
        QFETCH(QString, account);
        QFETCH(QByteArray, replies);
        QFETCH(QString, caption);
        Program program;
        program.client.settings.server = QStringLiteral("pvpgn.example");
        program.client.settings.password = QStringLiteral("secret");
        program.client.connectByUser();
        program.chatSocket.emitConnected();
        QCOMPARE(program.shell.caption(), Logon::connectingCaption("pvpgn.example"));
        // The account manager's Create changes the account before the creation request.
        program.client.settings.username = account;
        program.receive(replies);
        QCOMPARE(program.shell.caption(), caption);
        QCOMPARE(program.chatSocket.isConnected(), caption != Logon::notConnectedCaption());
    }

    // When the realm connection ends, however it ends, the caption is the chat connection's again.
    void captionLeavesTheRealm_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Disconnect from MCP") << "disconnect";
        QTest::newRow("closed by the realm") << "closed";
        QTest::newRow("failed") << "failed";
    }
    void captionLeavesTheRealm() {
        QFETCH(QString, how);
        Program program;
        program.client.settings.server = QStringLiteral("pvpgn.example");
        program.client.connectByUser();
        program.chatSocket.emitConnected();
        const QString chatCaption = program.shell.caption();
        program.realmSocket.emitConnected();
        QVERIFY2(program.shell.caption().contains(QLatin1Char('(')), qPrintable(program.shell.caption()));
        if (how == QLatin1String("disconnect"))
            program.client.realmSession().disconnectFromRealm();
        else if (how == QLatin1String("closed"))
            program.realmSocket.emitClosedByPeer();
        else
            program.realmSocket.emitFailed(Socket::Failure::Other);
        QCOMPARE(program.shell.caption(), chatCaption);
    }
};

QTEST_GUILESS_MAIN(TestClient)
#include "tst_Client.moc"
