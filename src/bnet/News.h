#pragma once

#include <QByteArray>

class ChatSink;
class Socket;

// The server's news and message of the day (0x46), printed line by line.
class News {
public:
    News(ChatSink& chat, Socket& socket);

    // Asks for the news since time 0 (0x46).
    void requestNews();

    // Every line of the text from offset 21 that ends in a LF (a CR before it belongs to the end), in
    // yellow; control characters inside a line show as marks (plainLine).
    void onNewsInfo(const QByteArray& message);

private:
    ChatSink& m_chat;
    Socket& m_socket;
};
