#pragma once

#include "net/MessageIds.h"
#include "net/PacketWriter.h"

// Builds realm-server messages: frame 16-bit length (counting itself and the id), id, payload.
class RealmPacketWriter : public PacketWriter {
public:
    // Sends only when connected; clears either way.
    void send(Socket& socket, quint8 id);
    void send(Socket& socket, RealmMessageId id) { send(socket, static_cast<quint8>(id)); }
};
