#pragma once

#include "base/KestrelOptions.h"
#include "base/SessionState.h"
#include "base/Settings.h"
#include "base/SharedValues.h"
#include "bnet/AccountCreation.h"
#include "bnet/ChatDispatcher.h"
#include "bnet/ChatReceiver.h"
#include "bnet/KeepAlive.h"
#include "bnet/Logon.h"
#include "bnet/News.h"
#include "bnet/RealmLogon.h"
#include "bnet/Reconnector.h"
#include "chat/ChatAlerts.h"
#include "chat/ChatEvents.h"
#include "chat/UserListModel.h"
#include "commands/ChatSender.h"
#include "commands/HostLookup.h"
#include "commands/IdleAway.h"
#include "commands/InputCommands.h"
#include "commands/MediaPlayer.h"
#include "platform/DesktopNotifier.h"
#include "realm/RealmSession.h"
#include "settings/ChatLog.h"
#include "settings/Filters.h"
#include "settings/OptionsFile.h"
#include "settings/PasswordProtector.h"
#include "settings/SettingsFile.h"
#include "tools/ChannelList.h"
#include "tools/Profiles.h"

#include <QObject>

class ChatSink;
class MessageBox;
class ProfileDisplay;
class RealmWindowSink;
class Shell;
class Socket;
class TickSource;

// The composition root: it owns the settings, the session and shared values and every part of the
// session, hands each part the seams it needs and registers the dispatcher's handlers. The seams (chat
// view, windows, clock, message boxes, sockets) are handed in by the main window, or by a test. No part
// knows this class.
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
        RealmWindowSink& realmWindow;
        ProfileDisplay& profileWindow;
    };

    // `folder` holds the settings file and the filters file.
    Client(const Seams& seams, const QString& folder);

    Settings settings;
    SharedValues shared;
    SessionState session;
    // The [Kestrel] section of the settings file.
    KestrelOptions options;

    // Reads the settings file into `settings`, then applies what it sets at start-up: whether the idle
    // timer runs, the not-connected caption, appStartTime and the chat view's font size.
    void loadSettings();
    // Writes `settings` back to the settings file; false when it could not be written (the red line is
    // printed).
    bool saveSettings();
    QString settingsPath() const { return m_settingsFile.path(); }

    // The user's own connect (the menu, or at start-up when AutoBnet is exactly "yes"): it also starts
    // the automatic reconnects afresh.
    void connectByUser();
    void connectAtStart();
    // The user's Disconnect: no reconnect follows.
    void disconnectByUser();
    // The program is closing: both connections end and nothing reconnects.
    void closeConnections();

    Socket& chatSocket() const { return m_seams.chatSocket; }
    ChatDispatcher& dispatcher() { return m_dispatcher; }
    ChatReceiver& receiver() { return m_receiver; }
    Filters& filters() { return m_filters; }
    IdleAway& idleAway() { return m_idleAway; }
    UserListModel& userList() { return m_userList; }
    ChatEvents& chatEvents() { return m_chatEvents; }
    Logon& logon() { return m_logon; }
    News& news() { return m_news; }
    ChatSender& chatSender() { return m_chatSender; }
    RealmLogon& realmLogon() { return m_realmLogon; }
    RealmSession& realmSession() { return m_realmSession; }
    Profiles& profiles() { return m_profiles; }
    InputCommands& inputCommands() { return m_inputCommands; }
    AccountCreation& accountCreation() { return m_accountCreation; }
    SettingsFile& settingsFile() { return m_settingsFile; }
    OptionsFile& optionsFile() { return m_optionsFile; }
    ChatLog& chatLog() { return m_chatLog; }
    Reconnector& reconnector() { return m_reconnector; }

private:
    // What the chat log keeps and when the user is alerted, from the lines the chat events print.
    void onLineShown(ChatEventId id, const QString& account, const QString& text, const QString& line);

    // The dispatcher's table: which part handles which chat-server message.
    void registerHandlers();

    Seams m_seams;
    PasswordProtector m_passwordProtector;
    SettingsFile m_settingsFile;
    OptionsFile m_optionsFile;
    ChatLog m_chatLog;
    ChatDispatcher m_dispatcher;
    ChatReceiver m_receiver;
    ChatSender m_chatSender;
    Logon m_logon;
    // After the logon, so that a lost connection's red line comes before the announced reconnect.
    Reconnector m_reconnector;
    AccountCreation m_accountCreation;
    KeepAlive m_keepAlive;
    News m_news;
    ChannelList m_channelList;
    Filters m_filters;
    IdleAway m_idleAway;
    UserListModel m_userList;
    ChatEvents m_chatEvents;
    DesktopNotifier m_notifier;
    ChatAlerts m_alerts;
    RealmLogon m_realmLogon;
    RealmSession m_realmSession;
    Profiles m_profiles;
    MediaPlayer m_mediaPlayer;
    HostLookup m_hostLookup;
    InputCommands m_inputCommands;
};
