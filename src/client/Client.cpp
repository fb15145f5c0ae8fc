#include "client/Client.h"

#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "net/Socket.h"
#include "platform/TickSource.h"
#include "platform/Shell.h"

Client::Client(const Seams& seams, const QString& folder)
    : m_seams(seams)
    , m_settingsFile(folder + QStringLiteral("/kestrel.ini"), m_passwordProtector, seams.messageBox,
                     seams.chat)
    , m_recvBuffer(*this)
    , m_chatSender(seams.chatSocket, settings, seams.chat)
    , m_logon(*this)
    , m_filters(folder)
    , m_idleAway(settings, shared, seams.ticks, m_chatSender)
    , m_chatEvents(seams.chat, settings, shared, m_filters, m_userList, m_idleAway, seams.messageBox) {
    connect(&chatSocket(), &Socket::dataArrived, this, &Client::onBnetData);
}

void Client::loadSettings() {
    m_settingsFile.loadSettings(settings);
    shell().setIdleTimerRunning(idleUseIsOn(settings.idleUse));
    shell().setCaption(Logon::notConnectedCaption());
    shared.appStartTime = ticks().now();
    shell().setChatFontSize(fontSizePoints(settings.fontSize));
}

void Client::saveSettings() {
    m_settingsFile.saveSettings(settings);
}

void Client::onBnetData() {
    Socket& socket = chatSocket();
    const bool lengthsGood = m_cutter.append(socket.readAll(), [this, &socket](const QByteArray& message) {
        // A handler may have closed the connection; what the old connection still had is not read.
        if (socket.state() == Socket::Connected)
            m_recvBuffer.dispatch(message, socket);
    });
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
void Client::showProfile(const QByteArray&) {}
void Client::createAccount(const QString&, const QString&) {}
void Client::onAccountCreationReply(const QByteArray&) {}
void Client::onRealmLogonReply(const QByteArray&) {}
void Client::requestRealmLogon(const QString&) {}
