/*
 * Frames the payload gathered in the base class and hands it to the socket. The length is computed
 * before the first send, so a payload that is too long throws with nothing sent and the payload
 * kept.
 */
#include "net/PacketBuffer.h"

#include "net/FieldReaders.h"
#include "net/Socket.h"

namespace {

constexpr int ConnectedState = Socket::Connected;
constexpr char ChatFrameStart = '\xFF';
constexpr char BotnetFrameStart = '\x01';

} // namespace

quint32 PacketBuffer::GetDWORD(const QByteArray& Data) {
    if (Data.size() < 4)
        throw FieldReadError(FieldReadError::SubscriptOutOfRange, QStringLiteral("GetDWORD"),
                             QStringLiteral("Subscript out of range"));
    quint32 value = 0;
    // Starts at the highest byte: 01 02 00 00 gives 0x201.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(Data.at(i));
    return value;
}

void PacketBuffer::SendPacket(Socket& socket, quint8 PacketID) {
    if (socket.state() != ConnectedState)
        return;
    BNSendPacket(socket, PacketID, false);
    Clear();
}

void PacketBuffer::BNSendPacket(Socket& socket, quint8 PacketID, bool botnet) {
    // The 4 counts start byte, id and length: with id 0x25 and 3 payload bytes the frame starts FF
    // 25 07 00.
    QByteArray frame = FrameLength(m_payload.size() + 4);
    frame.prepend(static_cast<char>(PacketID));
    frame.prepend(botnet ? BotnetFrameStart : ChatFrameStart);
    frame.append(m_payload);
    socket.send(frame);
}

void PacketBuffer::FilePacket(Socket& socket) {
    const QByteArray length = FrameLength(m_payload.size() + 2);
    socket.send(length);
    socket.send(m_payload);
    Clear();
}
