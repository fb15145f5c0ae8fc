/*
 * Checks how payloads are framed for the two servers and when a frame is refused. A chat frame is
 * FF, the id, a two-byte length and the payload; a realm frame is the length, the id and the
 * payload. Both lengths are low byte first and count the header. Frame::send gives a result and
 * leaves its bytes in the FakeSocket, while Frame::build returns the same bytes without a socket,
 * or nothing if they are too long.
 */
#include "net/Frame.h"
#include "net/Payload.h"
#include "support/FakeSocket.h"

#include <QtTest>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

enum class Server { Chat, Realm };

// The type of the id selects the overload and with it the frame layout, so the plain number is
// cast to the server's own enum.
Frame::Result SendAs(Server server, Socket& socket, quint8 id, const QByteArray& payload) {
    return server == Server::Chat ? Frame::send(socket, ChatMessageId(id), payload)
                                  : Frame::send(socket, RealmMessageId(id), payload);
}

} // namespace

// The data tables keep values of these types in Qt's meta-type system. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Server)
Q_DECLARE_METATYPE(Frame::Result)

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void frames_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<FakeSocket::State>("state");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<QByteArray>>("sent");

        const QByteArray join = Payload().u32(1).string("L").toByteArray();
        // The payload is four bytes for the number and two for "L" with its closing zero. With the
        // four header bytes that makes 10, hence 0A 00.
        const QByteArray joinFrame = Hex("FF0C0A00 01000000 4C00");
        const int sent = int(Frame::Result::Sent);
        const int notConnected = int(Frame::Result::NotConnected);

        QTest::newRow("channel join") << Server::Chat << 0x0C << join << FakeSocket::State::Connected << sent
                                      << QList<QByteArray>{joinFrame};
        QTest::newRow("empty payload") << Server::Chat << 0x00 << QByteArray() << FakeSocket::State::Connected
                                       << sent << QList<QByteArray>{Hex("FF000400")};
        QTest::newRow("closed: nothing sent") << Server::Chat << 0x0C << join << FakeSocket::State::Closed
                                              << notConnected << QList<QByteArray>{};
        // An open attempt is not enough: until the socket is connected, the frame is refused just
        // as on a closed one.
        QTest::newRow("connecting: nothing sent")
            << Server::Chat << 0x0C << join << FakeSocket::State::Connecting << notConnected
            << QList<QByteArray>{};
        // Three payload bytes and a three-byte header give 6, and the length comes before the id.
        QTest::newRow("realm frame") << Server::Realm << 0x07 << Payload().string("ab").toByteArray()
                                     << FakeSocket::State::Connected << sent
                                     << QList<QByteArray>{Hex("0600 07 616200")};
        QTest::newRow("realm frame, empty payload")
            << Server::Realm << 0x19 << QByteArray() << FakeSocket::State::Connected << sent
            << QList<QByteArray>{Hex("0300 19")};
        QTest::newRow("realm closed: nothing sent")
            << Server::Realm << 0x07 << Payload().string("ab").toByteArray() << FakeSocket::State::Closed
            << notConnected << QList<QByteArray>{};
    }
    void frames() {
        QFETCH(Server, server);
        QFETCH(int, id);
        QFETCH(QByteArray, payload);
        QFETCH(FakeSocket::State, state);
        QFETCH(int, result);
        QFETCH(QList<QByteArray>, sent);

        FakeSocket socket;
        socket.setState(state);
        QCOMPARE(int(SendAs(server, socket, quint8(id), payload)), result);
        QCOMPARE(socket.sent, sent);
        // build() knows nothing of the socket, so it is compared only in rows that have a sent
        // frame to compare with.
        if (!sent.isEmpty()) {
            const std::optional<QByteArray> built = server == Server::Chat
                                                        ? Frame::build(ChatMessageId(id), payload)
                                                        : Frame::build(RealmMessageId(id), payload);
            // Must come before the next line, as reading an empty optional is undefined.
            QVERIFY(built);
            QCOMPARE(*built, sent.first());
        }
    }

    // A message that is not sent is gone: nothing of it goes out in front of the next one.
    void refusedSendLeavesNothingBehind() {
        FakeSocket socket;
        socket.setState(FakeSocket::State::Closed);
        Frame::send(socket, ChatMessageId::EnterChat, Payload().u32(0).toByteArray());
        QVERIFY(socket.sent.isEmpty());

        socket.setState(FakeSocket::State::Connected);
        Frame::send(socket, ChatMessageId::GetChannelList, Payload().string("x").toByteArray());
        // The length 6 covers the header and the two bytes of "x". Had the refused message been
        // kept, its bytes would stand in front of these.
        QCOMPARE(socket.sent, QList<QByteArray>{Hex("FF0B0600 7800")});
    }

    // A whole frame may have 32767 bytes, the largest signed 16-bit number. Less the header, that
    // leaves 32763 for a chat payload and 32764 for a realm payload.
    void lengthLimit_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<int>("largest");
        QTest::newRow("chat frame") << Server::Chat << 32763;
        QTest::newRow("realm frame") << Server::Realm << 32764;
    }
    void lengthLimit() {
        QFETCH(Server, server);
        QFETCH(int, largest);
        FakeSocket socket;

        QCOMPARE(SendAs(server, socket, 0x0E, QByteArray(largest, 'x')), Frame::Result::Sent);
        QCOMPARE(socket.sentBytes().size(), 32767);
        // The length is at the start of a realm frame but behind FF and the id in a chat frame. In
        // both, 0x7FFF is written as FF 7F.
        const int lengthAt = server == Server::Realm ? 0 : 2;
        QCOMPARE(socket.sentBytes().mid(lengthAt, 2), Hex("FF7F"));

        // Emptied so that the check below speaks only of the refused frame.
        socket.sent.clear();
        // One byte more would make a frame of 32768. It must be refused whole, not cut short or
        // sent with a length that has wrapped.
        const QByteArray tooLong(largest + 1, 'y');
        QCOMPARE(SendAs(server, socket, 0x0E, tooLong), Frame::Result::TooLong);
        QVERIFY(socket.sent.isEmpty());
        QVERIFY(!(server == Server::Chat ? Frame::build(ChatMessageId::ChatCommand, tooLong)
                                         : Frame::build(RealmMessageId(0x0E), tooLong)));
    }

    // Both reasons to refuse apply here, and the connection is the one reported. A caller
    // therefore learns that a payload is too long only while the socket is connected.
    void overlongPayloadOnClosedSocketIsNotConnected() {
        FakeSocket socket;
        socket.setState(FakeSocket::State::Closed);
        QCOMPARE(Frame::send(socket, ChatMessageId::ChatCommand, QByteArray(40000, 'x')),
                 Frame::Result::NotConnected);
        QVERIFY(socket.sent.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_Frame.moc"
