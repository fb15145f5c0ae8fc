#pragma once

#include <QByteArray>

class ChatSink;

// The server's news and message of the day (0x46), printed line by line.
class News {
public:
    explicit News(ChatSink& chat);

    // Every line of the text from offset 21 that ends in a LF, in yellow.
    void onNewsInfo(const QByteArray& message);

private:
    ChatSink& m_chat;
};
