#include "net/RealmPacketWriter.h"

#include "net/Socket.h"

void RealmPacketWriter::send(Socket& socket, quint8 id) {
    if (socket.state() != Socket::Connected)
        return;
    QByteArray frame = frameLength(m_payload.size() + 3);
    frame.append(static_cast<char>(id));
    frame.append(m_payload);
    socket.send(frame);
    clear();
}
