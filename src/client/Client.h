#pragma once

#include "base/KestrelOptions.h"
#include "base/SessionState.h"
#include "base/Settings.h"
#include "base/SharedValues.h"
#include "bnet/AccountCreation.h"
#include "bnet/CharacterPresence.h"
#include "bnet/ChatDispatcher.h"
#include "bnet/ChatReceiver.h"
#include "bnet/KeepAlive.h"
#include "bnet/Logon.h"
#include "bnet/News.h"
#include "bnet/RealmLogon.h"
#include "bnet/RealmRetries.h"
#include "bnet/Reconnector.h"
#include "chat/ChatAlerts.h"
#include "chat/ChatEvents.h"
#include "chat/UserListModel.h"
#include "commands/ChatSender.h"
#include "commands/IdleAway.h"
#include "commands/InputCommands.h"
#include "commands/NameCompletion.h"
#include "realm/RealmSession.h"
#include "settings/ChatLog.h"
#include "settings/Filters.h"
#include "settings/KeyringPasswordStore.h"
#include "settings/OptionsFile.h"
#include "settings/PasswordProtector.h"
#include "settings/SettingsFile.h"
#include "tools/ChannelList.h"
#include "tools/Profiles.h"

#include <QObject>

class ChatSink;
class HostLookup;
class MediaPlayer;
class MessageBox;
class Notifier;
class ProfileDisplay;
class Socket;
class TickSource;

// The session core: it owns the settings, the session and shared values and every part of the session,
// hands each part the seams it needs and registers the dispatcher's handlers. The seams (chat view,
// profile window, clock, message boxes, sockets and the desktop's services) are handed in by the
// program's composition in app/, or by a test. What the main window is to show or open, the session core
// says through its signals. No part knows this class.
class Client : public QObject {
    Q_OBJECT
public:
    struct Seams {
        ChatSink& chat;
        const TickSource& ticks;
        MessageBox& messageBox;
        Socket& chatSocket;
        Socket& realmSocket;
        ProfileDisplay& profileWindow;
        // The desktop's services: notifications, the media player of "/wa ", the resolver of "/dns ".
        Notifier& notifier;
        MediaPlayer& mediaPlayer;
        HostLookup& hostLookup;
        // Where the chat logs go.
        QString chatLogFolder;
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
    // Writes `settings` back to the settings file. A fault is not told: the caller shows the result's
    // text.
    SettingsFile::SaveResult saveSettings();
    QString settingsPath() const { return m_settingsFile.path(); }

    // The start of the run: join and leave notices on, the settings, the filters, the away timer, then
    // the automatic connect.
    void startUp();
    // The end of the run: the timers stop, both connections end and nothing reconnects.
    void closeDown();

    // The user's own connect (the menu, or at start-up when autoBnet is on): it also starts
    // the automatic reconnects afresh.
    void connectByUser();
    void connectAtStart();
    // The user's Disconnect: no reconnect follows.
    void disconnectByUser();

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
    NameCompletion& nameCompletion() { return m_nameCompletion; }

    // Whether the main window is the active window: alerts are for a window that is not, and counted in
    // the caption until it is active again.
    void setWindowActive(bool active);
    // The highlight words as the Configure dialog keeps them (comma-separated).
    void setHighlightWords(const QString& words);

signals:
    void captionChanged(const QString& caption);
    // The chat view's font size of the settings, at start-up.
    void chatFontSizeChanged(double points);
    // The most lines the chat view keeps (0: every line), from the settings.
    void scrollbackChanged(int lines);
    void accountManagerWanted();
    void realmWindowWanted();
    // The server's channel list, for the channel list window (not shown by it).
    void channelListChanged(const QStringList& channels);
    // The realm's character list, for the realm window (not shown by it).
    void charactersChanged(const QStringList& names);
    // A line the user should see came while the window is not active.
    void attentionWanted();
    // The line just printed mentions the user: the chat view marks it.
    void mentionShown();
    // The time stamp format of the settings, at start-up.
    void timeStampFormatChanged(const QString& format);

private:
    // What the chat log keeps and when the user is alerted, from the lines the chat events print.
    void onLineShown(ChatEventId id, const QString& account, const QString& text, const QString& line);

    // The caption for where the chat connection stands, also kept for when the realm session ends.
    void showChatCaption(const QString& caption);
    // Shows a caption, after the count of the lines that asked for the user while the window was not
    // active ("(2) Kestrel - ...").
    void showCaption(const QString& caption);
    // The last lines of the home channel's log, greyed above a rule, when logging is on.
    void showScrollback();
    // Where the chat log's lines go from a channel entry on.
    void onChannelEntered(const QString& channel);

    // The dispatcher's table: which part handles which chat-server message.
    void registerHandlers();
    // How the logon, the realm and the channel follow each other: the chat entry after the accepted
    // logon (with AutoChar once the character is on), the realm's retries and the character's rejoin.
    void connectRealmRoad();
    // The realm logon was refused, or its connection ended before the realm session started.
    void onRealmLogonFailed();

    Seams m_seams;
    bool m_windowActive = false;
    // The chat was entered and no channel has come since.
    bool m_firstChannelAwaited = false;
    QString m_chatCaption = Logon::notConnectedCaption();
    QString m_caption;
    PasswordProtector m_passwordProtector;
    KeyringPasswordStore m_keyring;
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
    Filters m_filters;
    IdleAway m_idleAway;
    UserListModel m_userList;
    NameCompletion m_nameCompletion{m_userList};
    ChatEvents m_chatEvents;
    ChatAlerts m_alerts;
    RealmLogon m_realmLogon;
    RealmSession m_realmSession;
    RealmRetries m_realmRetries;
    CharacterPresence m_characterPresence;
    Profiles m_profiles;
    InputCommands m_inputCommands;
};
