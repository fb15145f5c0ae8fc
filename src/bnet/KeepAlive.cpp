#include "bnet/KeepAlive.h"

#include "base/Settings.h"
#include "net/ChatPacketWriter.h"
#include "net/MessageReader.h"

KeepAlive::KeepAlive(Socket& socket, ChatPacketWriter& sharedWriter, const Settings& settings)
    : m_socket(socket)
    , m_sharedWriter(sharedWriter)
    , m_settings(settings) {}

void KeepAlive::onNull(const QByteArray&) {
    m_sharedWriter.send(m_socket, ChatMessageId::Null);
}

void KeepAlive::onPing(const QByteArray& message) {
    if (isYes(m_settings.lagPlugIcon))
        return;
    // The value is sent back as it came, also when the message holds fewer than its 4 bytes.
    MessageReader reader(message, 4);
    ChatPacketWriter answer;
    answer.insertRaw(reader.bytes(qMin<qsizetype>(4, reader.remaining())));
    answer.send(m_socket, ChatMessageId::Ping);
}
