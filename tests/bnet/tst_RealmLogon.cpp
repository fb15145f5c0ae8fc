/*
 * Checks the realm logon from the request frame to the connect of the realm socket. A request goes
 * out on the chat socket and waits for its reply; a 0x3E reply that grants it fills the
 * RealmTicket, writes a chat line and runs the connect callback, which takes address and port from
 * that ticket. A refusal writes a red line and leaves the ticket alone. The earlier tests drive a
 * RealmLogon by itself through Parts, the later ones a whole client through ClientHarness, with
 * replies built by reply() or taken from recorded streams.
 */
#include "base/Colours.h"
#include "base/RealmTicket.h"
#include "base/SessionState.h"
#include "bnet/RealmLogon.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/RecordedStreams.h"
#include "support/RecordingChatSink.h"

#include <QtTest>

namespace {
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

QByteArray chatFrame(quint8 id, const QByteArray& payload) {
    // The length counts the 4 header bytes and goes out low byte first: a payload of 78 bytes
    // gives 82, written 52 00. Starting from a QByteArray makes each + append a byte instead of
    // adding numbers.
    const int length = int(payload.size()) + 4;
    return QByteArray(1, '\xFF') + char(id) + char(length & 0xFF) + char(length >> 8) + payload;
}

// The realm logon hash for client token 1 and this server token.
constexpr quint32 serverToken = 0x12345678;
const QByteArray RealmHash = Hex("94f8bd6a328120b3d419a5a2fc4a851ffb133ba8");

// A reply laid out as the realm logon replies are: cookie block, address, port (two bytes, high first,
// and two unused), ticket block, name.
QByteArray reply(const QByteArray& address, const QByteArray& tail,
                 const QByteArray& status = Hex("00000000"), const QByteArray& port = Hex("1b580000")) {
    // Offsets in the finished frame: cookie block at 4 with the status at 8, address at 20, port
    // at 24, ticket block at 28, name at 76. The status is thus part of the 16-byte cookie block.
    QByteArray cookieBlock = Hex("01000000") + status + Hex("1112131415161718");
    QByteArray ticketBlock;
    for (int i = 0; i < 48; ++i)
        ticketBlock.append(char(0x40 + i));
    return chatFrame(0x3E, cookieBlock + address + port + ticketBlock + tail);
}

// The 0x3E messages of a stream recorded from a real server, in order.
QList<QByteArray> recordedReplies(const QString& file) {
    QList<QByteArray> replies;
    // The id is the second byte of a message, behind 0xFF. Other ids are passed over, so an index
    // into the result counts 0x3E replies and not messages.
    for (const QByteArray& message : RecordedStreams::chatMessages(RecordedStreams::read(file)))
        if (quint8(message.at(1)) == 0x3E)
            replies.append(message);
    return replies;
}
} // namespace

class TestRealmLogon : public QObject {
    Q_OBJECT

    struct Parts {
        // The logon works on these objects and its callback uses realmSocket and ticket, so it is
        // declared last: members are built in order of declaration and destroyed in the reverse
        // order.
        FakeSocket chatSocket;
        FakeSocket realmSocket;
        RecordingChatSink chat;
        SessionState session;
        RealmTicket ticket;
        // Connects as the realm session does: the realm socket is closed, then connected to the ticket's
        // server.
        RealmLogon logon{chatSocket,
                         [this] {
                             // Address and port are read when the callback runs, so the reply has
                             // to be stored in the ticket before that.
                             realmSocket.close();
                             realmSocket.connectToHost(ticket.address, ticket.port);
                         },
                         chat, session, ticket};
        // The realm digest depends on the session's server token; RealmHash holds only for this
        // value.
        Parts() { session.serverToken = serverToken; }
        // The reply to a realm logon asked for.
        void answer(const QByteArray& message) {
            // A reply is followed only while a logon is waiting for one, so each answer asks
            // first.
            logon.requestRealmLogon(QStringLiteral("USEast"));
            logon.onRealmLogonReply(message);
        }
    };

private slots:
    void requests_data() {
        QTest::addColumn<QString>("realm");
        QTest::addColumn<QByteArray>("frame");
        // A null realm stands for the realm list here. The frame has 13 bytes: 4 of header and 9
        // zero bytes.
        QTest::newRow("realm list") << QString() << Hex("FF340D00 00000000 00000000 00");
        // The explicit size of 7 keeps the zero byte behind the name. 0x23 is 35: header 4, client
        // token 4, digest 20, name 7.
        QTest::newRow("logon Europe: 4 + 20 + 7 bytes, length 35")
            << QStringLiteral("Europe") << Hex("FF3E2300 01000000") + RealmHash + QByteArray("Europe\0", 7);
        QTest::newRow("logon USEast")
            << QStringLiteral("USEast") << Hex("FF3E2300 01000000") + RealmHash + QByteArray("USEast\0", 7);
        // Empty but not null, so requests() still asks for a logon. The name shrinks to its zero
        // byte and the length to 0x1D, which is 29.
        QTest::newRow("logon, empty name")
            << QStringLiteral("") << Hex("FF3E1D00 01000000") + RealmHash + Hex("00");
    }
    void requests() {
        QFETCH(QString, realm);
        QFETCH(QByteArray, frame);
        Parts parts;
        if (realm.isNull())
            parts.logon.requestRealmList();
        else
            parts.logon.requestRealmLogon(realm);
        QCOMPARE(parts.chatSocket.sent, QList<QByteArray>{frame});
        QVERIFY(parts.chat.runs.isEmpty());
    }

