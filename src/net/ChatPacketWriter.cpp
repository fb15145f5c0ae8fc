#include "net/ChatPacketWriter.h"

#include "net/Socket.h"

namespace {

constexpr int ConnectedState = Socket::Connected;
constexpr char ChatFrameStart = '\xFF';
constexpr char BotnetFrameStart = '\x01';

} // namespace

void ChatPacketWriter::send(Socket& socket, quint8 id) {
    // A message refused for a socket that is not connected is dropped: left in a shared writer it would
    // go out in front of the next message.
    if (socket.state() != ConnectedState) {
        clear();
        return;
    }
    sendWithFirstByte(socket, id, false);
    clear();
}

void ChatPacketWriter::sendWithFirstByte(Socket& socket, quint8 id, bool botnet) {
    QByteArray frame = frameLength(m_payload.size() + 4);
    frame.prepend(static_cast<char>(id));
    frame.prepend(botnet ? BotnetFrameStart : ChatFrameStart);
    frame.append(m_payload);
    socket.send(frame);
}

void ChatPacketWriter::sendLengthFramed(Socket& socket) {
    const QByteArray length = frameLength(m_payload.size() + 2);
    socket.send(length);
    socket.send(m_payload);
    clear();
}
