/*
 * Matches 0x3E replies to the realm logons sent and turns a granting one into a realm connection.
 * requestRealmLogon raises a count for each frame that went out; onRealmLogonReply lowers it and
 * has grantedTicket parse the bytes into a fresh ticket. Only a complete grant overwrites the
 * shared ticket, and the connect callback runs after that.
 */
#include "bnet/RealmLogon.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/RealmTicket.h"
#include "base/SessionState.h"
#include "bnet/BnetLogging.h"
#include "bnet/LogonHashes.h"
#include "net/Frame.h"
#include "net/MessageReader.h"
#include "net/Payload.h"
#include "net/Socket.h"
#include "net/WireText.h"

#include <QStringList>

namespace {

// Where the fields of the reply start, header included: the cookie block (whose second dword is the
// status), the realm server's address, its port in network byte order (first byte high) and two unused
// bytes, the ticket block, then the unique name.
constexpr qsizetype CookieAt = 4;
// The cookie block fills bytes 4 to 19, the address 20 to 23, the port 24 and 25, the unused pair
// 26 and 27, and the ticket block 28 to 75; the name starts at 76.
constexpr qsizetype CookieBlockSize = 16;
constexpr qsizetype StatusInCookie = 4;
constexpr qsizetype UnusedAfterPort = 2;
constexpr qsizetype TicketBlockSize = 48;

QString dottedAddress(const QByteArray& bytes) {
    QStringList parts;
    // The cast matters where char is signed: byte 0xC0 would otherwise print as -64 instead of
    // 192.
    for (char byte : bytes)
        parts.append(QString::number(static_cast<quint8>(byte)));
    return parts.join(QLatin1Char('.'));
}
} // namespace

RealmLogon::RealmLogon(Socket& chatSocket, std::function<void()> connectToRealm, ChatSink& chat,
                       const SessionState& session, RealmTicket& ticket)
    : m_chatSocket(chatSocket)
    , m_connectToRealm(std::move(connectToRealm))
    , m_chat(chat)
    , m_session(session)
    , m_ticket(ticket) {}

void RealmLogon::requestRealmList() {
    Frame::send(m_chatSocket, ChatMessageId::QueryRealms,
                Payload().u32(0).u32(0).string(QByteArray()).toByteArray());
}

void RealmLogon::requestRealmLogon(const QString& realm) {
    m_requestedRealm = realm;
    QByteArray hash(20, '\0');
    LogonHashes::realmLogonHash(hash, m_session.serverToken);
    const QByteArray payload = Payload().u32(ClientToken).raw(hash).string(textToWire(realm)).toByteArray();
    switch (Frame::send(m_chatSocket, ChatMessageId::LogonRealmEx, payload)) {
    case Frame::Result::Sent:
        // Only a logon that went out can be answered, so the failed sends leave the count alone.
        ++m_requestsPending;
        break;
    case Frame::Result::TooLong:
        m_chat.addChatText(QStringLiteral("The realm name is too long to send.") + LineEnd, Colour::Red);
        break;
    case Frame::Result::NotConnected:
        break;
    }
}

std::optional<RealmTicket> RealmLogon::grantedTicket(const QByteArray& message) {
    MessageReader reader(message, CookieAt);
    RealmTicket ticket;
    ticket.cookieBlock = reader.bytes(CookieBlockSize);
    const QByteArray address = reader.bytes(4);
    // The bytes 17 E0 read as 0x17E0, which is 6112.
    const quint16 port = reader.u16BigEndian();
    reader.skip(UnusedAfterPort);
    ticket.ticketBlock = reader.bytes(TicketBlockSize);
    if (!reader.ok())
        return std::nullopt;
    // The status is message bytes 8 to 11. A refusal cut off before byte 76 has already failed the
    // check above.
    if (MessageReader(ticket.cookieBlock, StatusInCookie).u32() != 0)
        return std::nullopt;
    if (address == QByteArray(4, '\0'))
        return std::nullopt;
    // The name ends at its 0 byte; what may follow it (a closing field on some servers) is not read.
    ticket.uniqueName = reader.readUntilZero();
    ticket.address = dottedAddress(address);
    ticket.port = port == 0 ? DefaultRealmPort : port;
    return ticket;
}

bool RealmLogon::onRealmLogonReply(const QByteArray& message) {
    if (m_requestsPending == 0) {
        qCDebug(lcBnet, "0x3E reply of %lld bytes to no realm logon asked for: left",
                static_cast<long long>(message.size()));
        // True, because an unasked reply is no refusal and must not count as a failed logon.
        return true;
    }
    // Lowered before parsing, so a refused or broken reply uses up its request as well.
    --m_requestsPending;
    const std::optional<RealmTicket> granted = grantedTicket(message);
    if (!granted) {
        qCDebug(lcBnet, "0x3E reply of %lld bytes grants no realm ticket",
                static_cast<long long>(message.size()));
        m_chat.addChatText(QStringLiteral("The realm logon for ") + m_requestedRealm +
                               QStringLiteral(" was refused.") + LineEnd,
                           Colour::Red);
        return false;
    }
    // The ticket must be in place before m_connectToRealm, which takes the server from it.
    m_ticket = *granted;
    m_chat.addChatText(QStringLiteral("Attempting to connect to MCP server ") + m_ticket.address + LineEnd,
                       Colour::Grey);
    m_connectToRealm();
    return true;
}
