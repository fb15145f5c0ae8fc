/*
 * Builds the session's parts around shared settings and state, and feeds them the chat server's
 * bytes. Arriving data goes through the message cutter, and whole messages pass to the receive
 * buffer's handler while the socket stays connected. An impossible length ends the connection
 * through the logon part.
 */
#include "bnet/Client.h"

#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "net/Socket.h"
#include "platform/TickSource.h"
#include "ui/Shell.h"

// Members are built in the order the header declares them, so the parts handed to m_chatEvents
// must stay declared before it.
Client::Client(const Seams& seams, const QString& folder)
    : m_seams(seams)
    , m_settingsFile(folder + QStringLiteral("/kestrel.ini"), m_passwordProtector, seams.messageBox,
                     seams.chat)
    , m_recvBuffer(*this)
    , m_chatSender(seams.WSbnet, settings, seams.chat)
    , m_logon(*this)
    , m_filters(folder)
    , m_idleAway(settings, shared, seams.ticks, m_chatSender)
    , m_chatEvents(seams.chat, settings, shared, m_filters, m_userList, m_idleAway, seams.messageBox) {
    connect(&WSbnet(), &Socket::dataArrived, this, &Client::onBnetData);
}

void Client::LoadSettings() {
    // Has to come first: the idle timer and the font size below are taken from the loaded
    // settings.
    m_settingsFile.LoadSettings(settings);
    shell().setIdleTimerRunning(IdleUseIsOn(settings.IdleUse));
    shell().setCaption(Logon::notConnectedCaption());
    shared.AppStartTime = ticks().now();
    shell().setChatFontSize(FontSizePoints(settings.FontSize));
}

void Client::SaveSettings() {
    m_settingsFile.SaveSettings(settings);
}

void Client::onBnetData() {
    Socket& socket = WSbnet();
    const bool lengthsGood = m_cutter.append(socket.readAll(), [this, &socket](const QByteArray& message) {
        // A handler may have closed the connection; what the old connection still had is not read.
        if (socket.state() == Socket::Connected)
            m_recvBuffer.OnRecieve(message, socket);
    });
    // Without a valid length the start of the next message cannot be found, so the stream is given
    // up.
    if (!lengthsGood)
        m_logon.dropConnection(
            QStringLiteral("The Battle.net server sent a message with the impossible length %1; "
                           "the connection was closed.")
                .arg(m_cutter.badLength()));
}

void Client::HandleChatEvent(const QByteArray& message) {
    m_chatEvents.HandleChatEvent(message);
}

// The parts below come with their own features; until then their messages are received and ignored.
void Client::ShowProfile(const QByteArray&) {}
void Client::CreateAccount(const QString&, const QString&) {}
void Client::AccountCreationReply(const QByteArray&) {}
void Client::RealmLogonReply(const QByteArray&) {}
void Client::RequestRealmLogon(const QString&) {}
