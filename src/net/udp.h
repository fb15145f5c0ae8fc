#pragma once

#include "net/MessageBuilder.h"

// Builds realm-server messages: frame 16-bit length (counting itself and the id), id, payload.
class udp : public MessageBuilder {
public:
    // Note the order: id first, then the socket. Sends only when connected, then clears.
    void SendPacket(quint8 PacketID, Socket& socket);
};
