#pragma once

#include "net/MessageBuilder.h"

// Builds chat-server messages: frame FF, id, 16-bit total length, payload.
class PacketBuffer : public MessageBuilder {
public:
    // The first 4 bytes, little-endian; throws FieldReadError with fewer than 4.
    static quint32 GetDWORD(const QByteArray& Data);

    // Sends the frame when the socket is connected (state 7), then clears; otherwise keeps the payload.
    void SendPacket(Socket& socket, quint8 PacketID);
    // Sends the frame with first byte 0x01 (botnet) or 0xFF, whatever the socket's state; keeps the payload.
    void BNSendPacket(Socket& socket, quint8 PacketID, bool botnet);
    // Sends the length-only frame (2-byte length, then the payload in a second send), then clears.
    void FilePacket(Socket& socket);
};
