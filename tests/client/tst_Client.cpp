/*
 * Drives a whole client through fake sockets and checks what comes out: alerts, notices, captions,
 * printed chat lines, signals and log files. Each test builds its own Program, so counts and
 * settings start fresh for every data row. Server traffic is made as raw frames by chatEvent or
 * ScriptedServer, goes in through Program::receive, and the results are read straight afterwards.
 * Settings files must be written before loadSettings or startUp, and filters, log choices and the
 * log's server must be set before the frames they should affect. The ids used with chatEvent are
 * 0x04 whisper received, 0x05 talk, 0x07 channel joined, 0x0A whisper sent, 0x12 info and 0x17
 * emote.
 */
#include "bnet/Logon.h"
#include "client/Client.h"
#include "settings/ChatLogTail.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"
#include "support/TestFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds one 0x0F frame: the event id, twenty zero bytes for the fields these tests leave unset,
// then the name and the text, each closed by a zero byte. An event without a user, such as info,
// passes "" and still gets that closing byte, so the text stays in its place.
QByteArray chatEvent(quint32 id, const QByteArray& user, const QByteArray& text) {
    return ScriptedServer::chatFrame(0x0F, ScriptedServer::dword(id) + QByteArray(20, '\0') + user +
                                               QByteArray(1, '\0') + text + QByteArray(1, '\0'));
}

// Four bytes, FF 00 04 00, that receive puts behind every delivery. Even a row with no replies
// therefore hands the client some data, as "no answer yet" does in the caption test.
const QByteArray KeepAliveFrame = QByteArray::fromHex("FF000400");

} // namespace

// What the composition root makes of the lines the chat events print: desktop alerts and the chat log.
class TestClient : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<FakeSocket> {
        // The own name decides what counts as a mention and what as own talk. Tests that set
        // nothing else rely on this name, and the settings files for alert and mention tests
        // repeat it so that loading them keeps it.
        Program() { client.settings.username = QStringLiteral("alice"); }
        // Several frames can be joined into one delivery. The client has to split them and handle
        // them in order, which the log tests need because a join decides where the following lines
        // go.
        void receive(const QByteArray& frames) { chatSocket.arrive(frames + KeepAliveFrame); }
    };

