#include "bnet/News.h"

#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "net/ChatPacketWriter.h"
#include "net/FieldReaders.h"
#include "net/WireText.h"

#include <QList>

News::News(ChatSink& chat, Socket& socket, ChatPacketWriter& sharedWriter)
    : m_chat(chat)
    , m_socket(socket)
    , m_sharedWriter(sharedWriter) {}

void News::requestNews() {
    m_sharedWriter.insertDword(0); // the news timestamp
    m_sharedWriter.send(m_socket, ChatMessageId::NewsInfo);
}

void News::onNewsInfo(const QByteArray& message) {
    const QList<QByteArray> pieces = bytesAt(message, 21, -1).split('\n');
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        m_chat.addChatText(QStringLiteral("News: ") + textFromWire(pieces.at(i)) + LineEnd, Colour::Yellow);
}
