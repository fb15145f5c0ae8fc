#pragma once

#include "net/ReceiveLoop.h"

class ChatDispatcher;
class Socket;

// The receive loop of the chat-server connection: every whole message goes to the dispatcher.
class ChatReceiver : public ReceiveLoop {
    Q_OBJECT
public:
    ChatReceiver(Socket& socket, const ChatDispatcher& dispatcher);
};
