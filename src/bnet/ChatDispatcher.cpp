#include "bnet/ChatDispatcher.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "net/FieldReaders.h"

ChatDispatcher::ChatDispatcher(ChatSink& chat)
    : m_chat(chat) {}

void ChatDispatcher::setHandler(ChatMessageId id, Handler handler) {
    m_handlers[static_cast<quint8>(id)] = std::move(handler);
}

void ChatDispatcher::ignore(ChatMessageId id) {
    setHandler(id, [](const QByteArray&) {});
}

void ChatDispatcher::dispatch(const QByteArray& message) const {
    if (message.size() < 2 || quint8(message.at(0)) != 0xFF)
        return;
    const Handler& handler = m_handlers[quint8(message.at(1))];
    if (handler)
        handler(message);
    else
        m_chat.addChatText(QStringLiteral("Unidentified Packet(hex): "), Colour::Grey,
                           hexText(message) + LineEnd, Colour::Red);
}
