#pragma once

#include "bnet/Logon.h"
#include "bnet/ChatDispatcher.h"
#include "bnet/SessionState.h"
#include "chat/ChatEvents.h"
#include "chat/UserListModel.h"
#include "net/ChatStreamCutter.h"
#include "net/ChatPacketWriter.h"
#include "net/RealmPacketWriter.h"
#include "settings/Filters.h"
#include "settings/PasswordProtector.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "commands/ChatSender.h"
#include "commands/IdleAway.h"
#include "commands/SharedValues.h"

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
        Socket& chatSocket;
        Socket& realmSocket;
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
    Socket& chatSocket() const { return m_seams.chatSocket; }
    Socket& realmSocket() const { return m_seams.realmSocket; }

    // The program-wide builders; every other message is built on a fresh builder.
    ChatPacketWriter& sharedChatWriter() { return m_sharedChatWriter; }
    RealmPacketWriter& sharedRealmWriter() { return m_sharedRealmWriter; }

    // Reads the settings file into `settings`, then applies what it sets at start-up: whether the idle
    // timer runs, the not-connected caption, appStartTime and the chat view's font size.
    void loadSettings();
    // Writes `settings` back to the settings file.
    void saveSettings();

    Filters& filters() { return m_filters; }
    IdleAway& idleAway() { return m_idleAway; }
    UserListModel& userList() { return m_userList; }
    ChatEvents& chatEvents() { return m_chatEvents; }
    Logon& logon() { return m_logon; }
    ChatSender& chatSender() { return m_chatSender; }
    void sendChat(const QString& text) { m_chatSender.sendChat(text); }

    // Forgets bytes left over from an earlier connection.
    void clearReceiveBuffer() { m_cutter.clear(); }

    // Entry points of the parts the dispatcher hands messages to.
    void HandleChatEvent(const QByteArray& message);
    void showProfile(const QByteArray& message);
    void createAccount(const QString& account, const QString& password);
    void onAccountCreationReply(const QByteArray& message);
    void onRealmLogonReply(const QByteArray& message);
    void requestRealmLogon(const QString& realm);

private:
    void onBnetData();

    Seams m_seams;
    PasswordProtector m_passwordProtector;
    SettingsFile m_settingsFile;
    ChatPacketWriter m_sharedChatWriter;
    RealmPacketWriter m_sharedRealmWriter;
    ChatStreamCutter m_cutter;
    ChatDispatcher m_recvBuffer;
    ChatSender m_chatSender;
    Logon m_logon;
    Filters m_filters;
    IdleAway m_idleAway;
    UserListModel m_userList;
    ChatEvents m_chatEvents;
};
