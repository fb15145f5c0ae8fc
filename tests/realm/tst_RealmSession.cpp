/*
 * Drives a realm session through hand-built byte frames and checks what comes out: the bytes sent,
 * the coloured chat lines, the signals and the list of characters. A test that needs a session
 * builds its own Parts, which joins it to a socket, a chat sink and a clock moved by hand.
 * startSession then makes the connection and throws away the start-up traffic, so that what is
 * compared afterwards comes from the test's own steps. Replies enter through the socket's arrive;
 * the _data methods hold tables of such replies with the results expected. The last test uses a
 * real TCP socket.
 */
#include "realm/RealmSession.h"

#include "base/Colours.h"
#include "base/RealmTicket.h"
#include "base/Settings.h"
#include "net/TcpSocket.h"
#include "support/FakeClock.h"
#include "support/FakeRealmWindow.h"
#include "support/FakeShell.h"
#include "support/FakeSocket.h"
#include "support/RecordedStreams.h"
#include "support/RecordingChatSink.h"
#include "support/ScriptedServer.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <QtTest>

#include <utility>

namespace {
// fromHex skips characters that are no hex digits, so frames can be written with spaces between
// their fields: 0900 07 gives the three bytes 09 00 07.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Puts the header before a payload: the length of the whole frame, header included, as two bytes
// with the low one first, then the id. A payload of 5 bytes with the id 0x12 has the length 8, so
// the frame begins 08 00 12. The length must stay within 65535, as two bytes are written.
QByteArray realmFrame(quint8 id, const QByteArray& payload) {
    const int length = int(payload.size()) + 3;
    return QByteArray(1, char(length & 0xFF)) + char(length >> 8) + char(id) + payload;
}

// Adds the closing NUL, which QByteArray leaves out when it reads a char pointer. The name itself
// is read up to its first NUL, so a text with a NUL inside has to be put together with Hex
// instead.
QByteArray text(const char* name) {
    return QByteArray(name) + '\0';
}

// A character list reply: asked for 8, `count` on the account, the entries as given.
QByteArray characterList(int count, const QList<QByteArray>& entries) {
    // The numbers are little-endian: two bytes for the 8, four for the count and two for the
    // number of entries. Just the lowest byte of the last two is filled, so both must stay below
    // 256. With a count of 9 and two entries the payload starts 08 00 09 00 00 00 02 00.
    QByteArray payload = Hex("0800") + char(count) + Hex("000000") + char(entries.size()) + '\0';
    for (const QByteArray& entry : entries)
        payload += entry;
    return realmFrame(0x17, payload);
}

// A name and its statstring, each ended by a NUL. The reader has to find both NULs to know where
// the next entry begins.
QByteArray entry(const char* name) {
    return text(name) + text("\x84\x80\xff\xff\x01");
}

const QByteArray CookieBlock = Hex("01000000 00000000 00000000 0a000000");
} // namespace

class TestRealmSession : public QObject {
    Q_OBJECT

    template <typename SocketType> struct Parts {
        SocketType socket;
        RecordingChatSink chat;
        FakeShell shell;
        Settings settings;
        RealmTicket ticket;
        FakeRealmWindow window;
        FakeClock clock;
        // Last, because its constructor takes five of the members above, which have to exist by
        // then. On destruction the session goes first, while they are all still there.
        RealmSession session{socket, chat, settings, ticket, clock};
        Parts() {
            // The shell and the window are not handed to the session; they learn of captions and
            // lists through its signals alone. The session is the context object as well as the
            // sender, so the connections end with it.
            QObject::connect(&session, &RealmSession::captionChanged, &session,
                             [this](const QString& caption) { shell.setCaption(caption); });
            QObject::connect(&session, &RealmSession::charactersChanged, &session,
                             [this](const QStringList& names) { window.setCharacters(names); });
            // These are filled in after the session has been constructed, so the session must read
            // settings and ticket when it needs them, not when it is made. Tests rely on this when
            // they change a setting before they connect.
            settings.server = QStringLiteral("bnet.example");
            settings.username = QStringLiteral("alice");
            settings.charName = QStringLiteral("none");
            ticket.cookieBlock = CookieBlock;
            ticket.ticketBlock = QByteArray(48, 'T');
            ticket.uniqueName = "alice";
            ticket.address = QStringLiteral("127.0.0.2");
        }
    };
    using Session = Parts<FakeSocket>;

