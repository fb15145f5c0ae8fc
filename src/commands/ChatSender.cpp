#include "commands/ChatSender.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/Settings.h"
#include "commands/LineSplitter.h"
#include "net/Frame.h"
#include "net/Payload.h"
#include "net/Socket.h"
#include "net/WireText.h"

ChatSender::ChatSender(Socket& chatSocket, const Settings& settings, ChatSink& chat, const TickSource& ticks)
    : m_socket(chatSocket)
    , m_settings(settings)
    , m_chat(chat)
    , m_queue(chatSocket, ticks, [this](const QString& line) { sendNow(line); }) {}

namespace {

// A control character inside a line would reach the server raw: a CR or LF there starts a command of
// its own. Each one, DEL included, goes out as a space.
QString withoutControlCharacters(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

void ChatSender::sendChat(const QString& typed) {
    if (!m_socket.isConnected())
        return;
    for (const QString& piece : LineSplitter::split(withoutControlCharacters(typed)))
        m_queue.enqueue(piece);
}

void ChatSender::sendNow(const QString& text) {
    if (!m_socket.isConnected())
        return;
    const Frame::Result sent =
        Frame::send(m_socket, ChatMessageId::ChatCommand, Payload().string(textToWire(text)).toByteArray());
    if (sent == Frame::Result::TooLong) {
        // A line this long cannot be framed at all; say so rather than losing it without a word.
        m_chat.addChatText(QStringLiteral("The line is too long to send.") + LineEnd, Colour::Red);
        return;
    }
    if (text.startsWith(QLatin1Char('/')))
        return;
    const QString line = QLatin1Char('<') + m_settings.username + QStringLiteral("> ") + text;
    m_chat.addChatText(line + LineEnd, Colour::Cyan);
    if (m_echoed)
        m_echoed(line);
}
