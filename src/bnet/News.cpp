#include "bnet/News.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "net/Frame.h"
#include "net/MessageReader.h"
#include "net/Payload.h"
#include "net/WireText.h"

#include <QList>

namespace {

// The text of the newest entry: after the header, the entry count, three timestamps and its own.
constexpr qsizetype TextAt = 21;

} // namespace

News::News(ChatSink& chat, Socket& socket)
    : m_chat(chat)
    , m_socket(socket) {}

void News::requestNews() {
    Frame::send(m_socket, ChatMessageId::NewsInfo, Payload().u32(0).toByteArray()); // the news timestamp
}

void News::onNewsInfo(const QByteArray& message) {
    const QList<QByteArray> pieces = MessageReader(message, TextAt).rest().split('\n');
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        // A CR before the LF is part of the line's end.
        QByteArray line = pieces.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        m_chat.addChatText(QStringLiteral("News: ") + plainLine(textFromWire(line)) + LineEnd,
                           Colour::Yellow);
    }
}
