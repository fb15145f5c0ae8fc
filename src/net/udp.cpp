/*
 * Wraps the payload gathered so far in a length and an id and sends one frame.
 */
#include "net/udp.h"

#include "net/Socket.h"

void udp::SendPacket(quint8 PacketID, Socket& socket) {
    if (socket.state() != Socket::Connected)
        return;
    QByteArray frame = FrameLength(m_payload.size() + 3);
    frame.append(static_cast<char>(PacketID));
    frame.append(m_payload);
    socket.send(frame);
    Clear();
}
