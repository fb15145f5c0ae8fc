#pragma once

#include "net/MessageIds.h"

#include <QByteArray>

#include <array>
#include <functional>

class ChatSink;

// Hands each whole chat-server message to the handler registered for its id. It knows no subsystem:
// the composition root registers the handlers; a message whose id has none is printed in hex.
class ChatDispatcher {
public:
    // `message` is whole, header included; payload fields start at offset 4.
    using Handler = std::function<void(const QByteArray& message)>;

    explicit ChatDispatcher(ChatSink& chat);

    void setHandler(ChatMessageId id, Handler handler);
    // An id whose messages are received and deliberately ignored.
    void ignore(ChatMessageId id);

    // A message that does not start with 0xFF, or is too short for an id, is dropped. A handler that
    // finds a field missing ends its handling of the message and decides what the user sees of it.
    void dispatch(const QByteArray& message) const;

private:
    ChatSink& m_chat;
    std::array<Handler, 256> m_handlers;
};