    // A session whose connection has been made and whose start-up has gone out.
    static void startSession(Session& parts) {
        // The connected event makes the session send its start-up and write its green line; both
        // are cleared here. The start-up is still unanswered when this returns, so the answer time
        // limit is already running.
        parts.socket.emitConnected();
        parts.socket.sent.clear();
        parts.chat.reset();
    }

private slots:
    void classCodes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("code");
        const QStringList classes = {"Amazon",    "Sorceress", "Necromancer", "Paladin",
                                     "Barbarian", "Druid",     "Assassin"};
        // The code is the place in the list, from 0 for Amazon to 6 for Assassin, so the order of
        // the names above is part of the check.
        for (int i = 0; i < classes.size(); ++i)
            QTest::newRow(qPrintable(classes.at(i))) << classes.at(i) << quint32(i);
        // A name that does not match exactly gets 0, which is also the code of Amazon. The result
        // alone does not tell a caller that the name was unknown.
        QTest::newRow("other case") << QStringLiteral("druid") << quint32(0);
        QTest::newRow("empty") << QString() << quint32(0);
    }
    void classCodes() {
        QFETCH(QString, name);
        QFETCH(quint32, code);
        QCOMPARE(RealmSession::classCode(name), code);
    }

    void createFlags_data() {
        QTest::addColumn<bool>("expansion");
        QTest::addColumn<bool>("hardcore");
        QTest::addColumn<quint16>("flags");
        // The two choices are separate bits, 0x20 for expansion and 0x04 for hardcore, which
        // together give 0x24.
        QTest::newRow("both") << true << true << quint16(0x24);
        QTest::newRow("expansion") << true << false << quint16(0x20);
        QTest::newRow("hardcore") << false << true << quint16(0x04);
        QTest::newRow("neither") << false << false << quint16(0x00);
    }
    void createFlags() {
        QFETCH(bool, expansion);
        QFETCH(bool, hardcore);
        QFETCH(quint16, flags);
        QCOMPARE(RealmSession::createFlags(expansion, hardcore), flags);
    }

    void connectStartsTheSession() {
        Session parts;
        parts.socket.emitConnected();
        // The start-up is two writes: the single byte 01, then message 0x01. Its length 0x49 is
        // 73: 3 bytes of header, 16 of the cookie block, 48 of the ticket block and 6 for alice
        // with its NUL.
        QCOMPARE(parts.socket.sent, (QList<QByteArray>{Hex("01"), Hex("4900 01") + CookieBlock +
                                                                      QByteArray(48, 'T') + text("alice")}));
        QCOMPARE(parts.shell.caption(),
                 QStringLiteral("Kestrel - [bnet.example(127.0.0.2) as alice] - version 2.0 (build 239)"));
        QCOMPARE(parts.chat.lines(), QStringList(QStringLiteral("Connected to MCP server.")));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Green);
    }

    void requests_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<QByteArray>("frame");
        // The number picks the call in the if chain of requests(). The frame has 3 bytes of header
        // and 6 for Sorca with its NUL, hence the length 9.
        QTest::newRow("logon") << 0 << Hex("0900 07") + text("Sorca");
        // The class code 1 takes four bytes and the flags 0x0020 two, low byte first, so the
        // length is 3 + 4 + 2 + 6 = 15, or 0x0F.
        QTest::newRow("create Sorceress, expansion") << 1 << Hex("0F00 02 01000000 2000") + text("Sorca");
        // Two zero bytes stand between the id and the name, which makes the length 11 and not 9.
        QTest::newRow("delete") << 2 << Hex("0B00 0A 0000") + text("Sorca");
        QTest::newRow("logon, empty name") << 3 << Hex("0400 07 00");
    }
    void requests() {
        QFETCH(int, request);
        QFETCH(QByteArray, frame);
        Session parts;
        startSession(parts);
        const QString name = QStringLiteral("Sorca");
        if (request == 0)
            parts.session.logOnCharacter(name);
        else if (request == 1)
            parts.session.createCharacter(QStringLiteral("Sorceress"), true, false, name);
        else if (request == 2)
            parts.session.deleteCharacter(name);
        else
            parts.session.logOnCharacter(QString());
        // The whole list is compared, so an extra message, or one split over two writes, fails the
        // test too.
        QCOMPARE(parts.socket.sent, QList<QByteArray>{frame});
    }

    void replies_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("line");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QByteArray>("answer");
        // Marks a row that writes no chat line. Its colour is not looked at, but must still be
        // given as 0u: Qt Test checks the type of each value against its column, here quint32.
        const QString none;
        QTest::newRow("startup") << Hex("0700 01 00000000") << none << 0u << Hex("0700 17 08000000");
        // A realm server not yet linked to its chat server refuses so; the session ends.
        QTest::newRow("startup refused")
            << Hex("0700 01 0c000000")
            << QStringLiteral("The MCP server refused the realm logon (status 0x0C).") << Colour::Red
            << QByteArray();
        // The frame is complete, yet holds two of the four bytes of the result. For the start-up
        // this ends the connection with a red line, whereas a short reply to a creation or a
        // character logon, further down, passes without one.
        QTest::newRow("startup reply without a result")
            << Hex("0500 01 0000")
            << QStringLiteral(
                   "The MCP server answered the realm logon without a result; the connection was closed.")
            << Colour::Red << QByteArray();
        // An accepted logon is followed by message 0x12, which has no payload, so its frame is the
        // bare header of 3 bytes.
        QTest::newRow("logon") << Hex("0700 07 00000000") << QStringLiteral("Logged on to realm character.")
                               << Colour::Green << Hex("0300 12");
        QTest::newRow("logon refused")
            << Hex("0700 07 46000000") << QStringLiteral("The MCP server refused the logon of the character.")
            << Colour::Red << QByteArray();
        // One byte stands before the text in message 0x12. Neither that byte nor the closing NUL
        // may show in the chat line.
        QTest::newRow("motd") << realmFrame(0x12, Hex("00") + text("No Message Of The Day Set"))
                              << QStringLiteral("No Message Of The Day Set") << Colour::Yellow
                              << QByteArray();
        // CR LF counts as one break and becomes one sign, so the message stays a single chat line.
        QTest::newRow("motd with a line break inside")
            << realmFrame(0x12, Hex("00") + text("one\r\ntwo")) << QStringLiteral("one\u21B5two")
            << Colour::Yellow << QByteArray();
        // The NUL inside does not end the text: what follows it is still shown. Each of the three
        // control characters is replaced by one U+FFFD, and without its escape byte the [2J is
        // plain text.
        QTest::newRow("motd with nul, bell and escape")
            << realmFrame(0x12, Hex("00") + QByteArray("a") + Hex("00 07 1b") + text("[2Jb"))
            << QStringLiteral("a\uFFFD\uFFFD\uFFFD[2Jb") << Colour::Yellow << QByteArray();
        // E2 80 AE is U+202E and E2 81 A6 is U+2066, which would change the order in which the
        // text around them is shown. The literal is split because b and c are hex digits and would
        // otherwise be read as part of the escape before them.
        QTest::newRow("motd with direction controls")
            << realmFrame(0x12, Hex("00") + text("a\xE2\x80\xAE"
                                                 "b\xE2\x81\xA6"
                                                 "c"))
            << QStringLiteral("a\uFFFDb\uFFFDc") << Colour::Yellow << QByteArray();
        // The list is asked for again, for the realm window to show the new character.
        QTest::newRow("created") << Hex("0700 02 00000000")
                                 << QStringLiteral("Character created on MCP server.") << Colour::Grey
                                 << Hex("0700 17 08000000");
        QTest::newRow("creation refused, name in use or not allowed")
            << Hex("0700 02 14000000")
            << QStringLiteral(
                   "The MCP server did not create the character: the name is in use or not allowed.")
            << Colour::Red << QByteArray();
        QTest::newRow("creation refused, name not allowed")
            << Hex("0700 02 15000000")
            << QStringLiteral("The MCP server did not create the character: the name is not allowed.")
            << Colour::Red << QByteArray();
        QTest::newRow("creation refused for another reason")
            << Hex("0700 02 01000000")
            << QStringLiteral("The MCP server did not create the character (status 0x01).") << Colour::Red
            << QByteArray();
        QTest::newRow("creation reply without a result") << Hex("0500 02 0000") << none << 0u << QByteArray();
        QTest::newRow("deleted") << Hex("0900 0A 000000000000")
                                 << QStringLiteral("Character deleted from MCP server.") << Colour::Grey
                                 << QByteArray();
        // In a deletion reply two bytes precede the result, so this payload reads 00 00 and then
        // 01 00 00 00, the result 1. A refused deletion writes no line.
        QTest::newRow("deletion refused") << Hex("0900 0A 000001000000") << none << 0u << QByteArray();
        QTest::newRow("result missing") << Hex("0500 07 0000") << none << 0u << QByteArray();
        QTest::newRow("unknown id") << Hex("0700 19 00000000") << none << 0u << QByteArray();
    }
    void replies() {
        QFETCH(QByteArray, message);
        QFETCH(QString, line);
        QFETCH(quint32, colour);
        QFETCH(QByteArray, answer);
        Session parts;
        startSession(parts);
        // The fake socket hands the bytes on before arrive returns, so the results can be compared
        // without turning an event loop.
        parts.socket.arrive(message);
        QCOMPARE(parts.chat.lines(), line.isEmpty() ? QStringList() : QStringList(line));
        if (!line.isEmpty())
            QCOMPARE(parts.chat.runs.last().colour, colour);
        QCOMPARE(parts.socket.sent, answer.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{answer});
    }

    void characterLists_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << characterList(0, {}) << QStringList();
        // The second statstring has 2 bytes where the first has 5, so entries have to be split at
        // their NULs and not at a fixed width.
        QTest::newRow("statstrings of different lengths")
            << characterList(2, {entry("Sorca"), text("Hardbarb") + text("\x84\x80")})
            << QStringList{"Sorca", "Hardbarb"};
        // The count says 9 but two entries are there, so reading must also stop at the end of the
        // data.
        QTest::newRow("more on the account than sent")
            << characterList(9, {entry("a"), entry("b")}) << QStringList{"a", "b"};
        // The statstring of b has no closing NUL, so b is left out although its name is complete.
        QTest::newRow("last entry cut short")
            << characterList(2, {entry("a"), text("b") + "\x84\x80"}) << QStringList{"a"};
        QTest::newRow("name cut short")
            << characterList(2, {entry("a"), QByteArray("bc")}) << QStringList{"a"};
        // Here the count is the smaller number: it says 1 while two entries follow, and reading
        // stops after the first.
        QTest::newRow("count below the entries")
            << characterList(1, {entry("a"), entry("b")}) << QStringList{"a"};
        // The frame ends after the lowest byte of the count. That is enough to be taken as a list,
        // an empty one; with one byte less it is ignored, as tooShortForACountIsIgnored checks.
        QTest::newRow("count only") << Hex("0600 17 0800 03") << QStringList();
    }
    void characterLists() {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, names);
        Session parts;
        startSession(parts);
        // With an older name in the window, an empty list must be seen to replace it; an empty
        // window would pass even if the list were dropped.
        parts.window.characters = QStringList{"old"};
        parts.socket.arrive(message);
        QCOMPARE(parts.window.filled, 1);
        QCOMPARE(parts.window.characters, names);
        QCOMPARE(parts.session.characters(), names);
        // The placeholder "none" is not on the account: no character logon.
        QVERIFY(parts.socket.sent.isEmpty());
    }

    // What is left is said in the realm log, when it is switched on.
    void leftMessagesAreLogged_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no handler") << Hex("0700 19 00000000")
                                    << QStringLiteral("message 0x19 has no handler: left");
        QTest::newRow("no result") << Hex("0500 07 0000")
                                   << QStringLiteral("a reply of 5 bytes without its result");
        QTest::newRow("no count") << Hex("0500 17 0800") << QStringLiteral("0x17 without a count: left");
    }
    void leftMessagesAreLogged() {
        QFETCH(QByteArray, message);
        QFETCH(QString, logged);
        Session parts;
        startSession(parts);
        // Filter rules hold for the whole process. They are set back before the QVERIFY below,
        // which would return early if it failed and leave them on for later tests.
        QLoggingCategory::setFilterRules(QStringLiteral("kestrel.realm.debug=true"));
        // This is the check itself: Qt Test fails a test whose announced message does not come. It
        // has to stand before the arrival that causes the message.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(logged));
        parts.socket.arrive(message);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(parts.chat.runs.isEmpty());
    }

    void tooShortForACountIsIgnored() {
        Session parts;
        startSession(parts);
        parts.socket.arrive(Hex("0500 17 0800"));
        QCOMPARE(parts.window.filled, 0);
    }

    void automaticCharacterLogon_data() {
        QTest::addColumn<bool>("autoChar");
        QTest::addColumn<QString>("charName");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("line");
        // Case is ignored when the name is looked up, but the request carries the spelling of the
        // list: sorca in the settings is sent as Sorca.
        QTest::newRow("on, on the list in other case")
            << true << "sorca" << Hex("0900 07") + text("Sorca") << QString();
        QTest::newRow("on, not on the list")
            << true << "none" << QByteArray()
            << QStringLiteral("The character none is not on the account alice: it was not logged on.");
        QTest::newRow("on, empty name")
            << true << "" << QByteArray()
            << QStringLiteral("AutoChar is on but names no character: no character was logged on.");
        QTest::newRow("off") << false << "Sorca" << QByteArray() << QString();
    }
    void automaticCharacterLogon() {
        QFETCH(bool, autoChar);
        QFETCH(QString, charName);
        QFETCH(QByteArray, sent);
        QFETCH(QString, line);
        Session parts;
        parts.settings.autoChar = autoChar;
        parts.settings.charName = charName;
        startSession(parts);
        // Sorca comes second, so a session that simply took the first entry would send the wrong
        // name.
        parts.socket.arrive(characterList(2, {entry("Classica"), entry("Sorca")}));
        QCOMPARE(parts.socket.sent, sent.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{sent});
        QCOMPARE(parts.chat.lines(), line.isEmpty() ? QStringList() : QStringList{line});
        if (!line.isEmpty())
            QCOMPARE(parts.chat.runs.last().colour, Colour::Red);

        // A later list of the same session (after a creation) is the window's alone.
        parts.socket.sent.clear();
        parts.chat.reset();
        parts.socket.arrive(characterList(2, {entry("Classica"), entry("Sorca")}));
        QVERIFY(parts.socket.sent.isEmpty());
        QVERIFY(parts.chat.runs.isEmpty());
    }

    // A refusal names the character asked for; the replies come in the order of the requests.
    void refusedCreationNamesTheCharacter() {
        Session parts;
        startSession(parts);
        // Two creations are open at once. The session has to keep their names in order and drop
        // one with each reply, accepted or not: the first reply uses up Good, the second then
        // finds Bad1Name. If the accepted reply left its name behind, the refusal would name Good.
        parts.session.createCharacter(QStringLiteral("Sorceress"), true, false, QStringLiteral("Good"));
        parts.session.createCharacter(QStringLiteral("Sorceress"), true, false, QStringLiteral("Bad1Name"));
        parts.socket.arrive(Hex("0700 02 00000000 0700 02 14000000"));
        QCOMPARE(parts.chat.lines(),
                 (QStringList{QStringLiteral("Character created on MCP server."),
                              QStringLiteral("The MCP server did not create the character Bad1Name: the name "
                                             "is in use or not allowed.")}));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Red);
    }

    void recordedSession() {
        const QByteArray stream = RecordedStreams::read(QStringLiteral("realm-alice-realm.bin"));
        // The sizes of the reads add up to 613. Comparing at with the size of the stream
        // afterwards makes sure that they cover the recording exactly.
        const QList<int> reads = {7, 11, 7, 7, 7, 7, 7, 137, 274, 7, 30, 9, 9, 94};
        Session parts;
        startSession(parts);
        qsizetype at = 0;
        for (int size : reads) {
            parts.socket.arrive(stream.mid(at, size));
            at += size;
        }
        QCOMPARE(at, stream.size());
        const QString created = QStringLiteral("Character created on MCP server.");
        // No name stands in these refusals: the creations they answer were not asked for through
        // this session, so it has none to tell.
        const QString refused =
            QStringLiteral("The MCP server did not create the character: the name is in use or not allowed.");
        QCOMPARE(parts.chat.lines(), (QStringList{created, created, created, refused, refused,
                                                  QStringLiteral("Logged on to realm character."),
                                                  QStringLiteral("No Message Of The Day Set"),
                                                  QStringLiteral("Character deleted from MCP server.")}));
        // Five lists reach the window although the session asks four times in this replay, so a
        // list is taken whether or not the session asked for it.
        QCOMPARE(parts.window.filled, 5);
        QCOMPARE(parts.window.characters, (QStringList{"Sorca", "Hardbarb"}));
        // The start-up's list request and one after each creation.
        const QByteArray list = Hex("0700 17 08000000");
        QCOMPARE(parts.socket.sent, (QList<QByteArray>{list, list, list, list, Hex("0300 12")}));
    }

    void messageBuiltWhileClosedIsDropped() {
        Session parts;
        parts.socket.setState(FakeSocket::State::Closed);
        parts.session.logOnCharacter(QStringLiteral("Sorca"));
        parts.session.createCharacter(QStringLiteral("Druid"), true, true, QStringLiteral("x"));
        QVERIFY(parts.socket.sent.isEmpty());
        parts.socket.emitConnected();
        // Nothing of the two earlier messages may come out before or inside the start-up. The
        // frame is at index 1 because the single byte 01 is written first.
        QCOMPARE(parts.socket.sent.at(1), Hex("4900 01") + CookieBlock + QByteArray(48, 'T') + text("alice"));
    }

    void nameTooLongForItsFrameIsDropped() {
        Session parts;
        startSession(parts);
        // The frame would take 3 + 4 + 2 + 40000 + 1 = 40010 bytes. It must be refused although
        // two length bytes could count up to 65535.
        parts.session.createCharacter(QStringLiteral("Druid"), false, false,
                                      QString(40000, QLatin1Char('n')));
        QVERIFY(parts.socket.sent.isEmpty());
        QCOMPARE(parts.chat.lines(), QStringList(QStringLiteral("The character name is too long to send.")));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Red);
        // The session stays usable, and the next frame holds no bytes of the dropped one: 3 of
        // header, the letter a and a NUL make 5.
        parts.session.logOnCharacter(QStringLiteral("a"));
        QCOMPARE(parts.socket.sent, QList<QByteArray>{Hex("0500 07 6100")});
    }

    void impossibleLengthClosesTheConnection() {
        Session parts;
        startSession(parts);
        // Three frames in one read: a good one, one whose length 2 is less than its own 3 bytes of
        // header, and another good one. After the bad length there is no telling where the next
        // frame begins, so the last reply must not be acted on.
        parts.socket.arrive(Hex("0700 02 00000000 0200 0700 07 00000000"));
        QCOMPARE(
            parts.chat.lines(),
            (QStringList{QStringLiteral("Character created on MCP server."),
                         QStringLiteral("The MCP server sent a message with the impossible length 2; the "
                                        "connection was closed.")}));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Red);
        QCOMPARE(parts.socket.state(), FakeSocket::State::Closed);
        // Only the list request that follows the creation went out.
        QCOMPARE(parts.socket.sent, QList<QByteArray>{Hex("0700 17 08000000")});
    }

    void endsOfTheConnection_data() {
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("line");
        QTest::newRow("connect refused")
            << 0
            << QStringLiteral("Could not connect to the MCP server 127.0.0.2: the connection was refused.");
        QTest::newRow("broken after connecting")
            << 1 << QStringLiteral("The connection to the MCP server 127.0.0.2 failed: Network is down.");
        QTest::newRow("closed by the server") << 2 << QStringLiteral("The MCP server closed the connection.");
        QTest::newRow("disconnected by the user") << 3 << QStringLiteral("Disconnected from MCP server.");
    }
    void endsOfTheConnection() {
        QFETCH(int, end);
        QFETCH(QString, line);
        Session parts;
        // For end 0 no connection is made: the failure has to be told as an attempt that did not
        // succeed, not as the loss of a connection.
        parts.socket.setState(FakeSocket::State::Connecting);
        if (end == 0) {
            parts.socket.emitFailed(Socket::Failure::Refused);
        } else {
            startSession(parts);
            if (end == 1)
                parts.socket.emitFailed(Socket::Failure::Other, QStringLiteral("Network is down"));
            else if (end == 2)
                parts.socket.emitClosedByPeer();
            else
                parts.session.disconnectFromRealm();
        }
        QCOMPARE(parts.chat.lines(), QStringList(line));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Red);
        QCOMPARE(parts.socket.state(), FakeSocket::State::Closed);
    }

    // What the session tells of the realm logon and the character logon, for the retries and for the
    // chat entry that waits for the character.
    void outcomes_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("started") << QStringList{"start"} << QStringList{"started"};
        // The failed logon is told before the end of the connection. Once the start-up has been
        // accepted, as in the row with start and close, the end comes alone.
        QTest::newRow("start-up refused") << QStringList{"refuse start"} << QStringList{"failed", "ended"};
        QTest::newRow("closed before the start-up") << QStringList{"close"} << QStringList{"failed", "ended"};
        QTest::newRow("connect failed") << QStringList{"fail"} << QStringList{"failed", "ended"};
        QTest::newRow("closed after the start-up")
            << QStringList{"start", "close"} << QStringList{"started", "ended"};
        // The start-up is unanswered here too, yet a disconnect by the user is not told as a
        // failed logon.
        QTest::newRow("the user's disconnect")
            << QStringList{"disconnect"} << QStringList{"by user", "ended"};
        QTest::newRow("character logged on") << QStringList{"start", "log on Sorca", "logon accepted"}
                                             << QStringList{"started", "character Sorca"};
        QTest::newRow("character refused") << QStringList{"start", "log on Sorca", "logon refused"}
                                           << QStringList{"started", "no character"};
        // No logon request goes out in this case, but the signal is the same as for a refusal, so
        // a listener that waits for the character hears of it either way.
        QTest::newRow("automatic character not on the account")
            << QStringList{"auto Nobody", "start", "list Sorca"} << QStringList{"started", "no character"};
        QTest::newRow("automatic character on the account")
            << QStringList{"auto sorca", "start", "list Sorca", "logon accepted"}
            << QStringList{"started", "character Sorca"};
    }
    void outcomes() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Session parts;
        QStringList heard;
        RealmSession& session = parts.session;
        connect(&session, &RealmSession::sessionStarted, this, [&] { heard << "started"; });
        connect(&session, &RealmSession::realmLogonFailed, this, [&] { heard << "failed"; });
        connect(&session, &RealmSession::connectionEnded, this, [&] { heard << "ended"; });
        connect(&session, &RealmSession::disconnectedByUser, this, [&] { heard << "by user"; });
        connect(&session, &RealmSession::characterLoggedOn, this,
                [&](const QString& name) { heard << "character " + name; });
        connect(&session, &RealmSession::characterLogonFailed, this, [&] { heard << "no character"; });
        bool connected = false;
        // Connects at the first step that needs it and not again: exchange returns the old value
        // while it sets the new one. A second startSession would raise the connected event in the
        // middle of a session.
        const auto connectOnce = [&] {
            if (!std::exchange(connected, true))
                startSession(parts);
        };
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("auto "))) {
                parts.settings.autoChar = true;
                parts.settings.charName = step.mid(5);
            } else if (step == QLatin1String("fail")) {
                parts.socket.setState(FakeSocket::State::Connecting);
                parts.socket.emitFailed(Socket::Failure::Refused);
            } else if (step == QLatin1String("close")) {
                connectOnce();
                parts.socket.emitClosedByPeer();
            } else if (step == QLatin1String("disconnect")) {
                connectOnce();
                session.disconnectFromRealm();
            } else if (step.startsWith(QLatin1String("log on "))) {
                session.logOnCharacter(step.mid(7));
            } else {
                connectOnce();
                // The last arm serves any word not named before it, logon refused among them, so a
                // new kind of reply needs an arm of its own ahead of it.
                const QByteArray reply = step == QLatin1String("start")          ? Hex("0700 01 00000000")
                                         : step == QLatin1String("refuse start") ? Hex("0700 01 0c000000")
                                         : step == QLatin1String("list Sorca")
                                             ? characterList(1, {entry("Sorca")})
                                         : step == QLatin1String("logon accepted") ? Hex("0700 07 00000000")
                                                                                   : Hex("0700 07 46000000");
                parts.socket.arrive(reply);
            }
        }
        QCOMPARE(heard, expected);
    }

    // The realm server must answer the start-up, and finish a message it began, within the time limit.
    void answerTimeLimit_data() {
        QTest::addColumn<QByteArray>("arrives");
        QTest::addColumn<QString>("line");
        const QString silent =
            QStringLiteral("The MCP server 127.0.0.2 did not answer; the connection was closed.");
        const QString half =
            QStringLiteral("The MCP server 127.0.0.2 left a message half sent; the connection was closed.");
        QTest::newRow("nothing") << QByteArray() << silent;
        // Four of the seven bytes have come. The start-up still counts as unanswered, so the line
        // speaks of no answer and not of a message half sent.
        QTest::newRow("half the start-up reply") << Hex("0700 01 00") << silent;
        QTest::newRow("start-up, then half a message") << Hex("0700 01 00000000") + Hex("1000 12 00") << half;
        QTest::newRow("start-up answered") << Hex("0700 01 00000000") << QString();
        QTest::newRow("a message completed")
            << Hex("0700 01 00000000") + Hex("0700 0A 00000000") << QString();
    }
    void answerTimeLimit() {
        QFETCH(QByteArray, arrives);
        QFETCH(QString, line);
        Session parts;
        startSession(parts);
        QSignalSpy failed(&parts.session, &RealmSession::realmLogonFailed);
        if (!arrives.isEmpty())
            parts.socket.arrive(arrives);
        parts.chat.reset();
        // Nothing may happen one millisecond before the limit; the single step that reaches it
        // must close the connection.
        parts.clock.advance(RealmSession::AnswerTimeLimitMs - 1);
        QVERIFY(parts.chat.runs.isEmpty());
        QVERIFY(parts.socket.isConnected());
        parts.clock.advance(1);
        if (line.isEmpty()) {
            QVERIFY(parts.chat.runs.isEmpty());
            QVERIFY(parts.socket.isConnected());
            return;
        }
        QCOMPARE(parts.chat.lines(), QStringList{line});
        QCOMPARE(parts.chat.runs.last().colour, Colour::Red);
        QCOMPARE(parts.socket.state(), FakeSocket::State::Closed);
        // Running out of time before the start-up is answered is a failed realm logon. Later on it
        // ends a session that had started, and the signal must stay silent.
        QCOMPARE(failed.size(), line.contains(QLatin1String("did not answer")) ? 1 : 0);
    }

    // However much the realm server sends at once, the window gets its turns: the loop hands on messages
    // for one time slice per turn of the event loop, in order, and the time limit does not mistake the
    // waiting messages for a half-sent one.
    void floodIsHandledOverSeveralTurns() {
        // Meant to outlast one time slice. A message takes up to 10 bytes (3 of header, 1 before
        // the text, 5 digits and a NUL), and the whole flood is just under a million.
        constexpr int Messages = 100000;
        Session parts;
        startSession(parts);
        QByteArray flood = Hex("0700 01 00000000");
        for (int i = 0; i < Messages; ++i)
            flood += realmFrame(0x12, Hex("00") + text(QByteArray::number(i).constData()));
        parts.chat.reset();
        qsizetype firstTurn = 0;
        QEventLoop loop;
        // The flood arrives from inside a running loop. When arrive returns, the session has given
        // up its first slice, and the lines written so far are counted before the loop can turn
        // again.
        QTimer::singleShot(0, &loop, [&] {
            parts.socket.arrive(flood);
            firstTurn = parts.chat.lines().size();
            loop.quit();
        });
        loop.exec();
        QVERIFY2(firstTurn < Messages, "the whole flood was handled in one turn");
        // The waiting messages are handled while this macro turns the event loop; the 60 seconds
        // are an upper bound, not a fixed wait.
        QTRY_COMPARE_WITH_TIMEOUT(parts.chat.lines().size(), qsizetype(Messages), 60000);
        QCOMPARE(parts.chat.lines().last(), QString::number(Messages - 1));
        parts.clock.advance(RealmSession::AnswerTimeLimitMs);
        QVERIFY(parts.socket.isConnected());
    }

    // A new connection, while one is up, is told as what it is: one that never came about is no failure
    // of the one before.
    void aNewConnectionIsToldAsItself() {
        Session parts;
        startSession(parts);
        parts.session.connectToServer();
        QCOMPARE(parts.socket.state(), FakeSocket::State::Connecting);
        QCOMPARE(parts.socket.host, QStringLiteral("127.0.0.2"));
        parts.socket.emitFailed(Socket::Failure::Refused);
        QCOMPARE(parts.chat.lines(),
                 QStringList{QStringLiteral(
                     "Could not connect to the MCP server 127.0.0.2: the connection was refused.")});
        // Nor does the old connection's time limit run on.
        parts.chat.reset();
        // The start-up of the old connection was never answered, so its limit would strike here if
        // it had been kept.
        parts.clock.advance(RealmSession::AnswerTimeLimitMs);
        QVERIFY(parts.chat.runs.isEmpty());
    }

    void refusedRealmConnectionOverTcp() {
        Parts<TcpSocket> parts;
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        // The server listens just long enough to provide an address and a port; once it stops, an
        // attempt to connect there is refused.
        parts.ticket.address = server.address().toString();
        parts.ticket.port = server.port();
        server.stopListening(); // nothing listens on its port any more
        // The socket is told to connect directly, past connectToServer. The session listens to its
        // events from construction on and has to report the refusal all the same.
        parts.socket.connectToHost(parts.ticket.address, parts.ticket.port);
        QTRY_COMPARE(parts.chat.lines().size(), 1);
        QCOMPARE(parts.chat.lines().first(),
                 QStringLiteral("Could not connect to the MCP server %1: the connection was refused.")
                     .arg(parts.ticket.address));
    }
};

// Gives the tests a QCoreApplication, whose event loop the flood and TCP tests need, without
// asking for a display.
QTEST_GUILESS_MAIN(TestRealmSession)
#include "tst_RealmSession.moc"
