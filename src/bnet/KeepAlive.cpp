#include "bnet/KeepAlive.h"

#include "base/Settings.h"
#include "net/Frame.h"
#include "net/MessageReader.h"

KeepAlive::KeepAlive(Socket& socket, const Settings& settings)
    : m_socket(socket)
    , m_settings(settings) {}

void KeepAlive::onNull(const QByteArray&) {
    Frame::send(m_socket, ChatMessageId::Null, QByteArray());
}

void KeepAlive::onPing(const QByteArray& message) {
    if (m_settings.lagPlugIcon)
        return;
    // The value is sent back as it came, also when the message holds fewer than its 4 bytes.
    MessageReader reader(message, 4);
    Frame::send(m_socket, ChatMessageId::Ping, reader.bytes(qMin<qsizetype>(4, reader.remaining())));
}
