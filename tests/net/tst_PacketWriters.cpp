/*
 * Checks the bytes that ChatPacketWriter and RealmPacketWriter build and the frames they send. A
 * data row holds a build function that fills a writer through the shared PacketWriter interface;
 * the test then compares the payload, or what FakeSocket recorded once SendAs had sent it. The
 * insert rows run on both writers, while the frame rows pick one writer and one way of sending.
 * Other tests cover what remains in a writer after a send, a refused send or a frame that is too
 * long, which matters because a writer can be reused for the next message.
 */
#include "net/ChatPacketWriter.h"
#include "net/RealmPacketWriter.h"
#include "support/FakeSocket.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

using Build = std::function<void(PacketWriter&)>;
// QVariant can carry the function only with this declaration, and QTest needs that to store it in
// a data column and fetch it again.
Q_DECLARE_METATYPE(Build)

namespace {

// fromHex skips characters that are not hex digits, so the expected values can use spaces to set
// header and fields apart: "0600 07 616200" gives six bytes.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// The ways of sending, as a value that a data row can hold. Botnet and BotnetOff call the same
// method and differ in its flag, which decides whether the frame starts with 01 or FF.
enum class Send { Chat, Botnet, BotnetOff, File, Realm };

// Sends what `builder` holds in the chosen frame; ChatPacketWriter and RealmPacketWriter share the insert
// operations.
void SendAs(Send send, ChatPacketWriter& chat, RealmPacketWriter& realm, Socket& socket, quint8 id) {
    // The length-framed send takes no id, so the id of a File row has no effect. The realm writer
    // is used by the Realm case alone; the other cases go out through the chat writer.
    switch (send) {
    case Send::Chat:
        chat.send(socket, id);
        break;
    case Send::Botnet:
        chat.sendWithFirstByte(socket, id, true);
        break;
    case Send::BotnetOff:
        chat.sendWithFirstByte(socket, id, false);
        break;
    case Send::File:
        chat.sendLengthFramed(socket);
        break;
    case Send::Realm:
        realm.send(socket, id);
        break;
    }
}

} // namespace

// The macro specializes a Qt template and has to stand at global scope, so it comes after the
// unnamed namespace that holds the enum.
Q_DECLARE_METATYPE(Send)

