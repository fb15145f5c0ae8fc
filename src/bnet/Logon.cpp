#include "bnet/Logon.h"

#include "bnet/LogonHashes.h"
#include "client/Client.h"
#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "net/ChatPacketWriter.h"
#include "net/WireText.h"
#include "platform/TickSource.h"
#include "platform/Shell.h"

namespace {
constexpr quint16 ChatPort = 6112;
const QString LineEnd = QStringLiteral("\r\n");

QString versionText() {
    return QStringLiteral(" - version %1.%2 (build %3)")
        .arg(KESTREL_VERSION_MAJOR)
        .arg(KESTREL_VERSION_MINOR)
        .arg(KESTREL_VERSION_BUILD);
}

QString failureText(Socket::Failure failure) {
    switch (failure) {
    case Socket::Failure::Refused:
        return QStringLiteral("the connection was refused");
    case Socket::Failure::HostNotFound:
        return QStringLiteral("the server's name was not found");
    case Socket::Failure::Unreachable:
        return QStringLiteral("the server cannot be reached");
    case Socket::Failure::TimedOut:
        return QStringLiteral("the connection timed out");
    case Socket::Failure::Other:
        break;
    }
    return QString();
}
} // namespace

Logon::Logon(Client& client)
    : m_client(client) {
    Socket& socket = m_client.chatSocket();
    connect(&socket, &Socket::connected, this, &Logon::onConnected);
    connect(&socket, &Socket::failed, this, &Logon::onFailed);
    connect(&socket, &Socket::closedByPeer, this, &Logon::onClosedByPeer);
}

QString Logon::notConnectedCaption() {
    return QStringLiteral("Kestrel - [not connected]") + versionText();
}

QString Logon::connectingCaption(const QString& server) {
    return QStringLiteral("Kestrel - [connecting to ") + server + QLatin1Char(']') + versionText();
}

QString Logon::connectedCaption(const QString& server, const QString& account) {
    return QStringLiteral("Kestrel - [") + server + QStringLiteral(" as ") + account + QLatin1Char(']') +
           versionText();
}

void Logon::connectToServer(const QString& server) {
    Socket& socket = m_client.chatSocket();
    socket.close();
    m_client.clearReceiveBuffer();
    if (server.trimmed().isEmpty()) {
        m_client.shell().setCaption(notConnectedCaption());
        m_client.chat().addChatText(
            QStringLiteral("No Battle.net server is set: enter one in the settings, then connect again.") +
                LineEnd,
            Colour::Red);
        return;
    }
    m_server = server;
    m_wasConnected = false;
    m_client.shell().setCaption(connectingCaption(server));
    socket.connectToHost(server, ChatPort);
    m_client.chat().addChatText(QStringLiteral("Connecting to Battle.net server ") + server +
                                    QStringLiteral("...") + LineEnd,
                                Colour::Grey);
}

void Logon::connectAtStart() {
    if (isYes(m_client.settings.autoBnet))
        connectToServer(m_client.settings.server);
}

void Logon::onConnected() {
    m_wasConnected = true;
    m_client.shell().setCaption(connectedCaption(m_client.settings.server, m_client.settings.username));
    m_client.chat().addChatText(QStringLiteral("Connected to Battle.net!") + LineEnd, Colour::Green);
    m_client.shared.connectedSince = m_client.ticks().now();
    m_client.chatSocket().send(QByteArray(1, '\x01'));
    sendAuthInfo();
}

void Logon::sendAuthInfo() {
    ChatPacketWriter packet;
    packet.insertDword(0);                // protocol id
    packet.insertRaw("68XIPX2D"); // platform IX86 and product D2XP, each written backwards
    packet.insertDword(9);                // version byte
    packet.insertDword(0);                // product language
    packet.insertDword(0);                // local address
    packet.insertDword(0x480);            // time-zone bias
    packet.insertDword(0x1033);           // locale id
    packet.insertDword(0x1033);           // language id
    packet.insertString("USA");
    packet.insertString("United States");
    packet.send(m_client.chatSocket(), 0x50);
}

void Logon::sendLogon() {
    QByteArray hash(28, '\0');
    LogonHashes::logonHash(hash, m_client.session.serverToken, textToWire(m_client.settings.password));
    m_client.chat().addChatText(QStringLiteral("Length of password hash is %1").arg(hash.size()) + LineEnd,
                                Colour::Notice);
    Socket& socket = m_client.chatSocket();
    ChatPacketWriter packet;
    packet.insertRaw(hash);
    packet.insertString(textToWire(m_client.settings.username));
    packet.send(socket, 0x3A);
    packet.insertRaw("bnet");
    packet.send(socket, 0x14);
    packet.send(socket, 0x2D);
}

void Logon::enterChat() {
    Socket& socket = m_client.chatSocket();
    ChatPacketWriter& packet = m_client.sharedChatWriter();
    packet.insertString(textToWire(m_client.settings.username));
    packet.insertString(QByteArray()); // empty statstring
    packet.send(socket, 0x0A);
    packet.insertRaw("PX2D");
    packet.send(socket, 0x0B);
    packet.insertDword(1);
    packet.insertString("L");
    packet.send(socket, 0x0C);
    m_client.sendChat(QStringLiteral("/join ") + m_client.settings.home);
    m_client.shared.lastActivityTime = m_client.ticks().now();
    if (isYes(m_client.settings.autoChar))
        m_client.requestRealmLogon(m_client.settings.realm);
    else if (isYes(m_client.settings.autoRealm))
        m_client.shell().showRealmWindow();
}

void Logon::dropConnection(const QString& reason) {
    m_client.chatSocket().close();
    m_client.clearReceiveBuffer();
    m_client.shell().setCaption(notConnectedCaption());
    m_client.chat().addChatText(reason + LineEnd, Colour::Red);
}

void Logon::onFailed(Socket::Failure failure, const QString& description) {
    QString why = failureText(failure);
    if (why.isEmpty())
        why = description;
    // A connection that was made and then broke is told apart from one that never came about.
    const QString what =
        m_wasConnected
            ? QStringLiteral("The connection to Battle.net server ") + m_server + QStringLiteral(" failed: ")
            : QStringLiteral("Could not connect to Battle.net server ") + m_server + QStringLiteral(": ");
    dropConnection(what + why + QLatin1Char('.'));
}

void Logon::onClosedByPeer() {
    dropConnection(QStringLiteral("The Battle.net server ") + m_server +
                   QStringLiteral(" closed the connection."));
}