    void requestsWhileNotConnectedSendNothing() {
        Parts parts;
        // A connection still being made does not count as connected: neither request may hand the
        // socket a frame.
        parts.chatSocket.setState(FakeSocket::State::Connecting);
        parts.logon.requestRealmList();
        parts.logon.requestRealmLogon(QStringLiteral("USEast"));
        QVERIFY(parts.chatSocket.sent.isEmpty());
    }

    void aRealmNameTooLongForItsFrameIsRefused() {
        Parts parts;
        // The frame would take 40,029 bytes, 29 more than the name. Two length bytes could still
        // hold that number, so the refusal comes from a lower limit.
        parts.logon.requestRealmLogon(QString(40000, QLatin1Char('r')));
        QVERIFY(parts.chatSocket.sent.isEmpty());
        QCOMPARE(parts.chat.lines(), QStringList(QStringLiteral("The realm name is too long to send.")));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Red);
    }

    void recordedAcceptedReply() {
        const QList<QByteArray> replies = recordedReplies(QStringLiteral("realm-alice-chat.bin"));
        QCOMPARE(replies.size(), 3);
        // The first of the three replies is a refusal, used by the next test; this is the first
        // accepted one. Its 82 bytes are the fixed 76 and "alice" with its zero byte.
        const QByteArray accepted = replies.at(1);
        QCOMPARE(accepted.size(), 82); // no closing field behind the name

        Parts parts;
        // Starts with a realm connection still up: the accepted reply has to close it before
        // connecting anew, hence one close and one connect below.
        parts.realmSocket.setState(FakeSocket::State::Connected);
        parts.answer(accepted);
        // Both blocks are kept byte for byte as they came, the cookie block with its status.
        QCOMPARE(parts.ticket.cookieBlock, accepted.mid(4, 16));
        QCOMPARE(parts.ticket.ticketBlock, accepted.mid(28, 48));
        QCOMPARE(parts.ticket.uniqueName, QByteArray("alice"));
        QCOMPARE(parts.ticket.address, QStringLiteral("127.0.0.2"));
        // High byte first: 0x17 * 256 + 0xE0 = 6112. Read the other way round it would be 0xE017,
        // or 57367.
        QCOMPARE(accepted.mid(24, 4), Hex("17e00000"));
        QCOMPARE(parts.ticket.port, quint16(0x17E0));
        QCOMPARE(parts.chat.lines(),
                 QStringList(QStringLiteral("Attempting to connect to MCP server 127.0.0.2")));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Grey);
        QCOMPARE(parts.realmSocket.closeCount, 1);
        QCOMPARE(parts.realmSocket.connectCount, 1);
        QCOMPARE(parts.realmSocket.host, QStringLiteral("127.0.0.2"));
        QCOMPARE(parts.realmSocket.port, quint16(0x17E0));
    }

    void recordedUnknownRealmIsRefused() {
        const QByteArray unknown = recordedReplies(QStringLiteral("realm-alice-chat.bin")).at(0);
        QCOMPARE(unknown.mid(20, 4), Hex("00000000"));
        Parts parts;
        // The name of an earlier logon has to survive, so a reply must be judged before the ticket
        // is written to.
        parts.ticket.uniqueName = "earlier";
        parts.logon.requestRealmLogon(QStringLiteral("Nowhere"));
        parts.logon.onRealmLogonReply(unknown);
        QCOMPARE(parts.chat.lines(), QStringList(QStringLiteral("The realm logon for Nowhere was refused.")));
        QCOMPARE(parts.chat.runs.last().colour, Colour::Red);
        QCOMPARE(parts.realmSocket.connectCount, 0);
        QCOMPARE(parts.realmSocket.closeCount, 0);
        QCOMPARE(parts.ticket.uniqueName, QByteArray("earlier"));
    }

    void refusedReplies_data() {
        QTest::addColumn<QByteArray>("message");
        // Twelve bytes in all, ending right behind the status: there is no address to look at.
        QTest::newRow("cookie and status only") << chatFrame(0x3E, Hex("01000000 02000000"));
        // Address and name are good, so the non-zero status has to refuse by itself.
        QTest::newRow("non-zero status") << reply(Hex("0a000001"), QByteArray("alice\0", 6), Hex("01000080"));
        QTest::newRow("address 0.0.0.0") << reply(Hex("00000000"), QByteArray("alice\0", 6));
        // The ticket block ends with byte 76 of the frame, so 75 bytes lack its last one. The
        // handler is called directly and gets the cut message, although its length bytes still say
        // 76.
        QTest::newRow("too short for the ticket") << reply(Hex("0a000001"), QByteArray()).left(75);
        // With no payload nothing may be read behind the header, and the logon still counts as
        // refused.
        QTest::newRow("header only") << chatFrame(0x3E, QByteArray());
    }
    void refusedReplies() {
        QFETCH(QByteArray, message);
        Parts parts;
        // None of the messages holds the realm name, so the name in the chat line has to come from
        // the request.
        parts.logon.requestRealmLogon(QStringLiteral("USWest"));
        parts.logon.onRealmLogonReply(message);
        QCOMPARE(parts.chat.lines(), QStringList(QStringLiteral("The realm logon for USWest was refused.")));
        QCOMPARE(parts.realmSocket.connectCount, 0);
        QVERIFY(parts.ticket.uniqueName.isEmpty());
    }

    void uniqueNameEndsAtItsZeroByte_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("name");
        // Two bytes behind the zero byte make the frame 76 + 8 = 84 bytes long; they must not end
        // up in the name.
        QTest::newRow("closing field behind it (84 bytes)")
            << QByteArray("abcde\0\x01\x02", 8) << QByteArray("abcde");
        QTest::newRow("nothing behind it") << QByteArray("alice\0", 6) << QByteArray("alice");
        // An empty name is no refusal: the connect still goes ahead.
        QTest::newRow("empty") << QByteArray("\0", 1) << QByteArray();
        // Here the end of the message ends the name, so a search for the zero byte has to cope
        // with finding none.
        QTest::newRow("no zero byte: to the end") << QByteArray("bob") << QByteArray("bob");
    }
    void uniqueNameEndsAtItsZeroByte() {
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, name);
        Parts parts;
        parts.answer(reply(Hex("c0a80102"), tail));
        QCOMPARE(parts.ticket.uniqueName, name);
        // The address bytes stand in reading order: c0 a8 01 02 is 192.168.1.2. The port is the
        // default of reply(), 0x1B58.
        QCOMPARE(parts.realmSocket.host, QStringLiteral("192.168.1.2"));
        QCOMPARE(parts.realmSocket.port, quint16(7000));
    }

    // The realm server is reached on the reply's port, read high byte first; 0 stands for the usual port.
    void realmServerIsReachedOnTheRepliesPort_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("port");
        QTest::newRow("17 E0") << Hex("17e00000") << 0x17E0;
        QTest::newRow("1B 58: 7000") << Hex("1b580000") << 7000;
        QTest::newRow("00 01: 1") << Hex("00010000") << 1;
        QTest::newRow("FF FF: 65535") << Hex("ffff0000") << 65535;
        QTest::newRow("E0 17 is not 17 E0") << Hex("e0170000") << 0xE017;
        QTest::newRow("unused bytes are not read") << Hex("1b58abcd") << 7000;
        // Only the first two bytes decide: when both are zero the default port is taken, even if
        // the unused bytes hold something, as in the next row.
        QTest::newRow("0: the usual port") << Hex("00000000") << int(RealmLogon::DefaultRealmPort);
        QTest::newRow("0 with unused bytes set") << Hex("00001b58") << int(RealmLogon::DefaultRealmPort);
    }
    void realmServerIsReachedOnTheRepliesPort() {
        QFETCH(QByteArray, field);
        QFETCH(int, port);
        Parts parts;
        parts.answer(reply(Hex("7f000005"), QByteArray("alice\0", 6), Hex("00000000"), field));
        QCOMPARE(parts.ticket.port, quint16(port));
        QCOMPARE(parts.realmSocket.connectCount, 1);
        QCOMPARE(parts.realmSocket.host, QStringLiteral("127.0.0.5"));
        QCOMPARE(parts.realmSocket.port, quint16(port));
    }

    void secondReplyReconnectsWithItsValues() {
        Parts parts;
        parts.answer(reply(Hex("0a000001"), QByteArray("alice\0", 6)));
        // The first connection is up when the second reply comes. The callback closes before each
        // connect, the first time too, so both counts reach 2.
        parts.realmSocket.setState(FakeSocket::State::Connected);
        parts.answer(reply(Hex("0a000002"), QByteArray("bob\0", 4), Hex("00000000"), Hex("1b590000")));
        QCOMPARE(parts.realmSocket.closeCount, 2);
        QCOMPARE(parts.realmSocket.connectCount, 2);
        QCOMPARE(parts.realmSocket.host, QStringLiteral("10.0.0.2"));
        QCOMPARE(parts.realmSocket.port, quint16(7001));
        QCOMPARE(parts.ticket.port, quint16(7001));
        QCOMPARE(parts.ticket.uniqueName, QByteArray("bob"));
        QCOMPARE(parts.chat.lines(),
                 (QStringList{QStringLiteral("Attempting to connect to MCP server 10.0.0.1"),
                              QStringLiteral("Attempting to connect to MCP server 10.0.0.2")}));
    }

    // Only the replies to logons asked for are followed, one for each; what else comes connects nowhere,
    // however much of it (2,000 granted replies in one read would otherwise be 2,000 connections).
    void unaskedRepliesAreLeft_data() {
        QTest::addColumn<int>("asked");
        QTest::newRow("none asked") << 0;
        QTest::newRow("one asked") << 1;
        QTest::newRow("three asked") << 3;
    }
    void unaskedRepliesAreLeft() {
        QFETCH(int, asked);
        ClientHarness<FakeSocket> program;
        program.realmSocket.setState(FakeSocket::State::Closed);
        for (int each = 0; each < asked; ++each)
            program.client.realmLogon().requestRealmLogon(QStringLiteral("USEast"));
        QByteArray burst;
        // Each reply has 82 bytes, so the burst is 164,000 bytes handed over in one go. Every
        // frame in it is a good grant, which leaves the number of waiting requests as the one
        // thing that limits the connects.
        for (int each = 0; each < 2000; ++each)
            burst += reply(Hex("7f000005"), QByteArray("alice\0", 6));
        program.chatSocket.arrive(burst);
        // The counts are exact: a reply beyond those asked for neither connects nor writes a chat
        // line.
        QCOMPARE(program.realmSocket.connectCount, asked);
        QCOMPARE(program.chat.lines().size(), asked);
    }

    // A logon asked for on a connection that ended is answered on no other.
    void aRequestDoesNotOutliveItsConnection() {
        ClientHarness<FakeSocket> program;
        program.client.realmLogon().requestRealmLogon(QStringLiteral("USEast"));
        // Closing has to forget the waiting request. The socket is then set to connected again, as
        // a new connection would be, and a good reply must find nothing waiting for it.
        program.client.logon().closeConnection();
        program.chatSocket.setState(FakeSocket::State::Connected);
        program.chatSocket.arrive(reply(Hex("7f000005"), QByteArray("alice\0", 6)));
        QCOMPARE(program.realmSocket.connectCount, 0);
    }

    // The whole recorded streams through the client's receive loop and dispatcher.
    void recordedStreamsThroughTheClient_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("accepted");
        QTest::newRow("refused, then two accepted") << QStringLiteral("realm-alice-chat.bin") << 1 << 2;
        QTest::newRow("four accepted") << QStringLiteral("realm-errors-alice-chat.bin") << 0 << 4;
    }
    void recordedStreamsThroughTheClient() {
        QFETCH(QString, file);
        QFETCH(int, refused);
        QFETCH(int, accepted);
        ClientHarness<FakeSocket> program;
        program.realmSocket.setState(FakeSocket::State::Closed);
        // One logon asked for each reply of the recording.
        for (int each = 0; each < refused + accepted; ++each)
            program.client.realmLogon().requestRealmLogon(QStringLiteral("USEast"));
        // The requests have to come before the stream: a reply with no request waiting is left
        // alone, and the counts would fall short.
        program.chatSocket.arrive(RecordedStreams::read(file));
        // Lines are picked by their text, so whatever else the recording puts into the chat does
        // not disturb the counts.
        const QStringList lines = program.chat.lines();
        QCOMPARE(lines.count(QStringLiteral("The realm logon for USEast was refused.")), refused);
        QCOMPARE(lines.filter(QStringLiteral("Attempting to connect to MCP server 127.0.0.2")).size(),
                 accepted);
        QCOMPARE(program.realmSocket.connectCount, accepted);
        // Both recordings end with an accepted reply, so the ticket holds that reply's name.
        QCOMPARE(program.client.session.realmTicket.uniqueName, QByteArray("alice"));
    }
};

QTEST_GUILESS_MAIN(TestRealmLogon)
#include "tst_RealmLogon.moc"
