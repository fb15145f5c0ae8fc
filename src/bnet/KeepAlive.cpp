#include "bnet/KeepAlive.h"

#include "base/Settings.h"
#include "net/ChatPacketWriter.h"
#include "net/FieldReaders.h"

KeepAlive::KeepAlive(Socket& socket, ChatPacketWriter& sharedWriter, const Settings& settings)
    : m_socket(socket)
    , m_sharedWriter(sharedWriter)
    , m_settings(settings) {}

void KeepAlive::onNull(const QByteArray&) {
    m_sharedWriter.send(m_socket, ChatMessageId::Null);
}

void KeepAlive::onPing(const QByteArray& message) {
    if (m_settings.lagPlugIcon)
        return;
    ChatPacketWriter answer;
    answer.insertRaw(bytesAt(message, 4, 4));
    answer.send(m_socket, ChatMessageId::Ping);
}
