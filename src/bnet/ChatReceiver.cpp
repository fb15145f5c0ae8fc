/*
 * Connects the receive loop to the dispatcher, which is held by reference and must outlive it.
 */
#include "bnet/ChatReceiver.h"

#include "bnet/ChatDispatcher.h"

ChatReceiver::ChatReceiver(Socket& socket, const ChatDispatcher& dispatcher)
    : ReceiveLoop(socket, FrameHeader::chat(),
                  [&dispatcher](const QByteArray& message) { dispatcher.dispatch(message); }) {}
