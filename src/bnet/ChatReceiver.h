#pragma once

#include "net/ChatStreamCutter.h"

#include <QObject>

class ChatDispatcher;
class Socket;

// The receive loop of the chat-server connection: reads what arrived, cuts it into whole messages and
// hands each to the dispatcher while the connection lasts.
class ChatReceiver : public QObject {
    Q_OBJECT
public:
    ChatReceiver(Socket& socket, const ChatDispatcher& dispatcher);

    // Forgets bytes left over from an earlier connection.
    void clear() { m_cutter.clear(); }

signals:
    // A header carried a length no message can have; the buffered bytes were dropped.
    void impossibleLength(int length);

private:
    void onDataArrived();

    Socket& m_socket;
    const ChatDispatcher& m_dispatcher;
    ChatStreamCutter m_cutter;
};
