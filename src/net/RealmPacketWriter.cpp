#include "net/RealmPacketWriter.h"

#include "net/Socket.h"

void RealmPacketWriter::send(Socket& socket, quint8 id) {
    // A message refused for a socket that is not connected is dropped: left in a shared writer it would
    // go out in front of the next message.
    if (socket.state() != Socket::Connected) {
        clear();
        return;
    }
    QByteArray frame = frameLength(m_payload.size() + 3);
    frame.append(static_cast<char>(id));
    frame.append(m_payload);
    socket.send(frame);
    clear();
}
