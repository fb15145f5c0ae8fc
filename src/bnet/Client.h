#pragma once

#include "bnet/Logon.h"
#include "bnet/RecvBuffer.h"
#include "bnet/SessionState.h"
#include "chat/ChatEvents.h"
#include "chat/UserListModel.h"
#include "net/MessageCutter.h"
#include "net/PacketBuffer.h"
#include "net/udp.h"
#include "settings/Filters.h"
#include "settings/PasswordProtector.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "ui/ChatSender.h"
#include "ui/IdleAway.h"
#include "ui/SharedValues.h"

#include <QObject>

class ChatSink;
class MessageBox;
class Shell;
class Socket;
class TickSource;

// The program's one long-lived object: it owns the settings, the session and shared values, the two
// shared message builders and the session logic, and it wires the chat-server socket to the receive
// loop. The seams (chat view, windows, clock, message boxes, sockets) are handed in by the main window,
// or by a test.
class Client : public QObject {
    Q_OBJECT
public:
    struct Seams {
        ChatSink& chat;
        Shell& shell;
        const TickSource& ticks;
        MessageBox& messageBox;
        Socket& WSbnet;
        Socket& WSmcp;
    };

    // `folder` holds the settings file and the filters file.
    Client(const Seams& seams, const QString& folder);

    Settings settings;
    SharedValues shared;
    SessionState session;

    ChatSink& chat() const { return m_seams.chat; }
    Shell& shell() const { return m_seams.shell; }
    const TickSource& ticks() const { return m_seams.ticks; }
    MessageBox& messageBox() const { return m_seams.messageBox; }
    Socket& WSbnet() const { return m_seams.WSbnet; }
    Socket& WSmcp() const { return m_seams.WSmcp; }

    // The program-wide builders; every other message is built on a fresh builder.
    PacketBuffer& sharedPacketBuffer() { return m_sharedPacketBuffer; }
    udp& sharedUdp() { return m_sharedUdp; }

    // Reads the settings file into `settings`, then applies what it sets at start-up: whether the idle
    // timer runs, the not-connected caption, AppStartTime and the chat view's font size.
    void LoadSettings();
    // Writes `settings` back to the settings file.
    void SaveSettings();

    Filters& filters() { return m_filters; }
    IdleAway& idleAway() { return m_idleAway; }
    UserListModel& userList() { return m_userList; }
    ChatEvents& chatEvents() { return m_chatEvents; }
    Logon& logon() { return m_logon; }
    ChatSender& chatSender() { return m_chatSender; }
    void SendChat(const QString& text) { m_chatSender.SendChat(text); }

    // Forgets bytes left over from an earlier connection.
    void clearReceiveBuffer() { m_cutter.clear(); }

    // Entry points of the parts the dispatcher hands messages to.
    void HandleChatEvent(const QByteArray& message);
    void ShowProfile(const QByteArray& message);
    void CreateAccount(const QString& account, const QString& password);
    void AccountCreationReply(const QByteArray& message);
    void RealmLogonReply(const QByteArray& message);
    void RequestRealmLogon(const QString& realm);

private:
    void onBnetData();

    Seams m_seams;
    PasswordProtector m_passwordProtector;
    SettingsFile m_settingsFile;
    PacketBuffer m_sharedPacketBuffer;
    udp m_sharedUdp;
    MessageCutter m_cutter;
    RecvBuffer m_recvBuffer;
    ChatSender m_chatSender;
    Logon m_logon;
    Filters m_filters;
    IdleAway m_idleAway;
    UserListModel m_userList;
    ChatEvents m_chatEvents;
};