private slots:
    // A whisper alerts whatever its text is, while talk and emotes must name the user as a whole
    // word in any case: "hi ALICE" counts, "malice" does not. An active window, a filtered sender
    // or the user's own line each suppress the alert.
    void alertsWhileTheWindowIsInactive_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("alerted");
        QTest::newRow("whisper, inactive") << chatEvent(0x04, "bob", "psst") << false << true;
        QTest::newRow("whisper, active") << chatEvent(0x04, "bob", "psst") << true << false;
        QTest::newRow("talk naming us") << chatEvent(0x05, "bob", "hi ALICE") << false << true;
        QTest::newRow("other talk") << chatEvent(0x05, "bob", "hi all") << false << false;
        QTest::newRow("filtered whisper") << chatEvent(0x04, "spammer", "buy") << false << false;
        QTest::newRow("emote naming us") << chatEvent(0x17, "bob", "waves at alice") << false << true;
        QTest::newRow("other emote") << chatEvent(0x17, "bob", "waves") << false << false;
        QTest::newRow("talk naming us inside a word") << chatEvent(0x05, "bob", "malice") << false << false;
        QTest::newRow("our own talk") << chatEvent(0x05, "alice", "alice here") << false << false;
    }
    void alertsWhileTheWindowIsInactive() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, active);
        QFETCH(bool, alerted);
        Program program;
        // The filter has to be in place before the frame arrives. It is added for every row and
        // matters just for the one sent by spammer.
        program.client.filters().addFilterLine(QStringLiteral("spammer:A"));
        program.client.setWindowActive(active);
        program.receive(frame);
        // The shell's alert and the notifier's notice go together: both happen once or neither
        // does. The notice's first part is the sender's name, checked under the condition because
        // first() needs a list that isn't empty.
        QCOMPARE(program.shell.alerts, alerted ? 1 : 0);
        QCOMPARE(program.notifier.notices.size(), alerted ? 1 : 0);
        if (alerted)
            QCOMPARE(program.notifier.notices.first().first, QStringLiteral("bob"));
    }

    // Uses a whisper to an inactive window, which alerts under the default settings, so the zero
    // counts here come from Notify=No alone.
    void notifyNoSwitchesAlertsOff() {
        Program program;
        QFile ini(program.folder.filePath(QStringLiteral("kestrel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=alice\r\n[Kestrel]\r\nNotify=No\r\n");
        // Closing writes out the buffered text, so it has to come before loadSettings reads the
        // file.
        ini.close();
        program.client.loadSettings();
        program.client.setWindowActive(false);
        program.receive(chatEvent(0x04, "bob", "psst"));
        QCOMPARE(program.shell.alerts, 0);
        QVERIFY(program.notifier.notices.isEmpty());
    }

    // The loaded font size is the chat view's; without one the view has the start size.
    void loadingSetsTheChatFontSize_data() {
        // A null byte array stands for having no file at all, as opposed to a file whose FontSize
        // is empty or not a number. All three fall back to the start size.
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
        // The check is isNull, not isEmpty, because null is the mark for "write no file". The
        // QFile lives in this block, so its destructor closes and flushes it before the settings
        // are loaded.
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
        // Emotes and info keep their default choices. The expected file lacks "waves" and
        // "Welcome", so those defaults must be off.
        LogChoices choices;
        choices.enabled = true;
        choices.talk = true;
        choices.whispers = true;
        program.client.chatLog().setChoices(choices);
        program.client.chatLog().setServer(QStringLiteral("pvpgn.example"));
        // The join comes first because it gives the log its channel folder. The other four events
        // then try two chosen kinds and two that weren't chosen.
        program.receive(chatEvent(0x07, "", "Op Kestrel") + chatEvent(0x05, "bob", "hello") +
                        chatEvent(0x17, "bob", "waves") + chatEvent(0x04, "carol", "psst") +
                        chatEvent(0x12, "", "Welcome"));
        // The path depends on the current channel, so it is asked for after the join has been
        // handled. The file is read while the client still exists, so the lines have to be on disk
        // by then, not just when the log is closed.
        const QString path = program.client.chatLog().filePath(QDate::currentDate());
        QVERIFY2(path.contains(QStringLiteral("/pvpgn.example/Op Kestrel/")), qPrintable(path));
        const QList<QByteArray> lines = readFile(path).split('\n');
        // Two logged lines, each ending in a newline, split into three pieces, the last one empty.
        // A count of three therefore also shows that the join, the emote and the info text left no
        // line.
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
        // Home "l" matches the first channel "L" regardless of case, so the welcome text goes to
        // the channel's folder and not to the server's. Each folder is spelt as its join event
        // spelt it: "L" for the first join, "l" for the second.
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
        // The state is set directly, without the emitConnected of the caption tests. The 0x3A
        // answer with status 0 then marks the logon as accepted, which is checked at once because
        // the welcome handling below builds on it.
        program.chatSocket.setState(FakeSocket::State::Connected);
        program.receive(ScriptedServer::chatFrame(0x3A, ScriptedServer::dword(0)));
        QVERIFY(program.client.session.chatEntered);

        // The second join ends the welcome part. Talk under the user's own name that arrives
        // before it, here the mail notice, belongs to the welcome text, while bob's line after it
        // belongs to the channel.
        program.receive(chatEvent(0x07, "alice", "L") + chatEvent(0x12, "", "Welcome") +
                        chatEvent(0x05, "alice", "You have no mail.") +
                        chatEvent(0x07, "alice", home.toUtf8()) + chatEvent(0x05, "bob", "hello"));
        // Typed talk is logged when it is entered; no 0x05 event brings it back. The emote and the
        // sent whisper do come from the server, as 0x17 and 0x0A, and for 0x0A the name is the
        // receiver's.
        program.client.inputCommands().enter(QStringLiteral("hello all"));
        program.receive(chatEvent(0x17, "alice", "waves") + chatEvent(0x0A, "bob", "psst"));

        const QString server = program.folder.filePath(QStringLiteral("logs/pvpgn.example/"));
        const QString day = QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral(".log");
        // Cuts each line after its first "] ", so "[10:00:00] <bob> hello" becomes "<bob> hello"
        // and the time of the run doesn't matter. Empty pieces, such as the one after the last
        // newline, are dropped.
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
        // If both parts share a folder they share the day's file, and the welcome text must come
        // first in it. The comparison is by exact case, so "L" and "l" count as two folders.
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
        // Answers to an account creation use frame 0x3D: status 0 means created, and the refused
        // row uses 4. Logon answers use 0x3A: 0 accepted, 1 unknown account, 2 wrong password.
        const auto created = [](quint32 status) {
            return ScriptedServer::chatFrame(0x3D, ScriptedServer::dword(status));
        };
        const QString notConnected = Logon::notConnectedCaption();
        const QString connecting = Logon::connectingCaption("pvpgn.example");
        QTest::newRow("no answer yet") << "alice" << QByteArray() << connecting;
        // An unknown account doesn't end the logon, because the client goes on to ask for its
        // creation. The caption stays at connecting until the 0x3D answer decides, as the refused
        // row shows.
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
        // Being connected at socket level isn't a logon yet, so the caption has to say connecting
        // before any reply has come.
        QCOMPARE(program.shell.caption(), Logon::connectingCaption("pvpgn.example"));
        // The account manager's Create changes the account before the creation request.
        program.client.settings.username = account;
        // The name is read again when the logon is accepted: the connection began as alice, yet
        // the last row expects carol in the caption.
        program.receive(replies);
        QCOMPARE(program.shell.caption(), caption);
        // Ties the caption to the socket: a refusal must really close the connection, while a
        // pending or accepted logon must leave it open.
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
        // Taken before the realm connects, as the text to come back to. No logon answer has
        // arrived, so it is the connecting caption.
        const QString chatCaption = program.shell.caption();
        program.realmSocket.emitConnected();
        // Makes sure the realm's caption, known by its bracket, is really showing. Otherwise the
        // last comparison could pass without anything having changed.
        QVERIFY2(program.shell.caption().contains(QLatin1Char('(')), qPrintable(program.shell.caption()));
        // The three endings reach the client by different ways: its own request, a close from the
        // other side and a socket failure. Each has to restore the caption.
        if (how == QLatin1String("disconnect"))
            program.client.realmSession().disconnectFromRealm();
        else if (how == QLatin1String("closed"))
            program.realmSocket.emitClosedByPeer();
        else
            program.realmSocket.emitFailed(Socket::Failure::Other);
        QCOMPARE(program.shell.caption(), chatCaption);
    }

    // While the window is behind, the lines that asked for the user are counted before the caption,
    // whichever caption it is, until the window is active again.
    void theCaptionCountsWhileTheWindowIsBehind() {
        Program program;
        program.client.settings.server = QStringLiteral("pvpgn.example");
        program.client.connectByUser();
        program.chatSocket.emitConnected();
        const QString caption = program.shell.caption();
        program.client.setWindowActive(false);
        // Talk that doesn't name the user leaves the count alone. The mention and then the whisper
        // raise it to 1 and 2, so the count follows the same lines that raise alerts.
        program.receive(chatEvent(0x05, "bob", "hi all"));
        QCOMPARE(program.shell.caption(), caption);
        program.receive(chatEvent(0x05, "bob", "hi alice"));
        QCOMPARE(program.shell.caption(), QStringLiteral("(1) ") + caption);
        program.receive(chatEvent(0x04, "carol", "psst"));
        QCOMPARE(program.shell.caption(), QStringLiteral("(2) ") + caption);
        program.realmSocket.emitConnected();
        // The count belongs to the window, not to one caption: the realm's caption takes over
        // behind the same "(2) ", and the chat caption gets it back afterwards.
        QVERIFY2(program.shell.caption().startsWith(QStringLiteral("(2) ")) &&
                     program.shell.caption() != QStringLiteral("(2) ") + caption,
                 qPrintable(program.shell.caption()));
        program.client.realmSession().disconnectFromRealm();
        QCOMPARE(program.shell.caption(), QStringLiteral("(2) ") + caption);
        // Activating the window drops the prefix and the count. The mention that follows isn't
        // counted, because the window is now in front.
        program.client.setWindowActive(true);
        QCOMPARE(program.shell.caption(), caption);
        program.receive(chatEvent(0x05, "bob", "alice?"));
        QCOMPARE(program.shell.caption(), caption);
    }

    // A line from someone else naming the user or a highlight word is marked in the view, whether the
    // window is active or not.
    void mentionsAreMarked_data() {
        // Marking differs from alerting: a whisper needs the name or a highlight word in its text,
        // and info is not marked even when it names the user. Words match whole and in any case,
        // so "LADDER" counts and "pizzas" doesn't, while punctuation as in "pizza?" doesn't hinder
        // a match.
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("marked");
        QTest::newRow("talk naming us") << chatEvent(0x05, "bob", "hi Alice!") << true;
        QTest::newRow("talk with a highlight word") << chatEvent(0x05, "bob", "pizza?") << true;
        QTest::newRow("the other word") << chatEvent(0x05, "bob", "LADDER reset") << true;
        QTest::newRow("emote naming us") << chatEvent(0x17, "bob", "waves at alice") << true;
        QTest::newRow("whisper naming us") << chatEvent(0x04, "bob", "alice, psst") << true;
        QTest::newRow("whisper not naming us") << chatEvent(0x04, "bob", "psst") << false;
        QTest::newRow("other talk") << chatEvent(0x05, "bob", "pizzas and malice") << false;
        QTest::newRow("our own talk") << chatEvent(0x05, "alice", "alice and pizza") << false;
        QTest::newRow("filtered talk") << chatEvent(0x05, "spammer", "alice!") << false;
        QTest::newRow("info") << chatEvent(0x12, "", "alice, welcome") << false;
    }
    void mentionsAreMarked() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, marked);
        Program program;
        QVERIFY(writeFile(program.folder.filePath(QStringLiteral("kestrel.ini")),
                          "[Main]\r\nUsername=alice\r\n[Kestrel]\r\nHighlightWords=pizza\r\n"));
        program.client.loadSettings();
        // Changes the list after loading. The file knows just "pizza", so the "LADDER reset" row
        // passes only if the new comma-separated list takes effect at once.
        program.client.setHighlightWords(QStringLiteral("pizza, ladder"));
        program.client.filters().addFilterLine(QStringLiteral("spammer:A"));
        // The spy must exist before the frame arrives, since it records just the signals sent
        // after its creation.
        QSignalSpy mentions(&program.client, &Client::mentionShown);
        program.receive(frame);
        QCOMPARE(mentions.size(), marked ? 1 : 0);
    }

    // The whisper partners, either way, newest first, are the names that complete after "/w ".
    void whisperPartnersComplete() {
        Program program;
        // Two received whispers with a sent one between them, so the expected order mixes both
        // directions. No filter is set here, and spammer counts as a partner like the others.
        program.receive(chatEvent(0x04, "dave", "psst") + chatEvent(0x0A, "erin", "hi") +
                        chatEvent(0x04, "spammer", "buy"));
        QCOMPARE(program.client.nameCompletion().whisperPartners(), (QStringList{"spammer", "erin", "dave"}));
        // The 4 is the length of "/w d", the place right behind the typed letter. Of the three
        // partners just dave starts with d, and the completed text ends in a space, ready for the
        // message.
        const auto completed = program.client.nameCompletion().complete(QStringLiteral("/w d"), 4, false);
        QVERIFY(completed);
        QCOMPARE(completed->text, QStringLiteral("/w dave "));
    }

    // With logging on, the start shows the home channel's last lines greyed, then the rule, before
    // anything else; found by the name in any case. Without logging, or without a log, nothing.
    void theStartShowsTheHomeChannelsLastLines_data() {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QString>("home");
        QTest::addColumn<int>("shown");
        // The 200 is the number of log lines expected before the rule. The files on disk are the
        // same for every row; only the settings differ.
        QTest::newRow("logging on") << QByteArray("Enabled=yes") << "Op Kestrel" << 200;
        QTest::newRow("home in another case") << QByteArray("Enabled=yes") << "op kestrel" << 200;
        QTest::newRow("logging off") << QByteArray("Enabled=no") << "Op Kestrel" << 0;
        QTest::newRow("no home") << QByteArray("Enabled=yes") << "" << 0;
        QTest::newRow("another home") << QByteArray("Enabled=yes") << "Elsewhere" << 0;
    }
    void theStartShowsTheHomeChannelsLastLines() {
        QFETCH(QByteArray, log);
        QFETCH(QString, home);
        QFETCH(int, shown);
        Program program;
        QVERIFY(writeFile(program.folder.filePath(QStringLiteral("kestrel.ini")),
                          "[Main]\r\nUsername=alice\r\nServer=pvpgn.example\r\nHome=" + home.toUtf8() +
                              "\r\n[Log]\r\n" + log + "\r\nTalk=yes\r\n"));
        QByteArray older;
        for (int i = 0; i < 150; ++i)
            older += "[10:00:00] <bob> old " + QByteArray::number(i) + "\n";
        QByteArray newer;
        for (int i = 0; i < 150; ++i)
            newer += "[11:00:00] <bob> new " + QByteArray::number(i) + (i % 50 == 0 ? "\n\n" : "\n");
        // The file ends in the middle of a line, without a newline, and holds the byte E9, which
        // is not valid UTF-8 here. The line must still be shown, with that byte read as Latin-1 é.
        newer += "[11:00:01] <bob> caf\xe9 cut sh";
        const QString folder = program.folder.filePath(QStringLiteral("logs/pvpgn.example/Op Kestrel/"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("2024-01-01.log"), older));
        QVERIFY(writeFile(folder + QStringLiteral("2024-01-02.log"), newer));

        program.client.startUp();
        const QStringList lines = program.chat.lines();
        // The start may print other lines, so the view needn't be empty; it just must not hold any
        // of the logged talk, all of which is by bob.
        if (shown == 0) {
            QVERIFY2(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("<bob>")),
                     qPrintable(lines.join('\n')));
            return;
        }
        // There must be at least one line more than the 200 from the log, because the rule is read
        // at index 200 below.
        QVERIFY(lines.size() > shown);
        // 151 lines of the newer day, the 49 last of the older one.
        QCOMPARE(lines.at(0), QStringLiteral("[10:00:00] <bob> old 101"));
        QCOMPARE(lines.at(shown - 1), QStringLiteral("[11:00:01] <bob> caf\u00e9 cut sh"));
        QCOMPARE(lines.at(shown), ChatLogTail::earlierRule());
        // Runs up to and including index 200 cover the 200 log lines and the rule. This counts on
        // each of them being printed as a single run.
        for (qsizetype run = 0; run <= shown; ++run)
            QCOMPARE(program.chat.runs.at(run).colour, Colour::Grey);
    }

    // The stamp format of the settings goes to the chat view and to the log.
    void theTimeStampFormatIsShared() {
        Program program;
        // The format is quoted in the file to keep its trailing space. The signal must carry it
        // without the quotes but with the space, which separates the stamp from the text.
        QVERIFY(writeFile(program.folder.filePath(QStringLiteral("kestrel.ini")),
                          "[Main]\r\nUsername=alice\r\n[Log]\r\nEnabled=yes\r\nTalk=yes\r\n"
                          "[Kestrel]\r\nTimeStampFormat=\"<hh-mm> \"\r\n"));
        QSignalSpy formats(&program.client, &Client::timeStampFormatChanged);
        program.client.loadSettings();
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats.at(0).at(0).toString(), QStringLiteral("<hh-mm> "));
        // The settings file names no server, so the log gets one here, before the first line is
        // written. The choices to log, and to log talk, come from the file.
        program.client.chatLog().setServer(QStringLiteral("pvpgn.example"));
        program.receive(chatEvent(0x07, "", "Op Kestrel") + chatEvent(0x05, "bob", "hello"));
        const QString line =
            QString::fromUtf8(readFile(program.client.chatLog().filePath(QDate::currentDate())));
        // The pattern starts at the beginning of the file, so it also shows that the join before
        // the talk wrote no line of its own.
        QVERIFY2(QRegularExpression(QStringLiteral("^<\\d\\d-\\d\\d> <bob> hello\n$")).match(line).hasMatch(),
                 qPrintable(line));
    }
};

// Runs the tests with a core application, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestClient)
#include "tst_Client.moc"
