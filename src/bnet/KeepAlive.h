#pragma once

#include <QByteArray>

class Socket;
struct Settings;

// The answers that keep the chat-server connection alive: the keep-alive message and the ping.
class KeepAlive {
public:
    KeepAlive(Socket& socket, const Settings& settings);

    // 0x00: answered with an empty 0x00.
    void onNull(const QByteArray& message);
    // 0x25: its 4-byte value sent back, unless lagPlugIcon is on (then the user shows as lagging).
    void onPing(const QByteArray& message);

private:
    Socket& m_socket;
    const Settings& m_settings;
};
