#pragma once

#include <QtGlobal>

// How a server frames its messages: a header that holds the message id and a 16-bit little-endian
// length of the whole frame, header included. The chat server's header is FF, id, length; the realm
// server's is length, id.
struct FrameHeader {
    enum class Server { Chat, Realm };
    Server server;
    // "chat" or "realm", as the logs name the server.
    const char* name;
    qsizetype idAt;
    qsizetype lengthAt;
    // The header's size; no frame is shorter.
    int size;
    // The longest frame taken from the server.
    int longest;

    static FrameHeader chat() { return {Server::Chat, "chat", 1, 2, 4, 0x7FFF}; }
    static FrameHeader realm() { return {Server::Realm, "realm", 2, 0, 3, 0xFFFF}; }
};
