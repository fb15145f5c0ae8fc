#pragma once

#include "net/MessageIds.h"

#include <QByteArray>

#include <optional>

class Socket;

// The frames of messages to the servers, each built whole from an id and a payload. The id's type
// picks the server: a chat-server frame is FF, id, 16-bit length of the whole frame, payload; a
// realm-server frame is the 16-bit length (counting itself, the id and the payload), id, payload.
class Frame {
public:
    // The longest frame: its length field is read as a signed 16-bit number.
    static constexpr int Longest = 0x7FFF;

    // The longest part of a message besides the one text of a name, password or profile box that it
    // carries: 78 bytes in a profile request and in a profile update with its other texts empty (the frame
    // header, the counts, the keys and the 0 bytes together). The others have less.
    static constexpr int LongestFixedPart = 78;
    // The most a name, password or profile box takes, in UTF-16 code units: one takes at most 3 bytes of
    // UTF-8 (a surrogate pair 4), so a message with such a text of that length always fits its frame.
    static constexpr int LongestTypedText = (Longest - LongestFixedPart) / 3;

    enum class Result {
        Sent,
        NotConnected, // nothing was sent: the socket is not connected
        TooLong,      // nothing was sent: the frame would be longer than Longest
    };

    // The whole frame; nothing when it would be longer than Longest.
    static std::optional<QByteArray> build(ChatMessageId id, const QByteArray& payload);
    static std::optional<QByteArray> build(RealmMessageId id, const QByteArray& payload);

    // Builds the frame and sends it in one piece while the socket is connected. Nothing is kept for
    // later: a message that is not sent is gone, and the caller tells the user when that matters.
    static Result send(Socket& socket, ChatMessageId id, const QByteArray& payload);
    static Result send(Socket& socket, RealmMessageId id, const QByteArray& payload);
};
