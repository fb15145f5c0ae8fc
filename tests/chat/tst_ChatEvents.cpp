/*
 * Tests chat events from the raw message to what the user sees: the parsed fields, the coloured
 * runs printed, the user list with its channel box, and the chat lines sent back. Helpers build
 * 0x0F messages byte by byte and turn runs and list entries into plain strings that can be
 * compared. Most tests push frames into the fake socket of a complete client, so the receive loop
 * and the dispatcher run too; a few call the parser or the handler directly. The client keeps its
 * state between feeds, so a test first builds a channel, resets the recorded output and then sends
 * the event it is about. The last tests replay recorded server streams.
 */
#include "chat/AutoClear.h"
#include "chat/ChatEvents.h"
#include "chat/UserListModel.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/RecordedStreams.h"
#include "support/ScriptedServer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

namespace {

// Colours hold red in the lowest byte and blue in the highest, so 0x0000FF is red and 0x00FFFF is
// yellow. Reading them as web colours swaps red and blue.
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Yellow = 0x00FFFF;
constexpr quint32 LightGrey = 0x969696;
constexpr quint32 Grey = 0x808080;
constexpr quint32 Green = 0x008000;
constexpr quint32 Red = 0x0000FF;

// A frame starts with FF, the message id and a two-byte little-endian length that counts the
// header too; this one is id 0 and length 4, with no payload.
const QByteArray KeepAliveFrame = QByteArray::fromHex("FF000400");
// The notice shown when a message ends before its flags are complete. A message cut further on, in
// the ping, the name or the text, gives no notice.
const QString NotTooShort = QStringLiteral("CVL(): String too short");

// Event ids.
constexpr quint32 ShowUser = 0x01, Join = 0x02, Leave = 0x03, Whisper = 0x04, Talk = 0x05, Channel = 0x07,
                  UserFlags = 0x09, onWhisperSent = 0x0A, Info = 0x12, Error = 0x13, Emote = 0x17;

// The bare "PX2D" of a user without a character, and the statstring of a level 1 expansion sorceress
// named Sorca on realm USEast (class byte 13 is 2, level byte 25 is 1, byte 26 0xA1, byte 27 0x80), as a
// real server sends them.
const QByteArray OpenCharacter("PX2D");
// The byte numbers above count from the part after the second comma, which starts at byte 17 of
// the whole string; Sorca.mid(17) relies on this. There is no 0 byte in it, so it can travel as a
// text that ends at its first 0 byte.
const QByteArray Sorca("PX2DUSEast,Sorca,\x84\x80\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02\xff\xff\xff"
                       "\xff\xff\xff\xff\xff\xff\xff\xff\x01\xa1\x80\x80\x80\xff\xff\xff");
// The full stop belongs to the description, so the lines expected below add none. A product that
// is not known gives an empty description, and its line then ends after "using ".
const QString OpenCharacterText = QStringLiteral("Diablo II: Lord of Destruction (Open character).");
const QString SorcaText =
    QStringLiteral("Diablo II: Lord of Destruction (Sorca, a level 1 sorceress on realm USEast).");

// Writes the lowest byte first whatever the machine's own byte order: 0x12345617 goes out as 17 56
// 34 12.
void appendDword(QByteArray& bytes, quint32 value) {
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

// The fields of a 0x0F message as a server sends them.
QByteArray eventPayload(quint32 id, const QByteArray& name, const QByteArray& text, quint32 flags,
                        qint32 ping) {
    // Six dwords come before the name, so it starts at byte 24 of the payload and, after the
    // 4-byte header, at byte 28 of the message. The cuts in parseReadsTheFields_data() count on
    // these offsets.
    QByteArray payload;
    appendDword(payload, id);
    appendDword(payload, flags);
    // The cast keeps the bits, so a ping of -1 goes out as FF FF FF FF and has to be read back as
    // a signed number.
    appendDword(payload, quint32(ping));
    appendDword(payload, 0x0100007F);
    appendDword(payload, 0xBAADF00D);
    appendDword(payload, 0xBAADF00D);
    // The 0 bytes are added as single characters. Added as the string "\0" they would be lost,
    // since a C string ends at its first 0 byte.
    payload += name + '\0' + text + '\0';
    return payload;
}

// A whole 0x0F message.
QByteArray chatEvent(quint32 id, const QByteArray& name, const QByteArray& text = QByteArray(),
                     quint32 flags = 0, qint32 ping = 0) {
    return ScriptedServer::chatFrame(0x0F, eventPayload(id, name, text, flags, ping));
}

// In a channel event the channel's name travels in the text field, not in the name field, and the
// flags tell the kind of channel.
QByteArray channel(const QByteArray& name, quint32 flags = 0) {
    return chatEvent(Channel, "alice", name, flags, 1);
}

// Without the padding Red would read "FF" instead of "0000FF", and the short form would not match
// the six digits written out in the expected list rows.
QString hex6(quint32 colour) {
    return QString::number(colour, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

// The runs printed, each as its text, " @" and its colour.
QStringList runsOf(const RecordingChatSink& chat) {
    // Keeps the borders between runs, so a test notices when the same words are printed with other
    // colours or split in other places. The text format has to match run() below.
    QStringList runs;
    for (const RecordingChatSink::Run& run : chat.runs)
        runs << run.text + QStringLiteral(" @") + hex6(run.colour);
    return runs;
}

QString run(const QString& text, quint32 colour) {
    return text + QStringLiteral(" @") + hex6(colour);
}

// One line as addChatText prints it: the time stamp, then the runs.
QStringList printed(const QStringList& runs) {
    // Good for a single line, as the stamp is added once. A test expecting two lines writes both
    // stamps itself, and one expecting no output uses an empty list, not printed({}).
    return QStringList{run(QStringLiteral("[ts] "), White)} + runs;
}

// The user list top to bottom, each entry as name|icon|lag text|lag colour|bold or plain|name colour.
QStringList listOf(const UserListModel& list) {
    // Row order counts: operators shown on entry stand on top. The tool tip is left out here, so
    // tests check it separately through entryAt().
    QStringList rows;
    for (qsizetype row = 0; row < list.count(); ++row) {
        const UserEntry& entry = list.entryAt(row);
        rows << QStringList{entry.name,
                            QString::number(entry.icon),
                            entry.lagText,
                            hex6(entry.lagColour),
                            entry.lagBold ? QStringLiteral("bold") : QStringLiteral("plain"),
                            hex6(entry.nameColour)}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Chat events fed through the receive loop and the dispatcher of a client on fake sockets.
class TestChatEvents : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<FakeSocket> {

        // The tests take alice as the user's own account. This decides which entry gives a "You
        // are in the channel" line and a grey name.
        Program() { client.settings.username = QStringLiteral("alice"); }
        // A keep-alive frame follows, so the loop hands on the last message too.
        void feed(const QByteArray& frames) { chatSocket.arrive(frames + KeepAliveFrame); }
        UserListModel& list() { return client.userList(); }
        // What went out as chat lines (0x0E), leaving out the keep-alive answers.
        QList<QByteArray> chatSent() const {
            // Byte 1 of a frame is its message id. The size test comes first because at(1) must
            // not be called on a shorter array.
            QList<QByteArray> lines;
            for (const QByteArray& bytes : chatSocket.sent)
                if (bytes.size() > 1 && quint8(bytes.at(1)) == 0x0E)
                    lines << bytes;
            return lines;
        }
    };

private slots:
    void parseReadsTheFields_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("id");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("ping");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("informed");

        // The message the cuts below are taken from, 43 bytes long: the name fills bytes 28 to 38
        // with its 0 byte at 39, and "hi" stands at 40 and 41 with its 0 byte at 42.
        const QByteArray whole = chatEvent(Talk, "Sorca*alice", "hi", 0x12, -1);
        QTest::newRow("whole") << whole << 5 << 0x12u << -1 << "Sorca*alice" << QByteArray("hi")
                               << QStringList();
        // The id is sent as four bytes but only the lowest counts, so 0x12345617 is read as 0x17,
        // an emote.
        QTest::newRow("only the lowest byte of the id") << chatEvent(0x12345617, "bob", "waves") << 0x17 << 0u
                                                        << 0 << "bob" << QByteArray("waves") << QStringList();
        QTest::newRow("header only") << QByteArray::fromHex("FF0F0400") << 0 << 0u << 0 << "" << QByteArray()
                                     << QStringList(NotTooShort);
        // One of the four flag bytes is there, 0x10. A field that is cut is read as 0 and not
        // pieced together, and the notice is given.
        QTest::newRow("cut in the flags") << QByteArray::fromHex("FF0F0A000500000010") << 5 << 0u << 0 << ""
                                          << QByteArray() << QStringList(NotTooShort);
        // The flags are complete here and read as 0x10, so the cut ping becomes 0 without a
        // notice.
        QTest::newRow("cut in the ping") << QByteArray::fromHex("FF0F0E00050000001000000001") << 5 << 0x10u
                                         << 0 << "" << QByteArray() << QStringList();
        // 28 bytes are exactly the header and the six dwords. The 31 of the next row leave three
        // letters of the name, which are kept though no 0 byte ends them.
        QTest::newRow("no name") << whole.left(28) << 5 << 0x12u << -1 << "" << QByteArray() << QStringList();
        QTest::newRow("name without its 0 byte")
            << whole.left(31) << 5 << 0x12u << -1 << "Sor" << QByteArray() << QStringList();
        // Dropping two bytes takes the last 0 byte and the i of "hi", so the text is the h that is
        // left.
        QTest::newRow("text without its 0 byte") << whole.left(whole.size() - 2) << 5 << 0x12u << -1
                                                 << "Sorca*alice" << QByteArray("h") << QStringList();
        QTest::newRow("bytes after the text") << whole + QByteArray("more\0", 5) << 5 << 0x12u << -1
                                              << "Sorca*alice" << QByteArray("hi") << QStringList();
        // Statstrings hold bytes such as 0x84 and 0xFF that are not readable text, so the parser
        // has to hand them on undecoded in textBytes.
        QTest::newRow("statstring bytes kept") << chatEvent(ShowUser, "*alice", Sorca, 2, 1) << 1 << 2u << 1
                                               << "*alice" << Sorca << QStringList();
    }
    void parseReadsTheFields() {
        QFETCH(QByteArray, message);
        QFETCH(int, id);
        QFETCH(quint32, flags);
        QFETCH(int, ping);
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, informed);
        FakeMessageBox messageBox;
        const ChatEvent parsed = parseChatEvent(message, messageBox);
        QCOMPARE(parsed.id, quint8(id));
        QCOMPARE(parsed.flags, flags);
        QCOMPARE(parsed.ping, ping);
        QCOMPARE(parsed.userName, name);
        QCOMPARE(parsed.textBytes, text);
        QCOMPARE(messageBox.informed, informed);
    }

    // Bytes that are valid UTF-8 are read as such; others are read as Windows-1252. E9 74 E9 80 is
    // not valid UTF-8, and its last byte tells the fallback from Latin-1, where 0x80 would be a
    // control character instead of the euro sign.
    void wireTextIsRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << QByteArray("\xc3\xa9t\xc3\xa9") << QStringLiteral("\u00e9t\u00e9");
        QTest::newRow("Windows-1252") << QByteArray("\xe9t\xe9\x80") << QStringLiteral("\u00e9t\u00e9\u20ac");
    }
    void wireTextIsRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        FakeMessageBox messageBox;
        // The same bytes go into both fields, so this shows that name and text are decoded alike.
        const ChatEvent parsed = parseChatEvent(chatEvent(Talk, bytes, bytes), messageBox);
        QCOMPARE(parsed.userName, text);
        QCOMPARE(parsed.text, text);
    }

    // The account is what stands after the first star, up to the next star if there is one. A name
    // without a star is the account itself, and a star with nothing behind it gives an empty
    // account.
    void accountNameOfUserName_data() {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("account");
        QTest::newRow("plain name") << "alice"
                                    << "alice";
        QTest::newRow("character and account") << "Sorca*alice"
                                               << "alice";
        QTest::newRow("account only") << "*alice"
                                      << "alice";
        QTest::newRow("up to the next star") << "Sorca*alice*x"
                                             << "alice";
        QTest::newRow("nothing after the star") << "Sorca*"
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void accountNameOfUserName() {
        QFETCH(QString, userName);
        QFETCH(QString, account);
        QCOMPARE(accountName(userName), account);
    }

    // Three bytes do not even make the 4-byte header. handle() drops them silently, whereas
    // parseChatEvent() gives its notice for a message that is just the header.
    void shortMessageIsIgnored() {
        Program program;
        program.client.chatEvents().handle(QByteArray::fromHex("FF0F04"));
        QVERIFY(program.chat.runs.isEmpty());
        QVERIFY(program.messageBox.informed.isEmpty());
    }

    // Events that only print, with their exact runs and colours.
    void eventLines_data() {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QStringList>("runs");

        const QStringList none;
        // The text of a whisper is a run of its own because it is light grey. In talk it shares
        // the white run with the closing bracket, so the two lines split differently.
        QTest::newRow("whisper") << chatEvent(Whisper, "*bob", "hi there")
                                 << printed({run("<from ", White), run("bob", Yellow), run("> ", White),
                                             run("hi there\r\n", LightGrey)});
        QTest::newRow("whisper from a plain name") << chatEvent(Whisper, "bob", "hi")
                                                   << printed({run("<from ", White), run("bob", Yellow),
                                                               run("> ", White), run("hi\r\n", LightGrey)});
        QTest::newRow("talk") << chatEvent(Talk, "Sorca*bob", "hello")
                              << printed({run("<", White), run("bob", Yellow), run("> hello\r\n", White)});
        // A line under our own name is printed like anyone else's; there is no "You" form for
        // talk.
        QTest::newRow("talk of our own name")
            << chatEvent(Talk, "alice", "You have no mail.", 0x10, 1)
            << printed({run("<", White), run("alice", Yellow), run("> You have no mail.\r\n", White)});
        QTest::newRow("emote") << chatEvent(Emote, "bob", "waves")
                               << printed({run("*bob waves*\r\n", Yellow)});
        QTest::newRow("emote of a character")
            << chatEvent(Emote, "Sorca*alice", "casts") << printed({run("*alice casts*\r\n", Yellow)});
        QTest::newRow("whisper sent") << chatEvent(onWhisperSent, "*bob", "psst")
                                      << printed({run("<to ", White), run("bob", Yellow), run("> ", White),
                                                  run("psst\r\n", LightGrey)});
        QTest::newRow("information") << chatEvent(Info, "", "bob is using Diablo II.")
                                     << printed({run("bob is using Diablo II.\r\n", Yellow)});
        // Information holding "as being away" is not printed. The search minds the case, so the
        // next row, with capitals, is shown.
        QTest::newRow("information: as being away")
            << chatEvent(Info, "", "You are now marked as being away.") << none;
        QTest::newRow("information: As Being Away")
            << chatEvent(Info, "", "You are now marked As Being Away.")
            << printed({run("You are now marked As Being Away.\r\n", Yellow)});
        QTest::newRow("error") << chatEvent(Error, "", "That user is not logged on.")
                               << printed({run("That user is not logged on.\r\n", Red)});
        // Several flag bits can be set at once, and the first match decides: chatless 0x08, then
        // moderated 0x02, then product-specific 0x04, then public 0x01, and private if none is
        // set. So 0x07 reads as moderated, 0x05 as product-specific and 0x0A as chatless.
        QTest::newRow("private channel")
            << channel("Test", 0x00) << printed({run("Joining private channel Test\r\n", Red)});
        QTest::newRow("public channel")
            << channel("Test", 0x01) << printed({run("Joining public channel Test\r\n", Red)});
        QTest::newRow("moderated channel")
            << channel("Test", 0x02) << printed({run("Joining moderated channel Test\r\n", Red)});
        QTest::newRow("moderated before product-specific")
            << channel("Test", 0x07) << printed({run("Joining moderated channel Test\r\n", Red)});
        QTest::newRow("product-specific channel")
            << channel("Test", 0x04) << printed({run("Joining product-specific channel Test\r\n", Red)});
        QTest::newRow("product-specific before public")
            << channel("Test", 0x05) << printed({run("Joining product-specific channel Test\r\n", Red)});
        QTest::newRow("chatless channel")
            << channel("Void", 0x08) << printed({run("Joining chatless channel Void\r\n", Red)});
        QTest::newRow("moderated and chatless")
            << channel("Void", 0x0A) << printed({run("Joining chatless channel Void\r\n", Red)});
        // From here to the unknown id the events have no handler that prints: they must pass
        // without a line and without disturbing the loop.
        QTest::newRow("broadcast") << chatEvent(0x06, "", "Server going down") << none;
        QTest::newRow("channel full") << chatEvent(0x0D, "", "Test") << none;
        QTest::newRow("channel does not exist") << chatEvent(0x0E, "", "Test") << none;
        QTest::newRow("channel restricted") << chatEvent(0x0F, "", "Test") << none;
        QTest::newRow("id 0") << chatEvent(0x00, "bob", "hi") << none;
        QTest::newRow("unknown id") << chatEvent(0x18, "bob", "hi") << none;
        QTest::newRow("talk with other high bytes")
            << chatEvent(0xABCDEF05, "bob", "hi")
            << printed({run("<", White), run("bob", Yellow), run("> hi\r\n", White)});
        // Handling goes by the low byte, so 0x113 is taken as 0x13 and printed in red.
        QTest::newRow("0x113 is an error") << chatEvent(0x113, "", "oops") << printed({run("oops\r\n", Red)});
        QTest::newRow("flags change prints nothing")
            << chatEvent(UserFlags, "bob", OpenCharacter, 2, 1) << none;
        // Twelve bytes: header, id and flags, with ping, name and text missing. The line is still
        // printed with nothing in it, and the empty name keeps its own yellow run.
        QTest::newRow("talk cut after its flags")
            << QByteArray::fromHex("FF0F0C000500000000000000")
            << printed({run("<", White), run("", Yellow), run("> \r\n", White)});
    }
    void eventLines() {
        QFETCH(QByteArray, frames);
        QFETCH(QStringList, runs);
        // Each row starts a fresh client, so no channel, list or filter is carried over from the
        // row before.
        Program program;
        program.feed(frames);
        QCOMPARE(runsOf(program.chat), runs);
    }

    // A server's text never starts a line of its own, nor reorders the words printed around it: line
    // breaks, other control characters and the bidirectional controls show as marks.
    void serverTextStaysOnItsLine_data() {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QStringList>("runs");
        // The mark for a line break, standing for CR LF as a pair as well as for a lone CR or LF.
        // The other mark replaces a tab, a bell or a bidirectional control.
        const QString br = QStringLiteral("\u21B5");
        const QString bad = QStringLiteral("\uFFFD");
        const QByteArray rlo("\xE2\x80\xAE"); // U+202E RIGHT-TO-LEFT OVERRIDE
        // Printed as sent, the text after the CR LF would look like a stamped line from somebody
        // else. With the mark it stays behind bob's name.
        QTest::newRow("talk forging a line")
            << chatEvent(Talk, "bob", "hi\r\n[12:00:00] <admin> pwned")
            << printed({run("<", White), run("bob", Yellow),
                        run("> hi" + br + "[12:00:00] <admin> pwned\r\n", White)});
        QTest::newRow("whisper with a LF and an override")
            << chatEvent(Whisper, "*bob", "a\nb" + rlo + "c")
            << printed({run("<from ", White), run("bob", Yellow), run("> ", White),
                        run("a" + br + "b" + bad + "c\r\n", LightGrey)});
        QTest::newRow("whisper sent with a CR")
            << chatEvent(onWhisperSent, "*bob", "x\ry")
            << printed({run("<to ", White), run("bob", Yellow), run("> ", White),
                        run("x" + br + "y\r\n", LightGrey)});
        // The name is cut at the star first, and what remains is bob with the override in front,
        // which shows as a mark inside the yellow run.
        QTest::newRow("name with an override")
            << chatEvent(Talk, "*" + rlo + "bob", "hello")
            << printed({run("<", White), run(bad + "bob", Yellow), run("> hello\r\n", White)});
        QTest::newRow("name with a line break") << chatEvent(Emote, "bob\r\nSystem", "waves")
                                                << printed({run("*bob" + br + "System waves*\r\n", Yellow)});
        QTest::newRow("emote with a tab and a bell")
            << chatEvent(Emote, "bob", "a\tb\x07")
            << printed({run("*bob a" + bad + "b" + bad + "*\r\n", Yellow)});
        QTest::newRow("information with isolates")
            << chatEvent(Info, "", "\xE2\x81\xA6x\xE2\x81\xA9 is here")
            << printed({run(bad + "x" + bad + " is here\r\n", Yellow)});
        QTest::newRow("error with a paragraph separator")
            << chatEvent(Error, "", "one\xE2\x80\xA9two") << printed({run("one" + br + "two\r\n", Red)});
        // Two events give two stamped lines, so the list is written out here. The break in the
        // channel's name must not make a third line that looks like a real channel notice.
        QTest::newRow("channel name")
            << channel("Test\nJoining public channel Op") + chatEvent(Join, "Sorca*bob", Sorca)
            << QStringList{run("[ts] ", White),
                           run("Joining private channel Test" + br + "Joining public channel Op\r\n", Red),
                           run("[ts] ", White),
                           run("bob joined the channel using " + SorcaText + "\r\n", Green)};
        QTest::newRow("joining name with an override")
            << chatEvent(Join, rlo + "bob", OpenCharacter)
            << printed({run(bad + "bob joined the channel using " + OpenCharacterText + "\r\n", Green)});
        // Puts a line break into the character's name and keeps the bytes after the second comma,
        // so the statstring is still read as a level 1 sorceress.
        QTest::newRow("character name in a statstring")
            << chatEvent(ShowUser, "x*bob", "PX2DUSEast,So\nrca," + Sorca.mid(17))
            << printed({run("bob is in the channel using Diablo II: Lord of Destruction (So" + br +
                                "rca, a level 1 sorceress on realm USEast).\r\n",
                            Grey)});
        // Hebrew and Arabic letters run from right to left by themselves but are no control
        // characters, so they must come through unmarked.
        QTest::newRow("right-to-left text as it is")
            << chatEvent(Talk, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7")
            << printed({run("<", White), run(QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), Yellow),
                        run(QStringLiteral("> \u0645\u0631\u062D\u0628\u0627\r\n"), White)});
    }
    void serverTextStaysOnItsLine() {
        QFETCH(QByteArray, frames);
        QFETCH(QStringList, runs);
        Program program;
        program.feed(frames);
        QCOMPARE(runsOf(program.chat), runs);
    }

    // The channel box and the tool tips hold the same marks.
    void serverTextStaysOnItsLineInTheList() {
        Program program;
        // The second ShowUser for bob finds him listed already, so it changes his tool tip to the
        // long form with the ping, and the box still counts 1.
        program.feed(channel("Te\xE2\x80\xAEst\r\n") + chatEvent(ShowUser, "bob", OpenCharacter) +
                     chatEvent(ShowUser, "x*bob", "PX2DUSEast,So\nrca," + Sorca.mid(17), 0, 5));
        QCOMPARE(program.list().channelBox(), QStringLiteral("Te\uFFFDst\u21B5 [1]"));
        QCOMPARE(program.list().entryAt(0).toolTip,
                 QStringLiteral("Diablo II: Lord of Destruction (So\u21B5rca, a level 1 sorceress on realm "
                                "USEast). [Ping: 5]"));
    }

    void cutMessageTellsTheMissingFlags() {
        Program program;
        // Header and id of a talk without any flags, eight bytes in all. feed() adds a keep-alive
        // frame behind it, which must not be used to fill the missing fields.
        program.feed(QByteArray::fromHex("FF0F0800") + QByteArray::fromHex("05000000"));
        QCOMPARE(program.messageBox.informed, QStringList(NotTooShort));
        // The next message is handled as usual.
        program.chat.reset();
        program.feed(chatEvent(Error, "", "next"));
        // lines() gives the text without the "[ts] " stamp that runsOf() shows, so tests using it
        // write the bare line.
        QCOMPARE(program.chat.lines(), QStringList("next"));
    }

    // Every handled id with every length of fields, including names and texts without their 0 byte and
    // statstrings cut anywhere; the address sanitizer sees any read past a message.
    void anyBytesAreSafe() {
        Program program;
        // Both options are off the beaten path of the other events; switching them on makes the
        // random messages run through the clearing and the talk counting as well.
        program.client.settings.autoClear = true;
        program.client.settings.talksMessage = true;
        const quint8 ids[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0x09, 0x0A, 0x12, 0x13, 0x17};
        const QByteArray statstrings[] = {Sorca, OpenCharacter, QByteArray("VD2Dx,y,"),
                                          QByteArray("RATS 1 2")};
        // A fixed seed gives the same 3000 messages on every run, so a failure can be repeated.
        QRandomGenerator random(5);
        QByteArray stream;
        for (int i = 0; i < 3000; ++i) {
            const quint8 id = ids[random.bounded(int(std::size(ids)))];
            // A fully random value is hardly ever exactly 2, so half of the messages get it on
            // purpose to reach the handling of operators.
            const quint32 flags = random.bounded(2) ? 2u : random.generate();
            QByteArray payload = eventPayload(id, "Sorca*bob", statstrings[random.bounded(4)], flags, 1);
            // The bound is exclusive, so the + 1 lets a payload also stay whole; 0 leaves just the
            // header.
            payload.truncate(random.bounded(int(payload.size()) + 1));
            // Damage past the id, so that the event still reaches its handler.
            for (int flips = random.bounded(4); flips > 0 && payload.size() > 4; --flips)
                payload[4 + random.bounded(int(payload.size()) - 4)] = char(random.bounded(256));
            // The frame is built after the payload was cut and damaged, so the damage stays inside
            // the message and does not touch the header the loop needs to find the next one.
            stream += ScriptedServer::chatFrame(0x0F, payload);
        }
        // The loop goes on to the end.
        program.feed(stream + chatEvent(Error, "", "end"));
        // The last line can be this one only if the loop still found the frame borders after all
        // the damaged messages.
        QCOMPARE(program.chat.lines().last(), QStringLiteral("end"));
    }

    // Incoming and sent whispers are remembered apart, each as the bare account name: "Sorca*bob"
    // is stored as bob, and sending to carol leaves lastWhisperFrom alone.
    void whisperPartnersAreRemembered() {
        Program program;
        program.feed(chatEvent(Whisper, "Sorca*bob", "hi"));
        QCOMPARE(program.client.shared.lastWhisperFrom, QStringLiteral("bob"));
        QCOMPARE(program.client.shared.lastWhisperTo, QString());
        program.feed(chatEvent(onWhisperSent, "*carol", "hello"));
        QCOMPARE(program.client.shared.lastWhisperTo, QStringLiteral("carol"));
        QCOMPARE(program.client.shared.lastWhisperFrom, QStringLiteral("bob"));
        program.feed(chatEvent(Whisper, "dave", "yo"));
        QCOMPARE(program.client.shared.lastWhisperFrom, QStringLiteral("dave"));
    }

    void filtersHideWhispersTalkAndEmotes_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("shown");
        QTest::newRow("whisper: account") << chatEvent(Whisper, "Sorca*bob", "hi") << false;
        QTest::newRow("whisper: keyword") << chatEvent(Whisper, "carol", "buy spam now") << false;
        QTest::newRow("talk: account") << chatEvent(Talk, "bob", "hi") << false;
        QTest::newRow("talk: keyword") << chatEvent(Talk, "carol", "spam") << false;
        // Account filters ignore case, so BOB falls under b?b. Keyword filters mind it: SPAM
        // further down is shown, while "spams" is hidden because it contains the keyword.
        QTest::newRow("emote: account") << chatEvent(Emote, "*BOB", "waves") << false;
        QTest::newRow("emote: keyword") << chatEvent(Emote, "carol", "spams") << false;
        QTest::newRow("whisper: neither") << chatEvent(Whisper, "carol", "hi") << true;
        QTest::newRow("whisper: keyword in another case") << chatEvent(Whisper, "carol", "SPAM") << true;
        // The filter is tested against the account, carol, and not against the character's name in
        // front of the star.
        QTest::newRow("whisper: the character name is not the account")
            << chatEvent(Whisper, "bob*carol", "hi") << true;
        QTest::newRow("whisper sent is not tested") << chatEvent(onWhisperSent, "bob", "spam") << true;
        QTest::newRow("information is not tested") << chatEvent(Info, "bob", "spam") << true;
        QTest::newRow("error is not tested") << chatEvent(Error, "bob", "spam") << true;
    }
    void filtersHideWhispersTalkAndEmotes() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, shown);
        Program program;
        // An entry is a pattern, a colon and a letter: A tests the account, K the text. The
        // question mark stands for one character, so b?b matches bob.
        program.client.filters().filterList = QStringList{QStringLiteral("b?b:A"), QStringLiteral("spam:K")};
        // Set beforehand to show that a hidden whisper leaves no trace: bob must not become the
        // account remembered for the last whisper.
        program.client.shared.lastWhisperFrom = QStringLiteral("earlier");
        program.feed(frame);
        QCOMPARE(!program.chat.runs.isEmpty(), shown);
        if (!shown)
            QCOMPARE(program.client.shared.lastWhisperFrom, QStringLiteral("earlier"));
    }

    // With the automatic clear on and the view full, the listed events clear it before their line.
    void clearCheck_data() {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("autoClear");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("line");

        const QByteArray test = channel("Test");
        const QByteArray bobHere = test + chatEvent(ShowUser, "bob", OpenCharacter);
        const bool on = true;
        QTest::newRow("whisper") << test << chatEvent(Whisper, "bob", "hi") << on << true << "<from bob> hi";
        QTest::newRow("talk") << test << chatEvent(Talk, "bob", "hi") << on << true << "<bob> hi";
        QTest::newRow("emote") << test << chatEvent(Emote, "bob", "waves") << on << true << "*bob waves*";
        QTest::newRow("whisper sent")
            << test << chatEvent(onWhisperSent, "bob", "hi") << on << true << "<to bob> hi";
        QTest::newRow("information") << test << chatEvent(Info, "", "note") << on << true << "note";
        QTest::newRow("join") << test << chatEvent(Join, "bob", OpenCharacter) << on << true
                              << "bob joined the channel using " + OpenCharacterText;
        QTest::newRow("leave") << bobHere << chatEvent(Leave, "bob") << on << true << "bob left the channel.";
        // Errors, channel changes and shown users print without the check, so the full view keeps
        // its filler and gets the new line behind it.
        QTest::newRow("error") << test << chatEvent(Error, "", "oops") << on << false << "oops";
        QTest::newRow("channel") << test << channel("Other") << on << false
                                 << "Joining private channel Other";
        QTest::newRow("user shown") << test << chatEvent(ShowUser, "bob", OpenCharacter) << on << false
                                    << "bob is in the channel using " + OpenCharacterText;
        QTest::newRow("stats update") << bobHere << chatEvent(ShowUser, "bob", OpenCharacter) << on << false
                                      << "Stats Update: bob is here using " + OpenCharacterText;
        QTest::newRow("talk, off") << test << chatEvent(Talk, "bob", "hi") << false << false << "<bob> hi";
    }
    void clearCheck() {
        QFETCH(QByteArray, setup);
        QFETCH(QByteArray, frame);
        QFETCH(bool, autoClear);
        QFETCH(bool, cleared);
        QFETCH(QString, line);
        Program program;
        program.feed(setup);
        program.chat.reset();
        const QString filler(AutoClearLimit, QLatin1Char('x'));
        // Fills the view directly to the limit. This comes after the setup and the reset, so that
        // neither the setup's own lines nor an earlier clear take part in the result.
        program.chat.appendChatText(filler + QStringLiteral("\r\n"), White);
        program.client.settings.autoClear = autoClear;
        program.feed(frame);
        // The order of the lines shows that the check runs before printing: the notice comes first
        // and the event's line after it. Checked afterwards, the line itself would be gone.
        QCOMPARE(program.chat.clearCount, cleared ? 1 : 0);
        QCOMPARE(program.chat.lines(),
                 (QStringList{cleared ? QStringLiteral("Every buffer cleared.") : filler, line}));
    }

    // A user shown on entry, after carol: where it goes, how it looks and the line printed.
    void userShown_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("ping");
        QTest::addColumn<QByteArray>("statstring");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("toolTip");

        // Carol is listed first in each row, so her place shows whether the new entry went above
        // or below her.
        const QString carol = QStringLiteral("carol|3|l|00FF00|bold|FFFFFF");
        // Flags of exactly 2 put the entry on top, colour the name grey and print "moderating".
        QTest::newRow("operator on top") << QByteArray("bob") << 2u << 1 << OpenCharacter
                                         << "bob is moderating the channel using " + OpenCharacterText
                                         << QStringList{"bob|6|l|00FF00|bold|808080", carol} << "fl 2, 1ms";
        // With any other bit beside 2 the value no longer equals 2: flags 3 go to the end with
        // icon 1, a white name and the ordinary line.
        QTest::newRow("operator and representative at the end")
            << QByteArray("bob") << 3u << 1 << OpenCharacter
            << "bob is in the channel using " + OpenCharacterText
            << QStringList{carol, "bob|1|l|00FF00|bold|FFFFFF"} << "fl 3, 1ms";
        // The lag text grows with the ping: 1 gives one l, 250 two, and 550 five in red.
        QTest::newRow("ordinary user")
            << QByteArray("*bob") << 0u << 250 << Sorca << "bob is in the channel using " + SorcaText
            << QStringList{carol, "bob|3|ll|00FF00|bold|FFFFFF"} << "fl 0, 250ms";
        QTest::newRow("our own entry") << QByteArray("alice") << 0u << 1 << OpenCharacter
                                       << "You are in the channel using " + OpenCharacterText
                                       << QStringList{carol, "alice|3|l|00FF00|bold|808080"} << "fl 0, 1ms";
        QTest::newRow("our own entry under a character")
            << QByteArray("Sorca*alice") << 0u << 1 << Sorca << "You are in the channel using " + SorcaText
            << QStringList{carol, "alice|3|l|00FF00|bold|808080"} << "fl 0, 1ms";
        // Our own entry is recognised by its exact spelling, so Alice is printed and coloured like
        // any other user.
        QTest::newRow("our name in another case")
            << QByteArray("Alice") << 0u << 1 << OpenCharacter
            << "Alice is in the channel using " + OpenCharacterText
            << QStringList{carol, "Alice|3|l|00FF00|bold|FFFFFF"} << "fl 0, 1ms";
        // The operator's line comes before the one for ourselves, so it names alice instead of
        // saying "You are".
        QTest::newRow("our own entry as operator")
            << QByteArray("alice") << 2u << 1 << OpenCharacter
            << "alice is moderating the channel using " + OpenCharacterText
            << QStringList{"alice|6|l|00FF00|bold|808080", carol} << "fl 2, 1ms";
        // 0x12 is the operator bit together with 0x10. The icon is still 6, but as the value is
        // not exactly 2 the entry goes to the end with the ordinary line. The 0x10 bit replaces
        // the lag bars by a plain "plug". The tool tip writes the flags in decimal, 18.
        QTest::newRow("operator without UDP at the end")
            << QByteArray("bob") << 0x12u << 1 << OpenCharacter
            << "bob is in the channel using " + OpenCharacterText
            << QStringList{carol, "bob|6|plug|FF0000|plain|FFFFFF"} << "fl 18, 1ms";
        QTest::newRow("slow") << QByteArray("bob") << 0u << 550 << OpenCharacter
                              << "bob is in the channel using " + OpenCharacterText
                              << QStringList{carol, "bob|3|lllll|0000FF|bold|FFFFFF"} << "fl 0, 550ms";
        // A ping below 0 is shown as slow, five bars in red, and not as the best value; the tool
        // tip keeps the -1.
        QTest::newRow("negative ping")
            << QByteArray("bob") << 0u << -1 << OpenCharacter
            << "bob is in the channel using " + OpenCharacterText
            << QStringList{carol, "bob|3|lllll|0000FF|bold|FFFFFF"} << "fl 0, -1ms";
        QTest::newRow("unknown product")
            << QByteArray("bob") << 0u << 1 << QByteArray("XXXX 1 2") << "bob is in the channel using "
            << QStringList{carol, "bob|1|l|00FF00|bold|FFFFFF"} << "fl 0, 1ms";
    }
    void userShown() {
        QFETCH(QByteArray, name);
        QFETCH(quint32, flags);
        QFETCH(int, ping);
        QFETCH(QByteArray, statstring);
        QFETCH(QString, line);
        QFETCH(QStringList, list);
        QFETCH(QString, toolTip);
        Program program;
        program.feed(channel("Test") + chatEvent(ShowUser, "carol", OpenCharacter));
        program.chat.reset();
        program.feed(chatEvent(ShowUser, name, statstring, flags, ping));
        QCOMPARE(runsOf(program.chat), printed({run(line + QStringLiteral("\r\n"), Grey)}));
        QCOMPARE(listOf(program.list()), list);
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [2]"));
        const QString account = accountName(QString::fromLatin1(name));
        // rowOf() looks for the account, so the part in front of the star has to be cut off first.
        // The names here are plain ASCII, so fromLatin1() does not change them.
        QCOMPARE(program.list().entryAt(program.list().rowOf(account)).toolTip, toolTip);
    }

    void secondShowUserOnlyUpdatesTheToolTip() {
        Program program;
        program.feed(channel("Test") + chatEvent(ShowUser, "bob", OpenCharacter, 0, 1) +
                     chatEvent(ShowUser, "carol", OpenCharacter, 0, 1));
        // The copy taken before the second event shows what it leaves alone: bob keeps his place,
        // icon, lag and name colour although the event says flags 2 and ping 250.
        const QStringList before = listOf(program.list());
        program.chat.reset();
        program.feed(chatEvent(ShowUser, "Sorca*bob", Sorca, 2, 250));
        QCOMPARE(runsOf(program.chat),
                 printed({run("Stats Update: bob is here using " + SorcaText + "\r\n", Grey)}));
        QCOMPARE(listOf(program.list()), before);
        // The tool tip of an update has another form than on entry: the description and the ping
        // instead of the flags and the ping.
        QCOMPARE(program.list().entryAt(0).toolTip, SorcaText + QStringLiteral(" [Ping: 250]"));
        QCOMPARE(program.list().entryAt(1).toolTip, QStringLiteral("fl 0, 1ms"));
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [2]"));

        // Listed means listed in the same case: another case is a new entry.
        program.chat.reset();
        program.feed(chatEvent(ShowUser, "BOB", OpenCharacter, 0, 1));
        QCOMPARE(program.chat.lines(), QStringList("BOB is in the channel using " + OpenCharacterText));
        QCOMPARE(program.list().count(), 3);
    }

    void lodUsaChannelsListOnlyLaterJoins_data() {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("Lod USA-1") << channel("Lod USA-1") << true;
        QTest::newRow("LOD USA") << channel("LOD USA") << true;
        QTest::newRow("inside the name") << channel("Diablo II lOd UsA 2") << true;
        // The rule goes by the current channel. A chatless channel does not become the current
        // one, so "lod usa" still applies after Void.
        QTest::newRow("after a chatless channel") << channel("lod usa") + channel("Void", 0x08) << true;
        QTest::newRow("Lod US") << channel("Lod US") << false;
        QTest::newRow("lodusa") << channel("lodusa") << false;
        // The same the other way round: the chatless "lod usa" leaves Test as the current channel,
        // so users are shown.
        QTest::newRow("chatless lod usa") << channel("Test") + channel("lod usa", 0x08) << false;
    }
    void lodUsaChannelsListOnlyLaterJoins() {
        QFETCH(QByteArray, channels);
        QFETCH(bool, hidden);
        Program program;
        program.feed(channels);
        program.chat.reset();
        program.feed(chatEvent(ShowUser, "bob", OpenCharacter) + chatEvent(ShowUser, "alice", OpenCharacter));
        // In a channel whose name contains "lod usa" in any case, the users already there are
        // neither printed nor listed, and that includes ourselves. Somebody who joins later is
        // handled as usual.
        if (hidden) {
            QVERIFY(program.chat.runs.isEmpty());
            QCOMPARE(program.list().count(), 0);
            program.feed(chatEvent(Join, "carol", OpenCharacter));
            QCOMPARE(program.chat.lines(),
                     QStringList("carol joined the channel using " + OpenCharacterText));
            QCOMPARE(listOf(program.list()), QStringList("carol|3|l|00FF00|bold|FFFFFF"));
        } else {
            QCOMPARE(program.chat.lines(),
                     (QStringList{"bob is in the channel using " + OpenCharacterText,
                                  "You are in the channel using " + OpenCharacterText}));
        }
    }

    void joinAndLeave() {
        Program program;
        program.feed(channel("Test"));
        program.chat.reset();
        program.feed(chatEvent(Join, "*bob", OpenCharacter, 0, 350));
        QCOMPARE(runsOf(program.chat),
                 printed({run("bob joined the channel using " + OpenCharacterText + "\r\n", Green)}));
        QCOMPARE(listOf(program.list()), QStringList("bob|3|lll|00FFFF|bold|FFFFFF"));
        QCOMPARE(program.list().entryAt(0).toolTip, QStringLiteral("fl 0, 350ms"));
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [1]"));

        // TAHC gives icon 2, and 0x10 again shows "plug" without bold in place of the lag.
        program.feed(chatEvent(Join, "carol", "TAHC", 0x10, 1));
        QCOMPARE(listOf(program.list()).last(), QStringLiteral("carol|2|plug|FF0000|plain|FFFFFF"));
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [2]"));

        program.chat.reset();
        // The event names bob with a character, but he was listed from "*bob". Both come down to
        // the same account, so his entry is found.
        program.feed(chatEvent(Leave, "Sorca*bob"));
        QCOMPARE(runsOf(program.chat), printed({run("bob left the channel.\r\n", Green)}));
        QCOMPARE(listOf(program.list()), QStringList("carol|2|plug|FF0000|plain|FFFFFF"));
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [1]"));
    }

    void leaveOfAnUnlistedUserChangesNothing() {
        Program program;
        // The box shows the chatless channel while the current channel is still Test.
        program.feed(channel("Test") + chatEvent(ShowUser, "carol", OpenCharacter) + channel("Void", 0x08));
        // Entering Void emptied the list, so carol is no longer listed. Her leaving must print
        // nothing, and must not rewrite the box with the current channel's name, which would read
        // "Test [0]".
        QCOMPARE(program.list().channelBox(), QStringLiteral("Void [0]"));
        program.chat.reset();
        program.feed(chatEvent(Leave, "carol"));
        QVERIFY(program.chat.runs.isEmpty());
        QCOMPARE(program.list().channelBox(), QStringLiteral("Void [0]"));
    }

    // "/jln off" hides the lines only: the list and its count still follow every join and leave.
    void noticesOffHideOnlyTheLines() {
        Program program;
        program.feed(channel("Test") + chatEvent(ShowUser, "carol", OpenCharacter));
        program.client.shared.joinLeaveNotices = false;
        program.chat.reset();
        program.feed(chatEvent(Join, "bob", OpenCharacter) + chatEvent(Join, "dave", OpenCharacter) +
                     chatEvent(Leave, "carol"));
        QVERIFY(program.chat.runs.isEmpty());
        QCOMPARE(listOf(program.list()),
                 (QStringList{"bob|3|l|00FF00|bold|FFFFFF", "dave|3|l|00FF00|bold|FFFFFF"}));
        // Carol, bob and dave make three, less carol who left: the count is right although none of
        // the three events was printed.
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [2]"));

        program.client.shared.joinLeaveNotices = true;
        program.feed(chatEvent(Leave, "bob"));
        QCOMPARE(runsOf(program.chat), printed({run("bob left the channel.\r\n", Green)}));
        QCOMPARE(listOf(program.list()), QStringList("dave|3|l|00FF00|bold|FFFFFF"));
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [1]"));
    }

    // Flag changes of erin (operator, shown on top), carol and bob.
    void flagsChange_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("ping");
        QTest::addColumn<QByteArray>("statstring");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QStringList>("runs");

        // The list before each change: erin came with flags 2 and stands on top in grey, carol and
        // bob follow in the order they were shown.
        const QString erin = QStringLiteral("erin|6|l|00FF00|bold|808080");
        const QString carol = QStringLiteral("carol|3|l|00FF00|bold|FFFFFF");
        const QString bob = QStringLiteral("bob|3|l|00FF00|bold|FFFFFF");
        const QStringList unchanged{erin, carol, bob};
        const QStringList none;
        // Flags of exactly 2 take the entry out and put it on top, above erin. The lag text then
        // is the ping as a number, and the name is white, not the grey an operator gets on entry.
        QTest::newRow("to operator") << QByteArray("bob") << 2u << 172 << OpenCharacter
                                     << QStringList{"bob|6|172|00FF00|bold|FFFFFF", erin, carol}
                                     << "fl 2, 172ms" << none;
        QTest::newRow("to operator, slow")
            << QByteArray("*bob") << 2u << 350 << OpenCharacter
            << QStringList{"bob|6|350|00FFFF|bold|FFFFFF", erin, carol} << "fl 2, 350ms" << none;
        // Erin is on top already but is entered anew all the same, which is why her grey name
        // turns white and her bars become 20.
        QTest::newRow("operator again loses the grey")
            << QByteArray("erin") << 2u << 20 << OpenCharacter
            << QStringList{"erin|6|20|00FF00|bold|FFFFFF", carol, bob} << "fl 2, 20ms" << none;
        // Flags of exactly 32 move the entry to the end with icon 10; the lag stays in bars, six
        // for 700.
        QTest::newRow("squelched") << QByteArray("carol") << 32u << 700 << OpenCharacter
                                   << QStringList{erin, bob, "carol|10|llllll|0000FF|bold|FFFFFF"}
                                   << "fl 32, 700ms" << none;
        // The entry is found without regard to case, unlike for ShowUser. As it is taken out and
        // entered anew, it takes the spelling of the event, CAROL.
        QTest::newRow("found in another case")
            << QByteArray("CAROL") << 32u << 1 << OpenCharacter
            << QStringList{erin, bob, "CAROL|10|l|00FF00|bold|FFFFFF"} << "fl 32, 1ms" << none;
        // Every other value changes the entry where it is.
        QTest::newRow("operator to 0")
            << QByteArray("erin") << 0u << 20 << OpenCharacter
            << QStringList{"erin|3|l|00FF00|bold|FFFFFF", carol, bob} << "fl 0, 20ms"
            << printed({run("erin is no longer moderating the channel.\r\n", Grey)});
        // Changed in place, the entry keeps its old spelling, erin, while the printed line uses
        // the name from the event, ERIN.
        QTest::newRow("operator to 0, in another case")
            << QByteArray("ERIN") << 0u << 20 << OpenCharacter
            << QStringList{"erin|3|l|00FF00|bold|FFFFFF", carol, bob} << "fl 0, 20ms"
            << printed({run("ERIN is no longer moderating the channel.\r\n", Grey)});
        QTest::newRow("operator to 0 under a character")
            << QByteArray("Sorca*erin") << 0u << 20 << Sorca
            << QStringList{"erin|3|l|00FF00|bold|FFFFFF", carol, bob} << "fl 0, 20ms"
            << printed({run("erin is no longer moderating the channel.\r\n", Grey)});
        // The operator bit is still set in 0x12, so nobody stopped moderating and no line is
        // printed. Place and grey name stay too, because the value is not exactly 2.
        QTest::newRow("operator without UDP stays an operator")
            << QByteArray("erin") << 0x12u << 20 << OpenCharacter
            << QStringList{"erin|6|plug|FF0000|plain|808080", carol, bob} << "fl 18, 20ms" << none;
        QTest::newRow("flags 0") << QByteArray("bob") << 0u << 172 << OpenCharacter << unchanged
                                 << "fl 0, 172ms" << none;
        // The icon follows the statstring of the event: another product changes it from 3 to 8
        // although the flags are the same.
        QTest::newRow("flags 0, another product")
            << QByteArray("bob") << 0u << 172 << QByteArray("RATS 0 0")
            << QStringList{erin, carol, "bob|8|l|00FF00|bold|FFFFFF"} << "fl 0, 172ms" << none;
        QTest::newRow("flags 3") << QByteArray("bob") << 3u << 172 << OpenCharacter
                                 << QStringList{erin, carol, "bob|1|l|00FF00|bold|FFFFFF"} << "fl 3, 172ms"
                                 << none;
        QTest::newRow("flags 0x10") << QByteArray("bob") << 0x10u << 172 << OpenCharacter
                                    << QStringList{erin, carol, "bob|3|plug|FF0000|plain|FFFFFF"}
                                    << "fl 16, 172ms" << none;
        // 0x22 holds both the operator and the squelch bit but equals neither 2 nor 32, so bob
        // stays where he is and gets the operator's icon.
        QTest::newRow("flags 0x22") << QByteArray("bob") << 0x22u << 600 << OpenCharacter
                                    << QStringList{erin, carol, "bob|6|lllll|0000FF|bold|FFFFFF"}
                                    << "fl 34, 600ms" << none;
        // A flags change never adds an entry: for a user not in the list nothing changes, whatever
        // the value.
        QTest::newRow("unlisted to operator")
            << QByteArray("dave") << 2u << 172 << OpenCharacter << unchanged << QString() << none;
        QTest::newRow("unlisted squelched")
            << QByteArray("dave") << 32u << 172 << OpenCharacter << unchanged << QString() << none;
        QTest::newRow("unlisted to 0")
            << QByteArray("dave") << 0u << 172 << OpenCharacter << unchanged << QString() << none;
    }
    void flagsChange() {
        QFETCH(QByteArray, name);
        QFETCH(quint32, flags);
        QFETCH(int, ping);
        QFETCH(QByteArray, statstring);
        QFETCH(QStringList, list);
        QFETCH(QString, toolTip);
        QFETCH(QStringList, runs);
        Program program;
        // Erin's ShowUser prints that she is moderating. The rows that take her flags to 0 need
        // this, since the loss is told only for an operator the view has named.
        program.feed(channel("Test") + chatEvent(ShowUser, "erin", OpenCharacter, 2, 0) +
                     chatEvent(ShowUser, "carol", OpenCharacter) +
                     chatEvent(ShowUser, "bob", OpenCharacter, 0, 1));
        program.chat.reset();
        program.feed(chatEvent(UserFlags, name, statstring, flags, ping));
        QCOMPARE(runsOf(program.chat), runs);
        QCOMPARE(listOf(program.list()), list);
        QCOMPARE(program.list().channelBox(), QStringLiteral("Test [3]"));
        const qsizetype row = program.list().rowOf(accountName(QString::fromLatin1(name)));
        // An unlisted user has no row, and entryAt() must not be asked for a negative one, so the
        // tool tip counts as empty.
        QCOMPARE(row < 0 ? QString() : program.list().entryAt(row).toolTip, toolTip);
    }

    // The view says once that an operator it named stopped, and only for one it named in this channel.
    void lostOperatorIsToldOnce() {
        Program program;
        program.client.shared.joinLeaveNotices = true;
        // Erin is shown and named as moderating, while bob joins as an operator and his line does
        // not say so. That is why just erin's loss is told below.
        program.feed(channel("Test") + chatEvent(ShowUser, "erin", OpenCharacter, 2, 0) +
                     chatEvent(Join, "bob", OpenCharacter, 2, 0));
        program.chat.reset();
        // As a real server sends them: flags 0 twice right after.
        program.feed(chatEvent(UserFlags, "bob", OpenCharacter, 0, 0) +
                     chatEvent(UserFlags, "bob", OpenCharacter, 0, 0) +
                     chatEvent(UserFlags, "erin", OpenCharacter, 0, 0) +
                     chatEvent(UserFlags, "erin", OpenCharacter, 0, 0));
        QCOMPARE(program.chat.lines(), QStringList{"erin is no longer moderating the channel."});
        // Bob stands below erin, so a join goes to the end even with operator flags; going to 0
        // then changed both entries in place.
        QCOMPARE(listOf(program.list()),
                 (QStringList{"erin|3|l|00FF00|bold|FFFFFF", "bob|3|l|00FF00|bold|FFFFFF"}));

        // Shown as moderating again, then gone and back: the new entry was never said to moderate.
        program.feed(chatEvent(UserFlags, "erin", OpenCharacter, 2, 0) + chatEvent(Leave, "erin") +
                     chatEvent(Join, "erin", OpenCharacter, 2, 0) +
                     chatEvent(UserFlags, "erin", OpenCharacter, 0, 0));
        // A new channel forgets who was said to moderate the last one.
        program.feed(channel("Other") + chatEvent(ShowUser, "carol", OpenCharacter, 0, 0) +
                     chatEvent(UserFlags, "carol", OpenCharacter, 0, 0));
        // The output was not reset since the first part, so the 1 covers both parts: a second line
        // for erin after she left and came back would make it 2.
        QCOMPARE(program.chat.lines().count(QStringLiteral("erin is no longer moderating the channel.")), 1);
        QVERIFY(!program.chat.text().contains(QStringLiteral("carol is no longer")));
    }

    void enteringAChannelEmptiesTheList() {
        Program program;
        program.feed(channel("Test") + chatEvent(ShowUser, "bob", OpenCharacter));
        QCOMPARE(program.client.chatEvents().currentChannel(), QStringLiteral("Test"));
        program.feed(channel("Other", 0x01));
        QCOMPARE(program.list().count(), 0);
        QCOMPARE(program.list().channelBox(), QStringLiteral("Other [0]"));
        QCOMPARE(program.client.chatEvents().currentChannel(), QStringLiteral("Other"));

        // A chatless channel is shown in the box but is not the current channel.
        program.feed(chatEvent(ShowUser, "bob", OpenCharacter) + channel("Void", 0x0A));
        QCOMPARE(program.list().count(), 0);
        QCOMPARE(program.list().channelBox(), QStringLiteral("Void [0]"));
        QCOMPARE(program.client.chatEvents().currentChannel(), QStringLiteral("Other"));
        // A join writes the box anew with the current channel's name, so Void gives way to Other,
        // with bob as the one entry.
        program.feed(chatEvent(Join, "bob", OpenCharacter));
        QCOMPARE(program.list().channelBox(), QStringLiteral("Other [1]"));
    }

    void everyThirtiethCountedTalkSendsTheIdleMessage_data() {
        QTest::addColumn<bool>("sent");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void everyThirtiethCountedTalkSendsTheIdleMessage() {
        QFETCH(bool, sent);
        Program program;
        program.client.settings.talksMessage = sent;
        program.client.settings.idleMessage = QStringLiteral("back soon");
        program.client.filters().filterList = QStringList(QStringLiteral("spam:K"));
        QByteArray talks;
        // 29 talks, one short of sending. The filtered talk, the emote and the whispers added
        // after them would pass 30 if they counted, and a message would go out too early.
        for (int i = 0; i < 29; ++i)
            talks += chatEvent(Talk, "bob", "line " + QByteArray::number(i));
        // Neither hidden talk nor other events count.
        talks += chatEvent(Talk, "bob", "spam") + chatEvent(Emote, "bob", "waves") +
                 chatEvent(Whisper, "bob", "hi") + chatEvent(onWhisperSent, "bob", "hi");
        program.feed(talks);
        QVERIFY(program.chatSent().isEmpty());
        program.feed(chatEvent(Talk, "bob", "thirty"));
        // Nine letters and the 0 byte that ends the text, hence the length of 10; without it the
        // literal would be cut at its own 0 byte.
        const QList<QByteArray> expected{ScriptedServer::chatFrame(0x0E, QByteArray("back soon\0", 10))};
        QCOMPARE(program.chatSent(), sent ? expected : QList<QByteArray>());
        // The count starts over after the thirtieth, so the next talk does not send again.
        program.feed(chatEvent(Talk, "bob", "thirty-one"));
        QCOMPARE(program.chatSent().size(), sent ? 1 : 0);
    }

    // A real server's stream, message by message through the socket and the dispatcher: the lines the
    // chat events print, and the list and box they leave.
    void realServerStream_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("channelBox");
        QTest::addColumn<QString>("whisperFrom");
        QTest::addColumn<QString>("whisperTo");

        // The lines on entering the first channel, alike in the recordings but for the name and
        // the numbers. The number of users appears twice, in the line on the games and in the one
        // after it.
        const auto welcome = [](const QString& name, int accounts, int users, int channels) {
            return QStringList{
                "you are now tempOP for this channel",
                // The own entry in "L", shown without UDP.
                "You are in the channel using " + OpenCharacterText,
                "Hello " + name + ", welcome to PvPGN Realm!",
                "Running version PvPGN 1.99.7.2.1-PRO on vm.",
                "This server is hosted by a PvPGN user",
                " ",
                QStringLiteral("There are %1 user accounts on this server.").arg(accounts),
                QStringLiteral("There are currently %1 users in 0 games of Diablo II Lord of Destruction,")
                    .arg(users),
                QStringLiteral("and %1 users playing 0 games and chatting in %2 channels.")
                    .arg(users)
                    .arg(channels),
                "Having trouble with a command? Type /help to",
                "learn more about it.",
                "Type /language to switch translation.",
                " ",
                "<" + name + "> You have no mail.",
            };
        };
        // The quotation marks are part of the server's text. In the first recording the line comes
        // twice in a row, so both must be expected.
        const QString bobIsUsing = QStringLiteral(
            "bob is using Diablo II Lord of Destruction and is currently in channel \"Test\".");

        // The expected list ends with alice alone at flags 0, and her name is still grey: the
        // user's own entry keeps that colour where another one turns white, as erin's does in
        // flagsChange_data().
        QTest::newRow("two-alice") << "two-alice-chat.bin"
                                   << "alice"
                                   << QStringList{"Joining private channel L"} + welcome("alice", 1, 1, 45) +
                                          QStringList{
                                              "Joining private channel Test",
                                              "you are now tempOP for this channel",
                                              "alice is moderating the channel using " + OpenCharacterText,
                                              "bob joined the channel using " + OpenCharacterText,
                                              "*bob waves*",
                                              "<to bob> hi",
                                              "<to bob> plain name",
                                              "That user is not logged on.",
                                              bobIsUsing,
                                              bobIsUsing,
                                              "Joining private channel Elsewhere",
                                              "you are now tempOP for this channel",
                                              "alice is moderating the channel using " + OpenCharacterText,
                                              "Joining private channel Test",
                                              "alice is moderating the channel using " + OpenCharacterText,
                                              "bob is in the channel using " + OpenCharacterText,
                                              // The server's flags update to 0, sent twice.
                                              "alice is no longer moderating the channel.",
                                              "bob left the channel.",
                                          }
                                   << QStringList{"alice|3|l|00FF00|bold|808080"} << "Test [1]"
                                   << ""
                                   << "bob";
        // The same account is described first as an open character and later, after the character
        // logon, as Sorca: the text comes from the statstring of each event and is not remembered
        // per account.
        QTest::newRow("realm-alice") << "realm-alice-chat.bin"
                                     << "alice"
                                     << QStringList{"Joining private channel L"} +
                                            welcome("alice", 2, 1, 45) +
                                            QStringList{
                                                "Joining private channel Test",
                                                "you are now tempOP for this channel",
                                                "alice is moderating the channel using " + OpenCharacterText,
                                                "bob joined the channel using " + OpenCharacterText,
                                                // After the character logon.
                                                "Joining private channel Test2",
                                                "you are now tempOP for this channel",
                                                "alice is moderating the channel using " + SorcaText,
                                                "Joining private channel Test",
                                                "alice is moderating the channel using " + SorcaText,
                                                "bob is in the channel using " + OpenCharacterText,
                                                "alice is no longer moderating the channel.",
                                                "<from bob> whisper to a char user",
                                            }
                                     << QStringList{"alice|3|l|00FF00|bold|808080",
                                                    "bob|3|l|00FF00|bold|FFFFFF"}
                                     << "Test [2]"
                                     << "bob"
                                     << "";
        // Both users are shown as moderating, but the stream takes only bob back to 0 before alice
        // leaves, so there is one line about a lost operator.
        QTest::newRow("realm-bob")
            << "realm-bob-chat.bin"
            << "bob"
            << QStringList{"Joining private channel L"} + welcome("bob", 2, 2, 46) +
                   QStringList{
                       "Joining private channel Test",
                       "bob is moderating the channel using " + OpenCharacterText,
                       "alice is moderating the channel using " + OpenCharacterText,
                       "bob is no longer moderating the channel.",
                       "alice left the channel.",
                       "alice joined the channel using " + SorcaText,
                       "<alice> said with a character",
                       "<to alice> whisper to a char user",
                       "alice is using Diablo II Lord of Destruction and is currently in channel \"Test\".",
                   }
            << QStringList{"bob|3|l|00FF00|bold|808080", "alice|3|l|00FF00|bold|FFFFFF"} << "Test [2]"
            << ""
            << "alice";
    }
    void realServerStream() {
        QFETCH(QString, file);
        QFETCH(QString, username);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, list);
        QFETCH(QString, channelBox);
        QFETCH(QString, whisperFrom);
        QFETCH(QString, whisperTo);

        const QList<QByteArray> frames = RecordedStreams::chatMessages(RecordedStreams::read(file));
        QVERIFY(!frames.isEmpty());

        Program program;
        program.client.settings.username = username;
        program.client.settings.password = QStringLiteral("secret");
        program.client.settings.home = QStringLiteral("Test");
        QStringList eventLines;
        // Counts the lines printed so far. Other messages in the stream print as well; moving this
        // on after every frame, but collecting only after a 0x0F one, leaves their lines out.
        qsizetype seen = 0;
        bool held = false; // a 4-byte message waits in the loop until more bytes come
        for (const QByteArray& frame : frames) {
            const bool isEvent = quint8(frame.at(1)) == 0x0F;
            // The lines of a held message come out together with those of the next frame. If that
            // were a chat event, they would be collected as its own, so the test stops rather than
            // compare a mixed result.
            QVERIFY2(!(isEvent && held), "a chat event would share its lines with a held message");
            program.chatSocket.arrive(frame);
            // Without a further frame behind it, a message that is just its header is not handed
            // on. feed() avoids this with its keep-alive frame, but here the frames go in exactly
            // as recorded.
            held = frame.size() <= 4;
            const QStringList all = program.chat.lines();
            if (isEvent)
                eventLines += all.mid(seen);
            seen = all.size();
        }
        // A clear would shorten the list of lines, and the position kept in seen would then point
        // at the wrong one.
        QCOMPARE(program.chat.clearCount, 0);
        QCOMPARE(eventLines, lines);
        QCOMPARE(listOf(program.list()), list);
        QCOMPARE(program.list().channelBox(), channelBox);
        QCOMPARE(program.client.shared.lastWhisperFrom, whisperFrom);
        QCOMPARE(program.client.shared.lastWhisperTo, whisperTo);
        QCOMPARE(program.client.chatEvents().currentChannel(), QStringLiteral("Test"));
    }

    // The same stream as it arrived, many messages to a read, prints the same chat event lines in order.
    void realServerStreamInItsReads() {
        const QByteArray stream = RecordedStreams::read(QStringLiteral("two-alice-chat.bin"));
        QVERIFY(!stream.isEmpty());
        Program program;
        program.chatSocket.arrive(stream);
        const QStringList all = program.chat.lines();
        QVERIFY(all.contains(QStringLiteral("Joining private channel Test")));
        // The stream enters Test twice, so the search runs from the end. What follows is compared
        // up to the very last line, so anything printed after bob left would fail too.
        const qsizetype from = all.lastIndexOf(QStringLiteral("Joining private channel Test"));
        QCOMPARE(all.mid(from),
                 (QStringList{"Joining private channel Test",
                              "alice is moderating the channel using " + OpenCharacterText,
                              "bob is in the channel using " + OpenCharacterText,
                              "alice is no longer moderating the channel.", "bob left the channel."}));
        QCOMPARE(listOf(program.list()), QStringList("alice|3|l|00FF00|bold|808080"));
    }
};

// Runs the tests with an application object that needs no display. The moc file has to be included
// after the class, because a class with Q_OBJECT defined in a source file gets its generated code
// from there.
QTEST_GUILESS_MAIN(TestChatEvents)
#include "tst_ChatEvents.moc"
