#pragma once

#include "commands/SendQueue.h"

#include <QString>

#include <functional>

class ChatSink;
class Socket;
class TickSource;
struct Settings;

// The one way to say something in the chat: a line, an emote, a whisper or any slash command goes out
// as message 0x0E on the chat-server socket; plain lines are echoed into the chat view as they go out.
// Lines go through the send queue, which keeps within the server's flood limit; a plain line is cut to
// the longest the limit lets pass, and a command the limit would always refuse is not sent (a red line
// says so). While lines wait longer than a moment, one grey line says how many and for how long.
class ChatSender {
public:
    ChatSender(Socket& chatSocket, const Settings& settings, ChatSink& chat, const TickSource& ticks);

    // Sends the line while the chat-server socket is connected, every control character in it turned into
    // a space, a plain line too long for the server in pieces that fit; otherwise drops it silently.
    void sendChat(const QString& text);

    // Told each plain line echoed into the chat view, as shown there without time stamp and line end.
    void setEchoListener(std::function<void(const QString& line)> listener) {
        m_echoed = std::move(listener);
    }

    // Whether lines are paced (on by default); off, every line goes at once.
    void setPacing(bool on) { m_queue.setPacing(on); }
    // The server's flood limit: how lines are cut and paced.
    void setQuota(const FloodQuota& quota) { m_queue.setQuota(quota); }
    SendQueue& queue() { return m_queue; }

private:
    // Puts one line on the wire now, and echoes a plain one.
    void sendNow(const QString& line);

    Socket& m_socket;
    const Settings& m_settings;
    ChatSink& m_chat;
    SendQueue m_queue;
    std::function<void(const QString& line)> m_echoed;
};
