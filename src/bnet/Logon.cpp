#include "bnet/Logon.h"

#include "bnet/BnetAuth.h"
#include "bnet/Client.h"
#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "net/PacketBuffer.h"
#include "net/WireText.h"
#include "platform/TickSource.h"
#include "ui/Shell.h"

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
    Socket& socket = m_client.WSbnet();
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

void Logon::ConnectBnet(const QString& server) {
    Socket& socket = m_client.WSbnet();
    socket.close();
    m_client.clearReceiveBuffer();
    if (server.trimmed().isEmpty()) {
        m_client.shell().setCaption(notConnectedCaption());
        m_client.chat().AddChatText(
            QStringLiteral("No Battle.net server is set: enter one in the settings, then connect again.") +
                LineEnd,
            Colour::Red);
        return;
    }
    m_server = server;
    m_wasConnected = false;
    m_client.shell().setCaption(connectingCaption(server));
    socket.connectToHost(server, ChatPort);
    m_client.chat().AddChatText(QStringLiteral("Connecting to Battle.net server ") + server +
                                    QStringLiteral("...") + LineEnd,
                                Colour::Grey);
}

void Logon::AutoConnect() {
    if (isYes(m_client.settings.AutoBnet))
        ConnectBnet(m_client.settings.Server);
}

void Logon::onConnected() {
    m_wasConnected = true;
    m_client.shell().setCaption(connectedCaption(m_client.settings.Server, m_client.settings.Username));
    m_client.chat().AddChatText(QStringLiteral("Connected to Battle.net!") + LineEnd, Colour::Green);
    m_client.shared.ConnectedSince = m_client.ticks().now();
    m_client.WSbnet().send(QByteArray(1, '\x01'));
    SendAuthInfo();
}

void Logon::SendAuthInfo() {
    PacketBuffer packet;
    packet.InsertDWORD(0);                // protocol id
    packet.InsertNonNTString("68XIPX2D"); // platform IX86 and product D2XP, each written backwards
    packet.InsertDWORD(9);                // version byte
    packet.InsertDWORD(0);                // product language
    packet.InsertDWORD(0);                // local address
    packet.InsertDWORD(0x480);            // time-zone bias
    packet.InsertDWORD(0x1033);           // locale id
    packet.InsertDWORD(0x1033);           // language id
    packet.InsertNTString("USA");
    packet.InsertNTString("United States");
    packet.SendPacket(m_client.WSbnet(), 0x50);
}

void Logon::SendLogon() {
    QByteArray hash(28, '\0');
    BnetAuth::A(hash, m_client.session.ServerToken, TextToWire(m_client.settings.Password));
    m_client.chat().AddChatText(QStringLiteral("Length of password hash is %1").arg(hash.size()) + LineEnd,
                                Colour::Notice);
    Socket& socket = m_client.WSbnet();
    PacketBuffer packet;
    packet.InsertNonNTString(hash);
    packet.InsertNTString(TextToWire(m_client.settings.Username));
    packet.SendPacket(socket, 0x3A);
    packet.InsertNonNTString("bnet");
    packet.SendPacket(socket, 0x14);
    packet.SendPacket(socket, 0x2D);
}

void Logon::EnterChat() {
    Socket& socket = m_client.WSbnet();
    PacketBuffer& packet = m_client.sharedPacketBuffer();
    packet.InsertNTString(TextToWire(m_client.settings.Username));
    packet.InsertNTString(QByteArray()); // empty statstring
    packet.SendPacket(socket, 0x0A);
    packet.InsertNonNTString("PX2D");
    packet.SendPacket(socket, 0x0B);
    packet.InsertDWORD(1);
    packet.InsertNTString("L");
    packet.SendPacket(socket, 0x0C);
    m_client.SendChat(QStringLiteral("/join ") + m_client.settings.Home);
    m_client.shared.LastActivityTime = m_client.ticks().now();
    if (isYes(m_client.settings.AutoChar))
        m_client.RequestRealmLogon(m_client.settings.Realm);
    else if (isYes(m_client.settings.AutoRealm))
        m_client.shell().showRealmWindow();
}

void Logon::dropConnection(const QString& reason) {
    m_client.WSbnet().close();
    m_client.clearReceiveBuffer();
    m_client.shell().setCaption(notConnectedCaption());
    m_client.chat().AddChatText(reason + LineEnd, Colour::Red);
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
