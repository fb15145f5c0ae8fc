#pragma once

#include <QString>

class ChatSink;
class Socket;
struct Settings;

// The one way to say something in the chat: a line, an emote, a whisper or any slash command goes out
// as message 0x0E on the chat-server socket; plain lines are echoed into the chat view.
class ChatSender {
public:
    ChatSender(Socket& chatSocket, const Settings& settings, ChatSink& chat);

    // Sends the line while the chat-server socket is connected, every control character in it turned into
    // a space; otherwise drops it silently.
    void sendChat(const QString& text);

private:
    Socket& m_socket;
    const Settings& m_settings;
    ChatSink& m_chat;
};
