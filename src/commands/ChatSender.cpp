#include "commands/ChatSender.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/Settings.h"
#include "commands/FormatDuration.h"
#include "commands/LineSplitter.h"
#include "net/Frame.h"
#include "net/Payload.h"
#include "net/Socket.h"
#include "net/WireText.h"

ChatSender::ChatSender(Socket& chatSocket, const Settings& settings, ChatSink& chat, const TickSource& ticks)
    : m_socket(chatSocket)
    , m_settings(settings)
    , m_chat(chat)
    , m_queue(chatSocket, ticks, [this](const QString& line) { sendNow(line); }) {
    QObject::connect(&m_queue, &SendQueue::linesHeld, &m_queue, [this](qsizetype count, qint64 lastLeavesIn) {
        // Whole seconds, rounded up: "about 0 seconds" would say nothing.
        const QString when = formatDuration((lastLeavesIn + 999) / 1000 * 1000, DurationStyle::Seconds);
        const QString text =
            count == 1
                ? QStringLiteral("A line waits for the server's flood limit; it goes out in about %1.")
                      .arg(when)
                : QStringLiteral("%1 lines wait for the server's flood limit; they go out in order, the "
                                 "last in about %2.")
                      .arg(count)
                      .arg(when);
        m_chat.addChatText(text + LineEnd, Colour::Grey);
    });
}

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
    const QStringList pieces =
        LineSplitter::split(withoutControlCharacters(typed), m_queue.quota().longestLineBytes());
    // A command (or emote), never cut, that the flood limit would refuse whenever it came is not sent:
    // the server would answer only that it came too quickly, and count it, holding back every line after.
    for (const QString& piece : pieces) {
        if (!m_queue.canPass(piece)) {
            m_chat.addChatText(
                QStringLiteral("Not sent: the server's flood limit refuses a command this long.") + LineEnd,
                Colour::Red);
            return;
        }
    }
    for (const QString& piece : pieces)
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
