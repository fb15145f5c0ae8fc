/*
 * Routes chat-server messages through a table indexed by the id byte. Handlers are registered
 * beforehand, and a later registration for the same id replaces the earlier one.
 */
#include "bnet/ChatDispatcher.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "bnet/BnetLogging.h"
#include "net/HexText.h"
#include "net/MessageReader.h"

ChatDispatcher::ChatDispatcher(ChatSink& chat)
    : m_chat(chat) {}

void ChatDispatcher::setHandler(ChatMessageId id, Handler handler) {
    m_handlers[static_cast<quint8>(id)] = std::move(handler);
}

void ChatDispatcher::ignore(ChatMessageId id) {
    // An empty lambda still counts as a handler, which keeps these messages from being printed as
    // hex.
    setHandler(id, [](const QByteArray&) {});
}

void ChatDispatcher::dispatch(const QByteArray& message) const {
    MessageReader reader(message);
    const quint8 start = reader.u8();
    const quint8 id = reader.u8();
    if (!reader.ok() || start != 0xFF) {
        qCDebug(lcBnet, "a message of %lld bytes without FF and an id was left",
                static_cast<long long>(message.size()));
        return;
    }
    // A byte index cannot exceed 255, so the 256 entries need no range check.
    const Handler& handler = m_handlers[id];
    if (handler)
        handler(message);
    else
        m_chat.addChatText(QStringLiteral("Unidentified Packet(hex): "), Colour::Grey,
                           hexText(message) + LineEnd, Colour::Red);
}
