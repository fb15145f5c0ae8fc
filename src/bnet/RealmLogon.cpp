#include "bnet/RealmLogon.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/RealmTicket.h"
#include "base/SessionState.h"
#include "bnet/LogonHashes.h"
#include "net/ChatPacketWriter.h"
#include "net/Socket.h"
#include "net/WireText.h"

#include <QStringList>
#include <QtEndian>

namespace {

// Where the fields of the reply start, header included.
constexpr qsizetype CookieAt = 4;
constexpr qsizetype CookieBlockSize = 16;
constexpr qsizetype StatusAt = 8;
constexpr qsizetype AddressAt = 20;
// The realm server's port, in network byte order (first byte high); the two bytes behind it are unused.
constexpr qsizetype PortAt = 24;
constexpr qsizetype TicketAt = 28;
constexpr qsizetype TicketBlockSize = 48;
constexpr qsizetype NameAt = 76;

QString dottedAddress(const QByteArray& bytes) {
    QStringList parts;
    for (char byte : bytes)
        parts.append(QString::number(static_cast<quint8>(byte)));
    return parts.join(QLatin1Char('.'));
}
} // namespace

RealmLogon::RealmLogon(Socket& chatSocket, Socket& realmSocket, ChatSink& chat, const SessionState& session,
                       RealmTicket& ticket)
    : m_chatSocket(chatSocket)
    , m_realmSocket(realmSocket)
    , m_chat(chat)
    , m_session(session)
    , m_ticket(ticket) {}

void RealmLogon::requestRealmList() {
    ChatPacketWriter packet;
    packet.insertDword(0);
    packet.insertDword(0);
    packet.insertString(QByteArray());
    packet.send(m_chatSocket, ChatMessageId::QueryRealms);
}

void RealmLogon::requestRealmLogon(const QString& realm) {
    m_requestedRealm = realm;
    QByteArray hash(20, '\0');
    LogonHashes::realmLogonHash(hash, m_session.serverToken);
    ChatPacketWriter packet;
    packet.insertDword(ClientToken);
    packet.insertRaw(hash);
    packet.insertString(textToWire(realm));
    packet.send(m_chatSocket, ChatMessageId::LogonRealmEx);
}

std::optional<RealmTicket> RealmLogon::grantedTicket(const QByteArray& message) {
    if (message.size() < NameAt)
        return std::nullopt;
    if (message.mid(StatusAt, 4) != QByteArray(4, '\0'))
        return std::nullopt;
    const QByteArray address = message.mid(AddressAt, 4);
    if (address == QByteArray(4, '\0'))
        return std::nullopt;
    RealmTicket ticket;
    ticket.cookieBlock = message.mid(CookieAt, CookieBlockSize);
    ticket.ticketBlock = message.mid(TicketAt, TicketBlockSize);
    // The name ends at its 0 byte; what may follow it (a closing field on some servers) is not read.
    const qsizetype end = message.indexOf('\0', NameAt);
    ticket.uniqueName = message.mid(NameAt, (end < 0 ? message.size() : end) - NameAt);
    ticket.address = dottedAddress(address);
    const quint16 port = qFromBigEndian<quint16>(message.constData() + PortAt);
    ticket.port = port == 0 ? DefaultRealmPort : port;
    return ticket;
}

void RealmLogon::onRealmLogonReply(const QByteArray& message) {
    const std::optional<RealmTicket> granted = grantedTicket(message);
    if (!granted) {
        m_chat.addChatText(QStringLiteral("The realm logon for ") + m_requestedRealm +
                               QStringLiteral(" was refused.") + LineEnd,
                           Colour::Red);
        return;
    }
    m_ticket = *granted;
    m_chat.addChatText(QStringLiteral("Attempting to connect to MCP server ") + m_ticket.address + LineEnd,
                       Colour::Grey);
    m_realmSocket.close();
    m_realmSocket.connectToHost(m_ticket.address, m_ticket.port);
}
