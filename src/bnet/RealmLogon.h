#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class ChatSink;
class Socket;
struct RealmTicket;
struct SessionState;

// The chat-server side of the realm: asks for the realm list and for a realm logon, and turns the chat
// server's realm logon reply into the realm ticket and a connection to the realm server. From that
// connect on, the realm session carries on. Only replies to logons asked for are followed, one reply for
// each: a server cannot make the program connect anywhere by replies of its own.
class RealmLogon {
public:
    // The realm server's port where a reply gives 0.
    static constexpr quint16 DefaultRealmPort = 6112;
    // Sent in front of the realm logon hash, which belongs to it.
    static constexpr quint32 ClientToken = 1;

    // `connectToRealm` connects to the realm server of the ticket, ending any realm connection.
    RealmLogon(Socket& chatSocket, std::function<void()> connectToRealm, ChatSink& chat,
               const SessionState& session, RealmTicket& ticket);

    // 0x34 on the chat-server socket; its reply opens the realm window.
    void requestRealmList();
    // 0x3E for the realm: client token 1, the realm logon hash, the realm name.
    void requestRealmLogon(const QString& realm);
    // The chat server's 0x3E reply, whole, header included. An accepted reply to the logon asked for
    // replaces the ticket and connects to the realm server's address and port; a refused one is reported
    // and connects nowhere; a reply while no logon is asked for is left. False for a refused reply.
    bool onRealmLogonReply(const QByteArray& message);
    // The chat connection ended: a logon asked for on it is answered on no other.
    void forgetRequests() { m_requestsPending = 0; }

    // The ticket an accepted reply grants; nothing for a refused or broken one: a non-zero status, too
    // short for the ticket, or the address 0.0.0.0 (a real server's answer for an unknown realm).
    static std::optional<RealmTicket> grantedTicket(const QByteArray& message);
    // The realm last asked for, named in the refusal.
    QString requestedRealm() const { return m_requestedRealm; }

private:
    Socket& m_chatSocket;
    std::function<void()> m_connectToRealm;
    ChatSink& m_chat;
    const SessionState& m_session;
    RealmTicket& m_ticket;
    QString m_requestedRealm;
    // Logons asked for on this chat connection and not yet answered.
    int m_requestsPending = 0;
};
