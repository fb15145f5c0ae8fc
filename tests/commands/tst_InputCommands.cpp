/*
 * Enters lines as a user would type them and checks everything a line can cause: messages to the
 * server, printed text, profile requests, the history and the time of last activity. Line wires
 * the command parser to a fake socket, clock and chat sink, while the media player is reached over
 * the D-Bus session bus, where some tests start a fake one. Player answers arrive through the
 * event loop, so a test calls settle() or waits before it compares them. Most checks are tables of
 * a typed line and its expected results.
 */
#include "base/Colours.h"
#include "base/Settings.h"
#include "base/SharedValues.h"
#include "commands/ChatSender.h"
#include "commands/HostLookup.h"
#include "commands/InputCommands.h"
#include "commands/MediaPlayer.h"
#include "support/FakeClock.h"
#include "support/FakePlayerProcess.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTextBoundaryFinder>
#include <QtTest>

namespace {

// The input line with every part it calls: a real chat sender on a fake socket, the real media player
// on the test's private bus, the real host lookup, and a recorded profile request.
struct Line {
    // The three names turn up in the expected results: "abc" in the echo of plain lines, "carol"
    // as the target of /r and "dave" as the target of /rw. The timeout is how long the media
    // player waits for an answer.
    explicit Line(int playerTimeout = MediaPlayer::DefaultTimeout)
        : mediaPlayer(QDBusConnection::sessionBus(), playerTimeout) {
        settings.username = QStringLiteral("abc");
        shared.lastWhisperFrom = QStringLiteral("carol");
        shared.lastWhisperTo = QStringLiteral("dave");
    }

    // Waits until the media player has answered every line entered so far: its answers come in order,
    // so once one asked for after them is in, theirs are printed.
    bool settle() {
        // Works without a player too, since the request is then answered as well. The result is
        // false when no answer comes within ten seconds, so callers have to check it.
        bool answered = false;
        mediaPlayer.carryOut(MediaPlayer::Action::Find, nullptr,
                             [&answered](const MediaPlayer::Report&) { answered = true; });
        return QTest::qWaitFor([&answered] { return answered; }, 10000);
    }

    // The texts of the chat messages sent, in order.
    QStringList said() const {
        QStringList texts;
        for (const QByteArray& frame : socket.sent) {
            // A frame is FF 0E, two length bytes, the text and a 0 byte. For "hi" that is 7 bytes,
            // and mid(4, 7 - 5) cuts out the two of the text; 5 bytes is the frame of an empty
            // text.
            if (frame.size() >= 5 && frame.startsWith("\xFF\x0E") && frame.endsWith('\0'))
                texts.append(QString::fromUtf8(frame.mid(4, frame.size() - 5)));
            else
                texts.append(QStringLiteral("(not a chat message)"));
        }
        return texts;
    }

    // Members are built in the order declared, and later ones are built from earlier ones: sender
    // from socket, settings, chat and clock, hostLookup from chat, and commands from nearly all of
    // them. Moving one below a member that needs it would hand over an object not yet built.
    FakeSocket socket;
    Settings settings;
    RecordingChatSink chat;
    FakeClock clock{50000000};
    ChatSender sender{socket, settings, chat, clock};
    SharedValues shared;
    MediaPlayer mediaPlayer;
    HostLookup hostLookup{chat};
    QStringList profileRequests;
    // The callback captures this, so a Line has to stay where it was built; in a copy it would
    // still write to the first one's list.
    InputCommands commands{
        sender, socket, chat, shared, clock, mediaPlayer, hostLookup, [this](const QString& account) {
            profileRequests.append(account);
        }};
};

// The state the fake player reports. Times are in microseconds: position 61e6 is 61 s, shown as
// 01:01, and the 200 - 61 = 139 s left are shown as 02:19. The rates 44100 and 192000 become 44kHz
// and 192kbps. From track 3 of 5, next leads to 4 and back to 2.
QJsonObject playingSong() {
    return QJsonObject{
        {"name", "song"},
        {"status", "Playing"},
        {"tracks", 5},
        {"current", 3},
        {"title", "Song"},
        {"artists", QJsonArray{"A", "B"}},
        {"length", 200e6},
        {"position", 61e6},
        {"extra", QJsonObject{{"xesam:audioSampleRate", 44100}, {"xesam:audioBitrate", 192000}}}};
}

} // namespace

class TestInputCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and each data row, so a missing session bus
    // shows here and not as a puzzling failure of a player command.
    void init() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    // Each row gives a typed line, the texts sent to the server, the lines printed locally and the
    // accounts whose profile is asked for. An empty list means that nothing of the kind may
    // happen.
    void commandTable_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("profiles");
        const QStringList none;
        // Whispers: the name is word 1, the message everything after the line's second space.
        QTest::newRow("/w") << "/w bob hi there" << QStringList{"/w *bob hi there"} << none << none;
        QTest::newRow("/msg") << "/msg bob hi" << QStringList{"/w *bob hi"} << none << none;
        QTest::newRow("/m") << "/m bob hi" << QStringList{"/w *bob hi"} << none << none;
        // The message starts right after the second space, so the third space belongs to it and is
        // kept.
        QTest::newRow("/w two spaces before the message")
            << "/w bob  hi" << QStringList{"/w *bob  hi"} << none << none;
        // Word 1 lies between the first two spaces and is empty here, so the whisper goes out with
        // no name and "bob hi" as its message.
        QTest::newRow("/w two spaces before the name")
            << "/w  bob hi" << QStringList{"/w * bob hi"} << none << none;
        // The second space decides: with it an empty message is sent, without it, as in the next
        // row, the usage line is printed.
        QTest::newRow("/w empty message") << "/w bob " << QStringList{"/w *bob "} << none << none;
        QTest::newRow("/w name alone") << "/w bob" << none << QStringList{"Usage: /w name message"} << none;
        // The usage line names the command as it was typed, not the /w it stands for.
        QTest::newRow("/msg name alone")
            << "/msg bob" << none << QStringList{"Usage: /msg name message"} << none;
        QTest::newRow("/w alone") << "/w " << none << QStringList{"Usage: /w name message"} << none;
        // Commands are matched with their case, so this line goes to the server unchanged.
        QTest::newRow("/W is no whisper") << "/W bob hi" << QStringList{"/W bob hi"} << none << none;
        QTest::newRow("/M is no whisper") << "/M bob hi" << QStringList{"/M bob hi"} << none << none;
        // Whois: word 1 only.
        QTest::newRow("/whois") << "/whois bob" << QStringList{"/whois *bob"} << none << none;
        QTest::newRow("/whereis") << "/whereis bob and more" << QStringList{"/whois *bob"} << none << none;
        // Shorter and longer spellings all become /whois; an empty word 1 is sent as an empty
        // name.
        QTest::newRow("/where alone") << "/where " << QStringList{"/whois *"} << none << none;
        QTest::newRow("/whatis") << "/whatis bob" << QStringList{"/whois *bob"} << none << none;
        // Without the space after it the word is no local command and goes out as typed.
        QTest::newRow("/whois without its space") << "/whois" << QStringList{"/whois"} << none << none;
        // Replies: everything after the first space.
        QTest::newRow("/r") << "/r hi  there" << QStringList{"/w *carol hi  there"} << none << none;
        QTest::newRow("/reply") << "/reply hi" << QStringList{"/w *carol hi"} << none << none;
        // /r answers the last person who whispered to the user, /rw writes again to the last one
        // the user whispered to.
        QTest::newRow("/rw") << "/rw hi" << QStringList{"/w *dave hi"} << none << none;
        QTest::newRow("/wb") << "/wb hi" << QStringList{"/w *dave hi"} << none << none;
        QTest::newRow("/r with nothing") << "/r " << QStringList{"/w *carol "} << none << none;
        // Profiles.
        QTest::newRow("/profile") << "/profile bob extra" << none << none << QStringList{"bob"};
        // Word 1 is empty here, which still makes one request, with an empty account name. That
        // differs from a list without requests.
        QTest::newRow("/profile empty word") << "/profile  bob" << none << none << QStringList{QString()};
        QTest::newRow("/profile without its space") << "/profile" << QStringList{"/profile"} << none << none;
        // Join and leave notices, host lookup, the media player without one.
        QTest::newRow("/jln off") << "/jln off" << none << QStringList{"Join leave notifications disabled."}
                                  << none;
        QTest::newRow("/jln without its space") << "/jln" << QStringList{"/jln"} << none << none;
        QTest::newRow("/dns") << "/dns bcd" << none
                              << QStringList{"Looking up bcd...", "String passed is an invalid IP.",
                                             "Resolved bcd to ..."}
                              << none;
        // No fake player is started for this table, so /wa finds none on the bus.
        QTest::newRow("/wa without a player")
            << "/wa play" << none << QStringList{"Winamp not loaded!"} << none;
        QTest::newRow("/wa show without a player")
            << "/wa show" << none << QStringList{"Winamp not loaded!"} << none;
        // Everything else goes out as typed; only what does not start with "/" is echoed.
        QTest::newRow("plain") << "hello there" << QStringList{"hello there"}
                               << QStringList{"<abc> hello there"} << none;
        QTest::newRow("emote") << "/me waves" << QStringList{"/me waves"} << none << none;
        QTest::newRow("unknown command")
            << "/join Op Kestrel" << QStringList{"/join Op Kestrel"} << none << none;
        // A line counts as a command only if "/" is its very first character. The echo therefore
        // shows two spaces, its own and the typed one.
        QTest::newRow("a space first")
            << " /w bob hi" << QStringList{" /w bob hi"} << QStringList{"<abc>  /w bob hi"} << none;
        // The tab is replaced before both the sending and the echo, so the two agree.
        QTest::newRow("a tab goes out as a space")
            << "a\tb" << QStringList{"a b"} << QStringList{"<abc> a b"} << none;
        // The line break becomes a space, so "/quit" stays part of the message and cannot act as a
        // line of its own.
        QTest::newRow("a pasted second line stays in the whisper")
            << "/w bob hi\n/quit" << QStringList{"/w *bob hi /quit"} << none << none;
    }
    void commandTable() {
        QFETCH(QString, line);
        QFETCH(QStringList, said);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, profiles);
        Line input;
        QVERIFY(input.commands.enter(line));
        // Needed before anything is compared: the /wa rows print only when the player request has
        // been answered.
        QVERIFY(input.settle());
        QCOMPARE(input.said(), said);
        QCOMPARE(input.chat.lines(), printed);
        QCOMPARE(input.profileRequests, profiles);
        // The history keeps the line as typed, with its tab or line break, even where another text
        // was sent.
        QCOMPARE(input.commands.history().entries(), QStringList{line});
        QCOMPARE(input.shared.lastActivityTime, input.clock.now());
    }

    void usageAndNoticeColours() {
        Line input;
        input.commands.enter(QStringLiteral("/w bob"));
        // The last run is the text; the time stamp before it is a run of its own.
        QCOMPARE(input.chat.runs.last().colour, Colour::Red);
        input.commands.enter(QStringLiteral("/jln on"));
        QCOMPARE(input.chat.runs.last().colour, Colour::Notice);
    }

    void repliesBeforeAnyWhisperHaveNoName() {
        Line input;
        // The constructor has filled in both names, so they are cleared to get the state before
        // any whisper. The empty name leaves "/w *" followed directly by the space and the
        // message.
        input.shared.lastWhisperFrom.clear();
        input.shared.lastWhisperTo.clear();
        input.commands.enter(QStringLiteral("/r hi"));
        input.commands.enter(QStringLiteral("/rw hi"));
        QCOMPARE(input.said(), (QStringList{"/w * hi", "/w * hi"}));
    }

    void anEmptyLineIsLeftAlone() {
        Line input;
        // A value apart from the clock's time, so that an unwanted update would show.
        input.shared.lastActivityTime = 1234;
        QVERIFY(!input.commands.enter(QString()));
        QVERIFY(input.socket.sent.isEmpty());
        QVERIFY(input.chat.runs.isEmpty());
        QVERIFY(input.commands.history().entries().isEmpty());
        QCOMPARE(input.shared.lastActivityTime, qint64(1234));
    }

    void notConnectedSaysSoForLinesToTheServer_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("printed");
        const QStringList notSent{InputCommands::NotConnected};
        // A plain line that cannot go out is not echoed either; the notice is all that is printed.
        QTest::newRow("plain") << "hello" << notSent;
        QTest::newRow("emote") << "/me waves" << notSent;
        QTest::newRow("whisper") << "/w bob hi" << notSent;
        QTest::newRow("whois") << "/whois bob" << notSent;
        QTest::newRow("reply") << "/r hi" << notSent;
        QTest::newRow("profile") << "/profile bob" << notSent;
        // A whisper without a message is wrong whether connected or not.
        QTest::newRow("whisper usage") << "/w bob" << QStringList{"Usage: /w name message"};
        // Local commands need no server.
        QTest::newRow("jln") << "/jln off" << QStringList{"Join leave notifications disabled."};
        QTest::newRow("dns") << "/dns bcd"
                             << QStringList{"Looking up bcd...", "String passed is an invalid IP.",
                                            "Resolved bcd to ..."};
        QTest::newRow("wa") << "/wa next" << QStringList{"Winamp not loaded!"};
    }
    void notConnectedSaysSoForLinesToTheServer() {
        QFETCH(QString, line);
        QFETCH(QStringList, printed);
        // A connection still being made counts as not connected, just like a closed one.
        for (const FakeSocket::State state : {FakeSocket::State::Closed, FakeSocket::State::Connecting}) {
            Line input;
            input.socket.setState(state);
            QVERIFY(input.commands.enter(line));
            QVERIFY(input.settle());
            QVERIFY(input.socket.sent.isEmpty());
            QVERIFY(input.profileRequests.isEmpty());
            QCOMPARE(input.chat.lines(), printed);
            if (printed == QStringList{InputCommands::NotConnected})
                QCOMPARE(input.chat.runs.last().colour, Colour::Red);
            // A line that could not be sent is still kept in the history and still counts as
            // activity.
            QCOMPARE(input.commands.history().entries(), QStringList{line});
            QCOMPARE(input.shared.lastActivityTime, input.clock.now());
        }
    }

    void uptimeLines_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("/uptime") << "/uptime";
        QTest::newRow("/status") << "/status";
        // Only the start of the line is compared, unlike /whois or /jln, which need the space
        // after them.
        QTest::newRow("/uptime and more") << "/uptimes please";
    }
    void uptimeLines() {
        QFETCH(QString, line);
        Line input;
        input.clock.set(90061000); // 1 day, 1 hour, 1 minute and 1 second since boot
        // Started 3723 s ago, that is 1 hour, 2 minutes and 3 seconds. The 61 s added below make
        // it 1 hour, 3 minutes and 4 seconds, and the computer's 90061 s become 90122 s.
        input.shared.appStartTime = 90061000 - 3723000;
        // Sets the time of last activity from which the idle line below counts its 61 seconds.
        input.commands.enter(QStringLiteral("hello"));
        input.clock.advance(61000);
        input.chat.reset();
        // The idle time has to be worked out before this line itself counts as activity; otherwise
        // it would come out as zero.
        input.commands.enter(line);
        // Before the first connection the connected time is the computer's.
        QCOMPARE(input.chat.lines(), (QStringList{
                                         "Application Uptime:\t1 hour, 3 minutes, 4 seconds",
                                         "Connected Uptime:\t1 day, 1 hours, 2 minutes, 2 seconds",
                                         "Computer Uptime:\t1 day, 1 hours, 2 minutes, 2 seconds",
                                         "Idle for:\t1 minute, 1 seconds",
                                     }));
        for (const RecordingChatSink::Run& run : input.chat.runs) {
            if (run.text != QLatin1String("[ts] "))
                QCOMPARE(run.colour, Colour::Notice);
        }
        // The one message is the "hello" above; the uptime line stays local.
        QVERIFY(input.socket.sent.size() == 1);
        QCOMPARE(input.shared.lastActivityTime, input.clock.now());
    }

    void uptimeRightAfterTheLastLineIsBirth() {
        Line input;
        input.clock.set(5000);
        // Start and last activity equal the clock, and a duration of zero is printed as "birth".
        // The connection is 5000 - 4000 = 1000 ms old, which gives "1 seconds".
        input.shared.appStartTime = 5000;
        input.shared.connectedSince = 4000;
        input.shared.lastActivityTime = 5000;
        input.commands.enter(QStringLiteral("/uptime"));
        QCOMPARE(input.chat.lines(),
                 (QStringList{"Application Uptime:\tbirth", "Connected Uptime:\t1 seconds",
                              "Computer Uptime:\t5 seconds", "Idle for:\tbirth"}));
    }

    void joinLeaveNotices_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("notices");
        QTest::addColumn<QString>("printed");
        const QString on = QStringLiteral("Join leave notifications enabled. ['off' for off, 'on' for on]");
        const QString off = QStringLiteral("Join leave notifications disabled.");
        // Only an exact lower-case "off" as word 1 turns the notices off. Everything else turns
        // them on, including "OFF" and the empty word that two spaces give.
        QTest::newRow("off") << "/jln off" << false << off;
        QTest::newRow("off and more") << "/jln off now" << false << off;
        QTest::newRow("on") << "/jln on" << true << on;
        QTest::newRow("OFF in capitals") << "/jln OFF" << true << on;
        QTest::newRow("empty word") << "/jln " << true << on;
        QTest::newRow("two spaces") << "/jln  off" << true << on;
        QTest::newRow("anything") << "/jln maybe" << true << on;
    }
    void joinLeaveNotices() {
        QFETCH(QString, line);
        QFETCH(bool, notices);
        QFETCH(QString, printed);
        // Both starting values are tried, so a command that toggled the setting instead of setting
        // it would fail.
        for (const bool before : {false, true}) {
            Line input;
            input.shared.joinLeaveNotices = before;
            input.commands.enter(line);
            QCOMPARE(input.shared.joinLeaveNotices, notices);
            QCOMPARE(input.chat.lines(), QStringList{printed});
        }
    }

    void dnsLowersTheWordAndAnswersLater() {
        Line input;
        QSignalSpy finished(&input.hostLookup, &HostLookup::finished);
        QVERIFY(input.commands.enter(QStringLiteral("/dns LOCALHOST and more")));
        // The event loop has not run since the line was entered, so the answer cannot be there
        // yet.
        QCOMPARE(input.chat.lines(), QStringList{"Looking up localhost..."});
        // Only the lookup uses the lowered first word; the history keeps the capitals and the
        // rest.
        QCOMPARE(input.commands.history().entries(), QStringList{"/dns LOCALHOST and more"});
        QVERIFY(finished.wait(10000));
        QCOMPARE(input.chat.lines(),
                 (QStringList{"Looking up localhost...", "Resolved localhost to 127.0.0.1..."}));
        QVERIFY(input.socket.sent.isEmpty());
    }

    void mediaPlayer_data() {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("said");
        const QStringList none;
        const QJsonObject song = playingSong();
        // Copies the song's state and changes one entry, so a row differs from the normal player
        // in just that point.
        const auto with = [&song](const QString& key, const QJsonValue& value) {
            QJsonObject config = song;
            config.insert(key, value);
            return config;
        };
        const QJsonObject noList = with("trackList", false);
        const QJsonObject emptyList = with("tracks", 0);
        QTest::newRow("next") << song << "/wa next" << QStringList{"Next"}
                              << QStringList{"Skipped to track 4 of 5."} << none;
        QTest::newRow("back") << song << "/wa back" << QStringList{"Previous"}
                              << QStringList{"Skipped to track 2 of 5."} << none;
        // The player is asked to toggle between playing and paused, so the text covers both
        // outcomes.
        QTest::newRow("pause") << song << "/wa pause" << QStringList{"PlayPause"}
                               << QStringList{"Winamp [un]paused."} << none;
        QTest::newRow("play") << song << "/wa play" << QStringList{"Play"}
                              << QStringList{"Winamp 0 is now playing."} << none;
        // The word after /wa may be in capitals, whereas /jln takes only a lower-case "off".
        QTest::newRow("PLAY in capitals")
            << song << "/wa PLAY" << QStringList{"Play"} << QStringList{"Winamp 0 is now playing."} << none;
        QTest::newRow("stop") << song << "/wa stop" << QStringList{"Stop"} << QStringList{"Winamp stopped."}
                              << none;
        QTest::newRow("close") << song << "/wa close" << QStringList{"Quit"}
                               << QStringList{"Killed Winamp process."} << none;
        // bop goes to the first track of the list and eop to the last, here 1 and 5.
        QTest::newRow("bop") << song << "/wa bop" << QStringList{"GoTo /org/kestrel/Track/1"}
                             << QStringList{"Skipped to track 1 of 5."} << none;
        QTest::newRow("eop") << song << "/wa eop" << QStringList{"GoTo /org/kestrel/Track/5"}
                             << QStringList{"Skipped to track 5 of 5."} << none;
        // Said in the channel, so echoed like any plain line.
        QTest::newRow("show") << song << "/wa show" << none
                              << QStringList{"<abc> Current song: A, B - Song (01:01/02:19 [44kHz, 192kbps])"}
                              << QStringList{"Current song: A, B - Song (01:01/02:19 [44kHz, 192kbps])"};
        // A /wa line with an empty or unknown word is swallowed: it is neither sent to the server
        // nor answered with a printed line.
        QTest::newRow("alone") << song << "/wa " << none << none << none;
        QTest::newRow("two spaces") << song << "/wa  next" << none << none << none;
        QTest::newRow("anything else") << song << "/wa dance" << none << none << none;
        // What the player answered, when it did not just do it.
        QTest::newRow("close, not allowed") << with("canQuit", false) << "/wa close" << none
                                            << QStringList{"Winamp refused to quit."} << none;
        // The player gets the call and answers with an error, whose text "Not now" is passed on to
        // the user.
        QTest::newRow("close, refused")
            << with("refuses", QJsonArray{"Quit"}) << "/wa close" << QStringList{"Quit"}
            << QStringList{"Winamp refused to quit: Not now"} << none;
        // A player that leaves the bus without answering has done what was asked, so this counts
        // as success.
        QTest::newRow("close, gone without an answer")
            << with("quitsSilently", true) << "/wa close" << QStringList{"Quit"}
            << QStringList{"Killed Winamp process."} << none;
        // Here the player stays but never answers, so the line is printed once the timeout has run
        // out. That has to happen within the ten seconds settle() allows.
        QTest::newRow("close, no answer")
            << with("ignores", QJsonArray{"Quit"}) << "/wa close" << QStringList{"Quit"}
            << QStringList{"Winamp did not answer."} << none;
        QTest::newRow("next, refused")
            << with("refuses", QJsonArray{"Next"}) << "/wa next" << QStringList{"Next"}
            << QStringList{"Winamp refused: Not now"} << none;
        QTest::newRow("next, no answer")
            << with("ignores", QJsonArray{"Next"}) << "/wa next" << QStringList{"Next"}
            << QStringList{"Winamp did not answer."} << none;
        // The ignored read of the metadata is listed as a call, while the show row above, where it
        // is answered, expects no calls at all.
        QTest::newRow("show, no answer")
            << with("ignores", QJsonArray{"Get Metadata"}) << "/wa show" << QStringList{"Get Metadata"}
            << QStringList{"Winamp did not answer."} << none;
        // Without a track list there is no place to name.
        const QString noTrack = QStringLiteral("Winamp has no track list: there is no track to skip to.");
        // With no track to go to, the player is not called at all.
        QTest::newRow("bop, empty track list")
            << emptyList << "/wa bop" << none << QStringList{noTrack} << none;
        QTest::newRow("eop, no track list") << noList << "/wa eop" << none << QStringList{noTrack} << none;
        // Skipping works without a list, so the call is made; just the track numbers are left out
        // of the text.
        QTest::newRow("next, no track list")
            << noList << "/wa next" << QStringList{"Next"}
            << QStringList{"Skipped to the next track (Winamp has no track list)."} << none;
        QTest::newRow("back, empty track list")
            << emptyList << "/wa back" << QStringList{"Previous"}
            << QStringList{"Skipped to the previous track (Winamp has no track list)."} << none;
    }
    void mediaPlayer() {
        QFETCH(QJsonObject, config);
        QFETCH(QString, line);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, said);
        FakePlayerProcess player;
        QVERIFY(player.start(config));
        Line input;
        QVERIFY(input.commands.enter(line));
        QVERIFY(input.settle());
        QCOMPARE(input.chat.lines(), printed);
        QCOMPARE(input.said(), said);
        // The player's record of calls may reach the test later than the printed answer, so this
        // comparison is retried.
        QTRY_COMPARE(player.calls(), calls);
        QCOMPARE(input.commands.history().entries(), QStringList{line});
    }

    void theInputLineAnswersBeforeThePlayer() {
        FakePlayerProcess player;
        QVERIFY(player.start(playingSong()));
        // A long timeout, so that the pause while the player is frozen does not end as "did not
        // answer".
        Line input(10000);
        player.freeze();
        QVERIFY(input.commands.enter(QStringLiteral("/wa next")));
        // The line is done with while the player has not answered yet.
        QVERIFY(input.chat.lines().isEmpty());
        QCOMPARE(input.commands.history().entries(), QStringList{"/wa next"});
        QCOMPARE(input.shared.lastActivityTime, input.clock.now());
        player.thaw();
        // The answer can be printed only while the event loop runs, which the retrying comparison
        // sees to.
        QTRY_COMPARE(input.chat.lines(), QStringList{"Skipped to track 4 of 5."});
        QCOMPARE(player.calls(), QStringList{"Next"});
    }

    void mediaPlayerShowFitsOneChatLine_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "Song" << false;
        QTest::newRow("10 KB of letters") << QString(10240, QLatin1Char('x')) << true;
        QTest::newRow("words") << QStringLiteral("la ").repeated(3000) << true;
        // The limit is in UTF-8 bytes, so a count of QChars would be wrong here: this letter is
        // one QChar but two bytes.
        QTest::newRow("two bytes a letter") << QString(5000, QChar(0x00E9)) << true;
        // Each visible character is two code points and three bytes; a cut between them would lose
        // the accent.
        QTest::newRow("a letter and its accent") << QStringLiteral("e\u0301").repeated(3000) << true;
        // Each character is a surrogate pair in the QString, which a cut must not split.
        QTest::newRow("four bytes a letter") << QStringLiteral("\U0001F3B5").repeated(3000) << true;
    }
    void mediaPlayerShowFitsOneChatLine() {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        QJsonObject config = playingSong();
        // Without artists the text between the fixed parts is the title alone, so it can be
        // compared directly.
        config.remove(QStringLiteral("artists"));
        config.insert(QStringLiteral("title"), title);
        FakePlayerProcess player;
        QVERIFY(player.start(config));
        Line input;
        input.commands.enter(QStringLiteral("/wa show"));
        QVERIFY(input.settle());
        QCOMPARE(input.said().size(), 1);
        // The line has gone out at once, as one message, and nothing is left in the send queue.
        QCOMPARE(input.sender.queue().waiting(), 0);
        const QString sent = input.said().constFirst();
        QVERIFY(sent.toUtf8().size() <= input.sender.queue().quota().longestLineBytes());
        const QString before = QStringLiteral("Current song: ");
        const QString after = QStringLiteral(" (01:01/02:19 [44kHz, 192kbps])");
        QVERIFY(sent.startsWith(before));
        QVERIFY(sent.endsWith(after));
        // Takes off the fixed start and end, which must survive the cut whole; what remains is the
        // title or its shortened form.
        QString shown = sent.mid(before.size(), sent.size() - before.size() - after.size());
        if (!cut) {
            QCOMPARE(shown, title);
            return;
        }
        QVERIFY(shown.endsWith(QLatin1String("...")));
        shown.chop(3);
        QVERIFY(!shown.isEmpty());
        QVERIFY(title.startsWith(shown));
        // Cut between characters as they show: never inside one.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title);
        characters.setPosition(shown.size());
        QVERIFY(characters.isAtBoundary());
        // As much as fits: one more character would not.
        characters.toNextBoundary();
        // With the next whole character added, the line must exceed the limit. For two-byte
        // letters this means that at most one byte was left unused.
        QVERIFY((before + title.left(characters.position()) + QStringLiteral("...") + after).toUtf8().size() >
                input.sender.queue().quota().longestLineBytes());
    }

    void mediaPlayerShowWithoutASong() {
        QJsonObject config = playingSong();
        // With neither title nor artists there is nothing to name, so a local notice is printed
        // and the channel gets no message.
        config.remove(QStringLiteral("title"));
        config.remove(QStringLiteral("artists"));
        FakePlayerProcess player;
        QVERIFY(player.start(config));
        Line input;
        input.commands.enter(QStringLiteral("/wa show"));
        QVERIFY(input.settle());
        QVERIFY(input.socket.sent.isEmpty());
        QCOMPARE(input.chat.lines(), QStringList{"Winamp has no song to show."});
    }

    void mediaPlayerShowWhileNotConnected() {
        FakePlayerProcess player;
        QVERIFY(player.start(playingSong()));
        Line input;
        // The player is running and has a song, but the text is meant for the channel, so the
        // missing connection decides what is printed.
        input.socket.setState(FakeSocket::State::Closed);
        input.commands.enter(QStringLiteral("/wa show"));
        QVERIFY(input.settle());
        QCOMPARE(input.chat.lines(), QStringList{InputCommands::NotConnected});
    }

    void historyOfEnteredLines() {
        Line input;
        input.socket.setState(FakeSocket::State::Closed);
        QStringList expected;
        for (int i = 1; i <= 9; ++i) {
            const QString line = QStringLiteral("line %1").arg(i);
            // Moves the time on before each line, so an activity time that was not updated would
            // differ from the clock.
            input.clock.advance(1000);
            input.commands.enter(line);
            // The newest line comes first.
            expected.prepend(line);
            QCOMPARE(input.commands.history().entries(), expected);
            QCOMPARE(input.shared.lastActivityTime, input.clock.now());
        }
        // Nine lines are kept. The tenth empties the whole list and is not kept itself, so the
        // eleventh starts a new one.
        input.commands.enter(QStringLiteral("line 10"));
        QVERIFY(input.commands.history().entries().isEmpty());
        input.commands.enter(QStringLiteral("line 11"));
        QCOMPARE(input.commands.history().entries(), QStringList{"line 11"});
        // The same line again is another entry.
        input.commands.enter(QStringLiteral("line 11"));
        QCOMPARE(input.commands.history().entries(), (QStringList{"line 11", "line 11"}));
    }
};

// The bus calls and lookups need a QCoreApplication and its event loop, but no window system.
QTEST_GUILESS_MAIN(TestInputCommands)
#include "tst_InputCommands.moc"
