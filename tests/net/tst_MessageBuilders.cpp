/*
 * Checks the bytes that PacketBuffer and udp hand to a socket and what their payload holds
 * afterwards. A test fills a builder through the insert operations of MessageBuilder, sends it,
 * and reads back the separate sends that FakeSocket recorded. Table rows carry their inserts as
 * functions, so the same row can fill either builder. SendPacket and FilePacket empty the payload
 * once it is sent and BNSendPacket keeps it; a refused SendPacket or a frame that is too long
 * leaves it untouched.
 */
#include "net/FieldReaders.h"
#include "net/PacketBuffer.h"
#include "net/udp.h"
#include "support/FakeSocket.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

using Build = std::function<void(MessageBuilder&)>;
// A column accepts only its exact type, so the rows wrap their lambdas in Build(...) before
// streaming them in.
Q_DECLARE_METATYPE(Build)

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Botnet and BotnetOff call the same method and differ only in its last argument.
enum class Send { Chat, Botnet, BotnetOff, File, Realm };

// Sends what `builder` holds in the chosen frame; PacketBuffer and udp share the insert operations.
void SendAs(Send send, PacketBuffer& chat, udp& realm, Socket& socket, quint8 id) {
    // Only one of the two builders is sent: realm for Send::Realm and chat otherwise. The caller
    // must have filled that one.
    switch (send) {
    case Send::Chat:
        chat.SendPacket(socket, id);
        break;
    case Send::Botnet:
        chat.BNSendPacket(socket, id, true);
        break;
    case Send::BotnetOff:
        chat.BNSendPacket(socket, id, false);
        break;
    case Send::File:
        // This frame has no id field, so `id` goes unused here.
        chat.FilePacket(socket);
        break;
    case Send::Realm:
        realm.SendPacket(id, socket);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Send)

class TestMessageBuilders : public QObject {
    Q_OBJECT
private slots:
    void inserts_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("DWORD 1") << Build([](MessageBuilder& b) { b.InsertDWORD(1); }) << Hex("01000000");
        // Low byte first: 0xDEADBEEF is written as EF BE AD DE. Likewise 6112 in the next row is
        // 0x17E0 and becomes E0 17.
        QTest::newRow("DWORD high bit")
            << Build([](MessageBuilder& b) { b.InsertDWORD(0xDEADBEEF); }) << Hex("EFBEADDE");
        QTest::newRow("WORD 6112") << Build([](MessageBuilder& b) { b.InsertWORD(6112); }) << Hex("E017");
        QTest::newRow("BYTE 0 and 255") << Build([](MessageBuilder& b) {
            b.InsertBYTE(0);
            b.InsertBYTE(255);
        }) << Hex("00FF");
        QTest::newRow("DWORD array, lowest index first") << Build([](MessageBuilder& b) {
            b.InsertDWORDArray({1, 2, 0xFFFFFFFF});
        }) << Hex("01000000 02000000 FFFFFFFF");
        QTest::newRow("empty DWORD array")
            << Build([](MessageBuilder& b) { b.InsertDWORDArray({}); }) << QByteArray();
        QTest::newRow("NT string") << Build([](MessageBuilder& b) { b.InsertNTString("L"); }) << Hex("4C00");
        QTest::newRow("empty NT string")
            << Build([](MessageBuilder& b) { b.InsertNTString(""); }) << Hex("00");
        // The explicit size 3 carries the inner zero into the QByteArray. A closing zero is added
        // all the same, so a reader of such a field would stop after the 'a'.
        QTest::newRow("NT string keeps inner zero")
            << Build([](MessageBuilder& b) { b.InsertNTString(QByteArray("a\0b", 3)); }) << Hex("61006200");
        QTest::newRow("non-NT string")
            << Build([](MessageBuilder& b) { b.InsertNonNTString("PX2D"); }) << Hex("50583244");
        QTest::newRow("data") << Build([](MessageBuilder& b) { b.InsertData("ab"); }) << Hex("6162");
        QTest::newRow("bytes") << Build([](MessageBuilder& b) { b.InsertBytes("FF 0A 12"); })
                               << Hex("FF0A12");
        // The text goes in groups of three characters: two for the byte and one that is skipped.
        // The last group may be shorter, so a lone "1" is 01.
        QTest::newRow("bytes, one digit last")
            << Build([](MessageBuilder& b) { b.InsertBytes("FF 0A 1"); }) << Hex("FF0A01");
        // A group that starts with a non-digit still yields a byte, with value 0; the 1 after the
        // G is not read.
        QTest::newRow("bytes, no digit")
            << Build([](MessageBuilder& b) { b.InsertBytes("G1"); }) << Hex("00");
        // "1G" reads as 01 because the G ends the number, the space is the skipped character, and
        // "2" gives 02.
        QTest::newRow("bytes, reading stops at a non-digit")
            << Build([](MessageBuilder& b) { b.InsertBytes("1G 2"); }) << Hex("0102");
        QTest::newRow("bytes, lower case, any separator")
            << Build([](MessageBuilder& b) { b.InsertBytes("ff-0aX7e"); }) << Hex("FF0A7E");
        QTest::newRow("bytes, trailing separator")
            << Build([](MessageBuilder& b) { b.InsertBytes("FF "); }) << Hex("FF");
        QTest::newRow("bytes, empty") << Build([](MessageBuilder& b) { b.InsertBytes(""); }) << QByteArray();
        QTest::newRow("fields in order") << Build([](MessageBuilder& b) {
            b.InsertDWORD(1);
            b.InsertNTString("L");
            b.InsertWORD(2);
        }) << Hex("01000000 4C00 0200");
    }
    void inserts() {
        QFETCH(Build, build);
        QFETCH(QByteArray, payload);
        // The same inserts run on both builders, which must end up with equal payloads.
        PacketBuffer chat;
        build(chat);
        QCOMPARE(chat.payload(), payload);
        udp realm;
        build(realm);
        QCOMPARE(realm.payload(), payload);
    }

    void insertByteOutOfRange_data() {
        QTest::addColumn<int>("value");
        QTest::newRow("-1") << -1;
        QTest::newRow("256") << 256;
        QTest::newRow("32767") << 32767;
    }
    void insertByteOutOfRange() {
        QFETCH(int, value);
        PacketBuffer chat;
        // The 7 put in first shows that the range check comes before any change: after the
        // exception it is still the whole payload.
        chat.InsertBYTE(7);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chat.InsertBYTE(value));
        QCOMPARE(chat.payload(), Hex("07"));
    }

    void makeLeavesPayloadAlone() {
        PacketBuffer chat;
        chat.InsertBYTE(1);
        // Called on the class, these give the bytes back without adding them to a builder.
        QCOMPARE(PacketBuffer::MakeDWORD(0x01020304), Hex("04030201"));
        QCOMPARE(PacketBuffer::MakeWORD(0xABCD), Hex("CDAB"));
        QCOMPARE(chat.payload(), Hex("01"));
        chat.Clear();
        QVERIFY(chat.payload().isEmpty());
    }

    void getDword() {
        QCOMPARE(PacketBuffer::GetDWORD(Hex("01020304")), 0x04030201u);
        // Only the first four bytes count; the 55 after them is ignored.
        QCOMPARE(PacketBuffer::GetDWORD(Hex("FFFFFFFF 55")), 0xFFFFFFFFu);
        // Catches by hand because the number and source of the error are checked, not just its
        // type.
        try {
            PacketBuffer::GetDWORD(Hex("010203"));
            QFAIL("three bytes were read as a DWORD");
        } catch (const FieldReadError& error) {
            QCOMPARE(error.number(), FieldReadError::SubscriptOutOfRange);
            QCOMPARE(error.source(), QStringLiteral("GetDWORD"));
        }
    }

    void frames_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<Send>("send");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("state");
        // One entry for each send on the socket, so a frame sent in two parts must show as two.
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QByteArray>("payloadAfter");

        const Build join = [](MessageBuilder& b) {
            b.InsertDWORD(1);
            b.InsertNTString("L");
        };
        const Build nothing = [](MessageBuilder&) {
        };
        const Build abc = [](MessageBuilder& b) {
            b.InsertData("abc");
        };
        const Build realmText = [](MessageBuilder& b) {
            b.InsertNTString("ab");
        };
        // Four header bytes and six of payload make the length 10, written 0A 00.
        const QByteArray joinFrame = Hex("FF0C0A00 01000000 4C00");
        const QByteArray joinPayload = Hex("01000000 4C00");

        QTest::newRow("channel join")
            << join << Send::Chat << 0x0C << 7 << QList<QByteArray>{joinFrame} << QByteArray();
        QTest::newRow("empty payload")
            << nothing << Send::Chat << 0x00 << 7 << QList<QByteArray>{Hex("FF000400")} << QByteArray();
        QTest::newRow("closed: nothing sent, payload kept")
            << join << Send::Chat << 0x0C << 0 << QList<QByteArray>{} << joinPayload;
        QTest::newRow("connecting: nothing sent, payload kept")
            << join << Send::Chat << 0x0C << 6 << QList<QByteArray>{} << joinPayload;
        // With the flag off, the frame looks like a chat frame but goes out even in state 0, where
        // SendPacket refuses.
        QTest::newRow("botnet off on a closed socket")
            << join << Send::BotnetOff << 0x0C << 0 << QList<QByteArray>{joinFrame} << joinPayload;
        // With the flag on, the first byte is 01 instead of FF; the length still counts four
        // header bytes, 4 + 3 = 7.
        QTest::newRow("botnet on") << abc << Send::Botnet << 0x0B << 7
                                   << QList<QByteArray>{Hex("010B0700 616263")} << Hex("616263");
        // The length counts its own two bytes, 2 + 3 = 5. It goes out apart from the payload, and
        // state 0 does not stop either send.
        QTest::newRow("length-only frame, two sends")
            << abc << Send::File << 0 << 0 << QList<QByteArray>{Hex("0500"), Hex("616263")} << QByteArray();
        // The second send takes place even when it has no bytes.
        QTest::newRow("length-only frame, empty payload")
            << nothing << Send::File << 0 << 7 << QList<QByteArray>{Hex("0200"), QByteArray()}
            << QByteArray();
        QTest::newRow("realm frame") << realmText << Send::Realm << 0x07 << 7
                                     << QList<QByteArray>{Hex("0600 07 616200")} << QByteArray();
        QTest::newRow("realm frame, empty payload")
            << nothing << Send::Realm << 0x19 << 7 << QList<QByteArray>{Hex("0300 19")} << QByteArray();
        QTest::newRow("realm closed: nothing sent, payload kept")
            << realmText << Send::Realm << 0x07 << 0 << QList<QByteArray>{} << Hex("616200");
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
        PacketBuffer chat;
        udp realm;
        // The cast gives both branches a common type, as neither builder converts to the other.
        build(send == Send::Realm ? static_cast<MessageBuilder&>(realm) : chat);
        SendAs(send, chat, realm, socket, static_cast<quint8>(id));
        QCOMPARE(socket.sent, sent);
        QCOMPARE((send == Send::Realm ? static_cast<MessageBuilder&>(realm) : chat).payload(), payloadAfter);
    }

    void botnetSendKeepsPayloadForTheNextSend() {
        FakeSocket socket;
        PacketBuffer chat;
        chat.InsertBYTE(0x61);
        chat.BNSendPacket(socket, 0x0E, false);
        chat.BNSendPacket(socket, 0x0E, false);
        // Both frames have length 5: the header is made anew for each send and does not creep into
        // the kept payload.
        QCOMPARE(socket.sent, (QList<QByteArray>{Hex("FF0E0500 61"), Hex("FF0E0500 61")}));
    }

    void refusedSendLeavesPayloadForTheNextMessage() {
        FakeSocket socket;
        socket.setState(Socket::Closed);
        PacketBuffer shared;
        shared.InsertDWORD(0);
        shared.SendPacket(socket, 0x0A);
        QVERIFY(socket.sent.isEmpty());

        socket.setState(Socket::Connected);
        shared.InsertNTString("x");
        shared.SendPacket(socket, 0x0B);
        // The DWORD of the refused message leads the second one: 4 + 4 + 2 gives length 10, under
        // the id of the second send.
        QCOMPARE(socket.sent, QList<QByteArray>{Hex("FF0B0A00 00000000 7800")});
        QVERIFY(shared.payload().isEmpty());
    }

    // Each limit is 32767 less the header: 4 bytes for chat and botnet, 2 for the length-only
    // frame, 3 for realm. Realm builders stop there too, although the cutter takes realm lengths
    // up to 0xFFFF.
    void lengthLimit_data() {
        QTest::addColumn<Send>("send");
        QTest::addColumn<int>("largest");
        QTest::newRow("chat frame") << Send::Chat << 32763;
        QTest::newRow("botnet frame") << Send::Botnet << 32763;
        QTest::newRow("length-only frame") << Send::File << 32765;
        QTest::newRow("realm frame") << Send::Realm << 32764;
    }
    void lengthLimit() {
        QFETCH(Send, send);
        QFETCH(int, largest);
        FakeSocket socket;
        PacketBuffer chat;
        udp realm;
        MessageBuilder& builder = send == Send::Realm ? static_cast<MessageBuilder&>(realm) : chat;

        builder.InsertData(QByteArray(largest, 'x'));
        SendAs(send, chat, realm, socket, 0x0E);
        QCOMPARE(socket.sentBytes().size(), 32767);
        // The length opens the realm and length-only frames and follows the marker and id in the
        // others.
        const int lengthAt = send == Send::Realm || send == Send::File ? 0 : 2;
        QCOMPARE(socket.sentBytes().mid(lengthAt, 2), Hex("FF7F"));

        socket.sent.clear();
        // The botnet send keeps its payload, so without clearing, the next insert would be added
        // to the first one.
        chat.Clear();
        realm.Clear();
        const QByteArray tooLong(largest + 1, 'y');
        builder.InsertData(tooLong);
        QVERIFY_THROWS_EXCEPTION(FrameTooLong, SendAs(send, chat, realm, socket, 0x0E));
        // Nothing at all may have gone out. For the frame sent in two parts, this means the check
        // comes before the length is sent.
        QVERIFY(socket.sent.isEmpty());
        QCOMPARE(builder.payload(), tooLong);
    }

    // The socket state is checked before the length: 40000 bytes are over the limit, yet the
    // closed socket ends the call without an exception.
    void overlongPayloadOnClosedSocketIsJustKept() {
        FakeSocket socket;
        socket.setState(Socket::Closed);
        PacketBuffer chat;
        chat.InsertData(QByteArray(40000, 'x'));
        chat.SendPacket(socket, 0x0E);
        QVERIFY(socket.sent.isEmpty());
        QCOMPARE(chat.payload().size(), 40000);
    }
};

QTEST_GUILESS_MAIN(TestMessageBuilders)
#include "tst_MessageBuilders.moc"
