/*
 * Sends a chat line to the server while the socket is connected, then echoes it in the chat view;
 * commands, which start with a slash, are sent without an echo.
 */
#include "ui/ChatSender.h"

#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "net/PacketBuffer.h"
#include "net/Socket.h"
#include "net/WireText.h"
#include "settings/Settings.h"

ChatSender::ChatSender(Socket& WSbnet, const Settings& settings, ChatSink& chat)
    : m_WSbnet(WSbnet)
    , m_settings(settings)
    , m_chat(chat) {}

void ChatSender::SendChat(const QString& text) {
    if (m_WSbnet.state() != Socket::Connected)
        return;
    PacketBuffer packet;
    packet.InsertNTString(TextToWire(text));
    try {
        packet.SendPacket(m_WSbnet, 0x0E);
    } catch (const FrameTooLong&) {
        // A line this long cannot be framed at all; say so rather than losing it without a word.
        m_chat.AddChatText(QStringLiteral("The line is too long to send.\r\n"), Colour::Red);
        return;
    }
    // The echo comes after the send, so a line that was too long is not shown as said.
    if (!text.startsWith(QLatin1Char('/')))
        m_chat.AddChatText(QLatin1Char('<') + m_settings.Username + QStringLiteral("> ") + text +
                               QStringLiteral("\r\n"),
                           Colour::Cyan);
}
