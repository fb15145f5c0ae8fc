#pragma once

#include "net/MessageIds.h"
#include "net/PacketWriter.h"

// Builds chat-server messages: frame FF, id, 16-bit total length, payload.
class ChatPacketWriter : public PacketWriter {
public:
    // Sends the frame when the socket is connected (state 7); clears either way.
    void send(Socket& socket, quint8 id);
    void send(Socket& socket, ChatMessageId id) { send(socket, static_cast<quint8>(id)); }
    // Sends the frame with first byte 0x01 (botnet) or 0xFF, whatever the socket's state; keeps the payload.
    void sendWithFirstByte(Socket& socket, quint8 id, bool botnet);
    // Sends the length-only frame (2-byte length, then the payload in a second send), then clears.
    void sendLengthFramed(Socket& socket);
};