class TestPacketWriters : public QObject {
    Q_OBJECT
private slots:
    void inserts_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("DWORD 1") << Build([](PacketWriter& b) { b.insertDword(1); }) << Hex("01000000");
        // Integers go out lowest byte first: 0xDEADBEEF becomes EF BE AD DE. The set high bit
        // shows that the value is handled as unsigned.
        QTest::newRow("DWORD high bit")
            << Build([](PacketWriter& b) { b.insertDword(0xDEADBEEF); }) << Hex("EFBEADDE");
        QTest::newRow("WORD 6112") << Build([](PacketWriter& b) { b.insertWord(6112); }) << Hex("E017");
        QTest::newRow("BYTE 0 and 255") << Build([](PacketWriter& b) {
            b.insertByte(0);
            b.insertByte(255);
        }) << Hex("00FF");
        QTest::newRow("DWORD array, lowest index first") << Build([](PacketWriter& b) {
            b.insertDwords({1, 2, 0xFFFFFFFF});
        }) << Hex("01000000 02000000 FFFFFFFF");
        QTest::newRow("empty DWORD array")
            << Build([](PacketWriter& b) { b.insertDwords({}); }) << QByteArray();
        QTest::newRow("NT string") << Build([](PacketWriter& b) { b.insertString("L"); }) << Hex("4C00");
        QTest::newRow("empty NT string") << Build([](PacketWriter& b) { b.insertString(""); }) << Hex("00");
        // The length 3 is passed because a QByteArray made from the bare literal would end at the
        // inner zero. The writer adds its own terminator behind the data, so the payload is 61 00
        // 62 00.
        QTest::newRow("NT string keeps inner zero")
            << Build([](PacketWriter& b) { b.insertString(QByteArray("a\0b", 3)); }) << Hex("61006200");
        QTest::newRow("non-NT string")
            << Build([](PacketWriter& b) { b.insertRaw("PX2D"); }) << Hex("50583244");
        QTest::newRow("data") << Build([](PacketWriter& b) { b.insertRaw("ab"); }) << Hex("6162");
        // The hex text rows fit a reading in steps of three characters: up to two digits for a
        // byte, then one character that is skipped whatever it is.
        QTest::newRow("bytes") << Build([](PacketWriter& b) { b.insertHexText("FF 0A 12"); })
                               << Hex("FF0A12");
        // A last group of one digit still makes a byte, so "1" becomes 01 and not 10.
        QTest::newRow("bytes, one digit last")
            << Build([](PacketWriter& b) { b.insertHexText("FF 0A 1"); }) << Hex("FF0A01");
        // A group that starts with no hex digit counts as 0, and the digit behind it is not used:
        // "G1" gives the single byte 00.
        QTest::newRow("bytes, no digit")
            << Build([](PacketWriter& b) { b.insertHexText("G1"); }) << Hex("00");
        // "1G" gives 01, as the G ends the number; the space is the skipped third character and
        // "2" gives 02.
        QTest::newRow("bytes, reading stops at a non-digit")
            << Build([](PacketWriter& b) { b.insertHexText("1G 2"); }) << Hex("0102");
        QTest::newRow("bytes, lower case, any separator")
            << Build([](PacketWriter& b) { b.insertHexText("ff-0aX7e"); }) << Hex("FF0A7E");
        // Three characters make one group, so the separator at the end does not start another
        // byte.
        QTest::newRow("bytes, trailing separator")
            << Build([](PacketWriter& b) { b.insertHexText("FF "); }) << Hex("FF");
        QTest::newRow("bytes, empty") << Build([](PacketWriter& b) { b.insertHexText(""); }) << QByteArray();
        QTest::newRow("fields in order") << Build([](PacketWriter& b) {
            b.insertDword(1);
            b.insertString("L");
            b.insertWord(2);
        }) << Hex("01000000 4C00 0200");
    }
    void inserts() {
        QFETCH(Build, build);
        QFETCH(QByteArray, payload);
        ChatPacketWriter chat;
        // The same function fills both writers, so a difference between their insert operations
        // fails the row. payload() holds the fields without a frame header.
        build(chat);
        QCOMPARE(chat.payload(), payload);
        RealmPacketWriter realm;
        build(realm);
        QCOMPARE(realm.payload(), payload);
    }

    void insertByteOutOfRange_data() {
        QTest::addColumn<int>("value");
        // If the value were cut to eight bits, -1 would go out as FF and 256 as 00; the writer has
        // to throw instead.
        QTest::newRow("-1") << -1;
        QTest::newRow("256") << 256;
        QTest::newRow("32767") << 32767;
    }
    void insertByteOutOfRange() {
        QFETCH(int, value);
        ChatPacketWriter chat;
        // A byte is put in first so that the check after the exception shows both that the earlier
        // content stays and that nothing was added.
        chat.insertByte(7);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chat.insertByte(value));
        QCOMPARE(chat.payload(), Hex("07"));
    }

    void makeLeavesPayloadAlone() {
        ChatPacketWriter chat;
        chat.insertByte(1);
        // dwordBytes and wordBytes are static and return the little-endian bytes to the caller, so
        // the writer's payload still holds its one byte afterwards.
        QCOMPARE(ChatPacketWriter::dwordBytes(0x01020304), Hex("04030201"));
        QCOMPARE(ChatPacketWriter::wordBytes(0xABCD), Hex("CDAB"));
        QCOMPARE(chat.payload(), Hex("01"));
        chat.clear();
        QVERIFY(chat.payload().isEmpty());
    }

    // The rows expect chat and realm sends to go out in state 7 and to be refused in states 0 and
    // 6. The botnet and length-only frames have rows in state 0 that do send, so those two do not
    // depend on the connection state.
    void frames_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<Send>("send");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QByteArray>("payloadAfter");

        const Build join = [](PacketWriter& b) {
            b.insertDword(1);
            b.insertString("L");
        };
        const Build nothing = [](PacketWriter&) {
        };
        const Build abc = [](PacketWriter& b) {
            b.insertRaw("abc");
        };
        const Build realmText = [](PacketWriter& b) {
            b.insertString("ab");
        };
        // The length in a chat frame counts its own four header bytes: 4 for the header and 6 for
        // the payload make 10, written as 0A00 behind FF and the id.
        const QByteArray joinFrame = Hex("FF0C0A00 01000000 4C00");
        const QByteArray joinPayload = Hex("01000000 4C00");

        QTest::newRow("channel join")
            << join << Send::Chat << 0x0C << 7 << QList<QByteArray>{joinFrame} << QByteArray();
        QTest::newRow("empty payload")
            << nothing << Send::Chat << 0x00 << 7 << QList<QByteArray>{Hex("FF000400")} << QByteArray();
        QTest::newRow("closed: nothing sent, payload dropped")
            << join << Send::Chat << 0x0C << 0 << QList<QByteArray>{} << QByteArray();
        QTest::newRow("connecting: nothing sent, payload dropped")
            << join << Send::Chat << 0x0C << 6 << QList<QByteArray>{} << QByteArray();
        // This send ignores the closed state and leaves the payload in the writer, in contrast to
        // the two rows above.
        QTest::newRow("botnet off on a closed socket")
            << join << Send::BotnetOff << 0x0C << 0 << QList<QByteArray>{joinFrame} << joinPayload;
        QTest::newRow("botnet on") << abc << Send::Botnet << 0x0B << 7
                                   << QList<QByteArray>{Hex("010B0700 616263")} << Hex("616263");
        // The two-byte length counts itself, 2 + 3 = 5, and goes out in a send of its own before
        // the payload.
        QTest::newRow("length-only frame, two sends")
            << abc << Send::File << 0 << 0 << QList<QByteArray>{Hex("0500"), Hex("616263")} << QByteArray();
        // The second send still takes place with no bytes in it, so the list has two entries and
        // not one.
        QTest::newRow("length-only frame, empty payload")
            << nothing << Send::File << 0 << 7 << QList<QByteArray>{Hex("0200"), QByteArray()}
            << QByteArray();
        // A realm frame starts with the length and has the id third. Its header is three bytes, so
        // "ab" with its terminator gives 3 + 3 = 6.
        QTest::newRow("realm frame") << realmText << Send::Realm << 0x07 << 7
                                     << QList<QByteArray>{Hex("0600 07 616200")} << QByteArray();
        QTest::newRow("realm frame, empty payload")
            << nothing << Send::Realm << 0x19 << 7 << QList<QByteArray>{Hex("0300 19")} << QByteArray();
        QTest::newRow("realm closed: nothing sent, payload dropped")
            << realmText << Send::Realm << 0x07 << 0 << QList<QByteArray>{} << QByteArray();
    }
    void frames() {
        QFETCH(Build, build);
        QFETCH(Send, send);
        QFETCH(int, id);
        QFETCH(int, state);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QByteArray, payloadAfter);

        FakeSocket socket;
        socket.setState(state);
        ChatPacketWriter chat;
        RealmPacketWriter realm;
        // Both branches of the conditional need one common type. The cast of the realm writer to
        // the base makes the result a reference to the chosen writer itself, not a copy.
        build(send == Send::Realm ? static_cast<PacketWriter&>(realm) : chat);
        SendAs(send, chat, realm, socket, static_cast<quint8>(id));
        // Comparing lists checks how the bytes were divided into sends as well as the bytes.
        QCOMPARE(socket.sent, sent);
        QCOMPARE((send == Send::Realm ? static_cast<PacketWriter&>(realm) : chat).payload(), payloadAfter);
    }

    // sendWithFirstByte does not empty the writer, so a second call repeats the same frame, 4 + 1
    // = 5 bytes long. A caller that wants a new message has to clear the writer first.
    void botnetSendKeepsPayloadForTheNextSend() {
        FakeSocket socket;
        ChatPacketWriter chat;
        chat.insertByte(0x61);
        chat.sendWithFirstByte(socket, 0x0E, false);
        chat.sendWithFirstByte(socket, 0x0E, false);
        QCOMPARE(socket.sent, (QList<QByteArray>{Hex("FF0E0500 61"), Hex("FF0E0500 61")}));
    }

    // A refused send leaves nothing behind to go out in front of the next message of a shared writer.
    void refusedSendDropsThePayload() {
        FakeSocket socket;
        socket.setState(Socket::Closed);
        ChatPacketWriter shared;
        shared.insertDword(0);
        shared.send(socket, 0x0A);
        QVERIFY(socket.sent.isEmpty());

        socket.setState(Socket::Connected);
        shared.insertString("x");
        shared.send(socket, 0x0B);
        // The length 6 is 4 for the header and 2 for "x" with its terminator. Had the refused
        // DWORD stayed, the length would be 10 and four zero bytes would come before the text.
        QCOMPARE(socket.sent, QList<QByteArray>{Hex("FF0B0600 7800")});
        QVERIFY(shared.payload().isEmpty());
    }

    void lengthLimit_data() {
        QTest::addColumn<Send>("send");
        QTest::addColumn<int>("largest");
        // The whole frame may have 32767 bytes, so the largest payload is that less the header: 4
        // bytes for chat and botnet, 2 for length-only and 3 for realm.
        QTest::newRow("chat frame") << Send::Chat << 32763;
        QTest::newRow("botnet frame") << Send::Botnet << 32763;
        QTest::newRow("length-only frame") << Send::File << 32765;
        QTest::newRow("realm frame") << Send::Realm << 32764;
    }
    void lengthLimit() {
        QFETCH(Send, send);
        QFETCH(int, largest);
        FakeSocket socket;
        ChatPacketWriter chat;
        RealmPacketWriter realm;
        PacketWriter& builder = send == Send::Realm ? static_cast<PacketWriter&>(realm) : chat;

        builder.insertRaw(QByteArray(largest, 'x'));
        SendAs(send, chat, realm, socket, 0x0E);
        QCOMPARE(socket.sentBytes().size(), 32767);
        // Realm and length-only frames begin with the length; the chat forms have the first byte
        // and the id before it. 32767 is 0x7FFF, hence FF 7F on the wire.
        const int lengthAt = send == Send::Realm || send == Send::File ? 0 : 2;
        QCOMPARE(socket.sentBytes().mid(lengthAt, 2), Hex("FF7F"));

        socket.sent.clear();
        // The botnet send leaves its payload in place, so without this the next insert would be
        // added to the old bytes and the last comparison would fail.
        chat.clear();
        realm.clear();
        const QByteArray tooLong(largest + 1, 'y');
        builder.insertRaw(tooLong);
        // The length is checked before any byte is sent, which matters for the length-only frame
        // with its two sends. The payload stays in the writer after the exception.
        QVERIFY_THROWS_EXCEPTION(FrameTooLong, SendAs(send, chat, realm, socket, 0x0E));
        QVERIFY(socket.sent.isEmpty());
        QCOMPARE(builder.payload(), tooLong);
    }

    void overlongPayloadOnClosedSocketIsDropped() {
        FakeSocket socket;
        socket.setState(Socket::Closed);
        ChatPacketWriter chat;
        // 40000 bytes are over the limit, but the closed state is decided first: the send drops
        // the payload and does not throw.
        chat.insertRaw(QByteArray(40000, 'x'));
        chat.send(socket, 0x0E);
        QVERIFY(socket.sent.isEmpty());
        QVERIFY(chat.payload().isEmpty());
    }
};

// The tests need an event-capable application object but no window system. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPacketWriters)
#include "tst_PacketWriters.moc"
