#pragma once

#include <QtGlobal>

// How a server frames its messages: a header that holds the message id and a 16-bit little-endian
// length of the whole frame, header included. The chat server's header is FF, id, length; the realm
// server's is length, id.
struct FrameHeader {
    // "chat" or "realm", as the logs name the server.
    const char* server;
    qsizetype idAt;
    qsizetype lengthAt;
    // The header's size; no frame is shorter.
    int size;
    // The longest frame taken from the server.
    int longest;

    static FrameHeader chat() { return {"chat", 1, 2, 4, 0x7FFF}; }
    static FrameHeader realm() { return {"realm", 2, 0, 3, 0xFFFF}; }
};
