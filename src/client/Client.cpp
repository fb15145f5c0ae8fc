/*
 * Builds the chat session out of its parts and carries events between them. The constructor hands
 * each part its seams, fills the dispatcher's table and makes the signal connections, so later
 * control flows mostly through handlers and lambdas. Chat-server messages go from the receiver
 * through the dispatcher to a part; what that part signals comes back here and is passed on to the
 * log, the alerts, the caption or the realm parts. The parts work on the settings, session and
 * shared values this object holds. startUp must load the settings before it shows old lines,
 * starts the idle timer or connects.
 */
#include "client/Client.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "platform/TickSource.h"
#include "settings/ChatLogTail.h"

#include <QDir>

namespace {
// The lines of the home channel's log shown again at start.
constexpr int ScrollbackLines = 200;
} // namespace

// Members are built in the order the header declares them, whatever the order here, and several
// take a reference to an earlier one: the receiver needs the dispatcher, the logon needs the
// receiver. Check this before moving a declaration. Some lambdas reach a member built later, as
// the realm logon's does with m_realmSession, so they may run only after construction has
// finished.
Client::Client(const Seams& seams, const QString& folder)
    : m_seams(seams)
    , m_settingsFile(folder + QStringLiteral("/kestrel.ini"), m_passwordProtector, seams.messageBox,
                     seams.chat)
    , m_optionsFile(m_settingsFile.path())
    , m_chatLog(seams.chatLogFolder, seams.chat)
    , m_dispatcher(seams.chat)
    , m_receiver(seams.chatSocket, m_dispatcher)
    , m_chatSender(seams.chatSocket, settings, seams.chat, seams.ticks)
    , m_logon({seams.chatSocket, m_receiver, [this](const QString& line) { m_chatSender.sendChat(line); },
               seams.chat, seams.ticks, seams.messageBox},
              settings, session, shared)
    , m_reconnector(seams.chatSocket, seams.ticks, seams.chat, settings, options,
                    [this] { m_logon.connectToServer(settings.server); })
    , m_accountCreation({seams.chatSocket, seams.chat, settings, [this] { m_logon.sendLogon(); }, {}})
    , m_keepAlive(seams.chatSocket, settings)
    , m_news(seams.chat, seams.chatSocket)
    , m_filters(folder)
    , m_idleAway(settings, shared, session, seams.ticks, m_chatSender)
    , m_chatEvents(seams.chat, settings, shared, m_filters, m_userList, seams.messageBox)
    , m_alerts(seams.notifier, seams.ticks)
    , m_realmLogon(
          seams.chatSocket, [this] { m_realmSession.connectToServer(); }, seams.chat, session,
          session.realmTicket)
    , m_realmSession(seams.realmSocket, seams.chat, settings, session.realmTicket, seams.ticks)
    , m_realmRetries(seams.ticks, seams.chat,
                     [this](const QString& realm) { m_realmLogon.requestRealmLogon(realm); })
    , m_characterPresence({seams.chatSocket, seams.chat, seams.ticks,
                           [this] {
                               // With autoChar on, the logonAccepted handler does not enter the
                               // chat itself; the entry comes through this callback instead.
                               m_logon.enterChat();
                           }})
    , m_profiles(Profiles::Seams{seams.chatSocket, seams.ticks, settings, seams.profileWindow, seams.chat})
    , m_inputCommands(m_chatSender, seams.chatSocket, seams.chat, shared, seams.ticks, seams.mediaPlayer,
                      seams.hostLookup,
                      [this](const QString& account) { m_profiles.requestProfile(account); }) {
    registerHandlers();
    connectRealmRoad();
    // The password may come after loadSettings has returned, so it is taken over here. Without a
    // value the settings keep what they have.
    m_settingsFile.setPasswordSettled([this](const std::optional<QString>& password) {
        // A password entered meanwhile stays.
        if (password && settings.password.isEmpty())
            settings.password = *password;
        // The session's flags are brought up to date before the logon is told, so that it goes on
        // with the settled state and no longer sees a pending password.
        session.savedPasswordPending = false;
        session.savedPasswordUnreadable = m_settingsFile.passwordUnreadable();
        m_logon.passwordSettled();
    });
    m_accountCreation.setConnectionCloser([this] { m_logon.closeConnection(); });
    connect(&m_chatEvents, &ChatEvents::lineShown, this, &Client::onLineShown);
    connect(&m_chatEvents, &ChatEvents::channelEntered, this, &Client::onChannelEntered);
    // Echoed lines of the user's own are logged as talk here, apart from the lines that
    // onLineShown logs.
    m_chatSender.setEchoListener([this](const QString& line) { m_chatLog.record(LogEvent::Talk, line); });
    connect(&m_receiver, &ChatReceiver::impossibleLength, this, [this](int length) {
        m_logon.dropConnection(
            QStringLiteral("The Battle.net server sent a message with the impossible length "
                           "%1; the connection was closed.")
                .arg(length));
    });
    // The reconnector stops first, so that a refused logon is not tried again by itself while the
    // account question is open.
    connect(&m_logon, &Logon::logonRefused, this, [this](quint8 status) {
        m_reconnector.stop();
        m_accountCreation.onLogonRefused(status);
    });
    // The same signal is also connected in connectRealmRoad, which ran earlier. Qt calls slots in
    // the order of connection, so the realm parts are reset before the user list is emptied.
    connect(&m_logon, &Logon::connectionEnded, this, [this] {
        m_userList.clear();
        m_userList.clearChannelBox();
    });
    connect(&m_logon, &Logon::accountManagerWanted, this, &Client::accountManagerWanted);
    // The logon's and the reconnector's captions are remembered as the chat caption. The realm
    // session's goes straight to showCaption, which leaves the remembered one alone so that it can
    // be put back later.
    connect(&m_logon, &Logon::captionChanged, this, &Client::showChatCaption);
    connect(&m_reconnector, &Reconnector::captionChanged, this, &Client::showChatCaption);
    connect(&m_realmSession, &RealmSession::captionChanged, this, &Client::showCaption);
    connect(&m_realmSession, &RealmSession::charactersChanged, this, &Client::charactersChanged);
}

void Client::connectRealmRoad() {
    connect(&m_logon, &Logon::logonAccepted, this, [this] {
        m_reconnector.loggedOn();
        m_realmRetries.chatLoggedOn();
        // Others see a character only when it was on before the channel was joined.
        if (settings.autoChar) {
            // The wait begins before the realm is asked, so that an answer, however quick, finds
            // it already under way.
            m_characterPresence.waitForCharacter();
            m_realmLogon.requestRealmLogon(settings.realm);
        } else {
            m_logon.enterChat();
        }
    });
    connect(&m_logon, &Logon::chatEntered, this, [this] {
        // The welcome text comes in the logon's first channel: it belongs to the server's own log.
        m_chatLog.setServerLog();
        // Taken back by the next onChannelEntered, which must tell the logon's first channel from
        // later ones.
        m_firstChannelAwaited = true;
        // With autoChar on, the realm logon was already requested when the logon was accepted, so
        // the window is not asked for here.
        if (settings.autoRealm && !settings.autoChar)
            emit realmWindowWanted();
    });
    // The realm logon is asked for over the chat connection, so requests and retries end with it;
    // a retry left running would ask on a closed connection.
    connect(&m_logon, &Logon::connectionEnded, this, [this] {
        m_realmLogon.forgetRequests();
        m_characterPresence.connectionEnded();
        m_realmRetries.stop();
    });
    connect(&m_realmSession, &RealmSession::sessionStarted, &m_realmRetries, &RealmRetries::succeeded);
    connect(&m_realmSession, &RealmSession::realmLogonFailed, this, &Client::onRealmLogonFailed);
    connect(&m_realmSession, &RealmSession::disconnectedByUser, &m_realmRetries, &RealmRetries::stop);
    connect(&m_realmSession, &RealmSession::characterLoggedOn, &m_characterPresence,
            &CharacterPresence::characterLoggedOn);
    connect(&m_realmSession, &RealmSession::characterLogonFailed, &m_characterPresence,
            &CharacterPresence::characterMissing);
    // An ended realm connection also counts as a missing character, as do a failed character logon
    // and a failed realm logon.
    connect(&m_realmSession, &RealmSession::connectionEnded, this, [this] {
        // Without the realm the caption is the chat connection's again.
        showCaption(m_chatCaption);
        m_characterPresence.characterMissing();
    });
}

// Reached in two ways: the chat server's reply turns the realm logon down, or the realm session
// reports the failure. The wait for the character ends first, then the retries learn which realm
// was last requested.
void Client::onRealmLogonFailed() {
    m_characterPresence.characterMissing();
    m_realmRetries.failed(m_realmLogon.requestedRealm());
}

void Client::registerHandlers() {
    using Id = ChatMessageId;
    // Each chat message id gets one entry, and the lambdas hold `this`, so the table must not
    // outlive the client. A new message is wired up by adding a line here.
    ChatDispatcher& table = m_dispatcher;
    table.setHandler(Id::Null, [this](const QByteArray& m) { m_keepAlive.onNull(m); });
    table.setHandler(Id::EnterChat, [this](const QByteArray& m) { m_logon.onEnterChatReply(m); });
    table.setHandler(Id::GetChannelList,
                     [this](const QByteArray& m) { emit channelListChanged(ChannelList::channelsOf(m)); });
    table.setHandler(Id::ChatEvent, [this](const QByteArray& m) { m_chatEvents.handle(m); });
    table.setHandler(Id::Ping, [this](const QByteArray& m) { m_keepAlive.onPing(m); });
    table.setHandler(Id::ReadUserData, [this](const QByteArray& m) { m_profiles.showProfile(m); });
    table.ignore(Id::GetIconData);
    table.ignore(Id::SetEmail);
    // The reply's content is not read here; its arrival alone asks for the realm window.
    table.setHandler(Id::QueryRealms, [this](const QByteArray&) { emit realmWindowWanted(); });
    table.setHandler(Id::LogonResponse2, [this](const QByteArray& m) { m_logon.onLogonReply(m); });
    table.setHandler(Id::CreateAccount2,
                     [this](const QByteArray& m) { m_accountCreation.onCreateAccountReply(m); });
    table.setHandler(Id::LogonRealmEx, [this](const QByteArray& m) {
        if (!m_realmLogon.onRealmLogonReply(m))
            onRealmLogonFailed();
    });
    table.setHandler(Id::NewsInfo, [this](const QByteArray& m) { m_news.onNewsInfo(m); });
    table.setHandler(Id::AuthInfo, [this](const QByteArray& m) { m_logon.onAuthInfo(m); });
}

void Client::loadSettings() {
    // The options come first because passwordInFile decides the password store, and the store must
    // be chosen before loadSettings below reads the saved password. The file option wins over a
    // running keyring service; with neither, the password goes to the file under a form of its
    // own.
    options = m_optionsFile.loadKestrel();
    if (options.passwordInFile)
        m_settingsFile.usePasswordStore(nullptr, SettingsFile::PasswordForm::FileForced);
    else if (KeyringPasswordStore::serviceRuns())
        m_settingsFile.usePasswordStore(&m_keyring, SettingsFile::PasswordForm::Keyring);
    else
        m_settingsFile.usePasswordStore(nullptr, SettingsFile::PasswordForm::FileNoKeyring);
    m_settingsFile.loadSettings(settings);
    session.savedPasswordUnreadable = m_settingsFile.passwordUnreadable();
    // When this is true the password is still on its way, and the callback set in the constructor
    // delivers it.
    session.savedPasswordPending = m_settingsFile.passwordPending();
    m_idleAway.setIdleTimerRunning(settings.idleUse);
    showChatCaption(Logon::notConnectedCaption());
    shared.appStartTime = m_seams.ticks.now();
    // These signals are sent once during the load, so a window must be connected before startUp or
    // it misses the values. A font size missing from the settings becomes StartFontSizePoints.
    emit chatFontSizeChanged(settings.fontSize.value_or(StartFontSizePoints));
    emit scrollbackChanged(options.scrollback);
    m_chatSender.setPacing(options.sendPacing);
    m_chatSender.setQuota(options.quota);
    m_chatLog.setChoices(m_optionsFile.loadLog());
    m_alerts.setEnabled(options.notify);
    m_alerts.setHighlightWords(MentionMatcher::wordsOf(options.highlightWords));
    m_chatLog.setTimeStampFormat(options.timeStampFormat);
    emit timeStampFormatChanged(options.timeStampFormat);
}

SettingsFile::SaveResult Client::saveSettings() {
    const SettingsFile::SaveResult saved =
        m_settingsFile.saveSettings(settings, SettingsFile::Telling::ToCaller);
    // Saving can change whether the stored password is readable, so the flag is read again
    // whatever the result.
    session.savedPasswordUnreadable = m_settingsFile.passwordUnreadable();
    return saved;
}

void Client::onLineShown(ChatEventId id, const QString& account, const QString& text, const QString& line) {
    // Kept to compare with the count after the switch, so that the caption is redrawn only when
    // this line changed it.
    const int unseen = m_alerts.unseenCount();
    switch (id) {
    case ChatEventId::Talk:
    case ChatEventId::Emote:
        m_chatLog.record(id == ChatEventId::Talk ? LogEvent::Talk : LogEvent::Emote, line);
        // Marking a mention does not depend on the window being active; asking for attention takes
        // that into account. One line can therefore cause both signals.
        if (m_alerts.isMention(account, text, settings.username))
            emit mentionShown();
        if (m_alerts.talkReceived(account, text, settings.username, m_windowActive))
            emit attentionWanted();
        // Emotes share this case but do not count towards the idle message.
        if (id == ChatEventId::Talk && m_idleAway.talksMessageOn())
            m_idleAway.countTalk();
        break;
    case ChatEventId::Whisper:
        m_chatLog.record(LogEvent::Whisper, line);
        // Both directions of a whisper add the other account to the name completion, so a reply
        // can be completed whoever wrote first.
        m_nameCompletion.addWhisperPartner(account);
        if (m_alerts.isMention(account, text, settings.username))
            emit mentionShown();
        if (m_alerts.whisperReceived(account, text, m_windowActive))
            emit attentionWanted();
        break;
    case ChatEventId::WhisperSent:
        m_chatLog.record(LogEvent::Whisper, line);
        m_nameCompletion.addWhisperPartner(account);
        break;
    case ChatEventId::Join:
    case ChatEventId::Leave:
        m_chatLog.record(LogEvent::JoinLeave, line);
        break;
    case ChatEventId::Info:
        m_chatLog.record(LogEvent::Info, line);
        break;
    default:
        break;
    }
    if (m_alerts.unseenCount() != unseen)
        showCaption(m_caption);
}

// Losing the focus only sets the flag. On activation the count is read before the alerts are
// reset, so that a caption without a number is not sent again.
void Client::setWindowActive(bool active) {
    m_windowActive = active;
    if (!active)
        return;
    const bool counted = m_alerts.unseenCount() > 0;
    m_alerts.windowActivated();
    if (counted)
        showCaption(m_caption);
}

void Client::setHighlightWords(const QString& words) {
    options.highlightWords = words;
    m_alerts.setHighlightWords(MentionMatcher::wordsOf(words));
}

void Client::showChatCaption(const QString& caption) {
    m_chatCaption = caption;
    showCaption(caption);
}

// m_caption holds the text without the count, so showing it again does not pile up prefixes: with
// 2 unseen lines "Kestrel" becomes "(2) Kestrel", and at 0 it is plain again. The number is filled
// in before the caption is appended, so a percent sign in the caption is left alone.
void Client::showCaption(const QString& caption) {
    m_caption = caption;
    const int unseen = m_alerts.unseenCount();
    emit captionChanged(unseen > 0 ? QStringLiteral("(%1) ").arg(unseen) + caption : caption);
}

// Needs the loaded settings and log choices. The server is passed along because the log's own
// server is not set until connectByUser.
void Client::showScrollback() {
    const QString home = settings.home.trimmed();
    if (!m_chatLog.choices().enabled || home.isEmpty())
        return;
    ChatLogTail::show(
        m_seams.chat,
        ChatLogTail::lastLines(m_chatLog.existingChannelFolder(settings.server, home), ScrollbackLines));
}

void Client::onChannelEntered(const QString& channel) {
    // The flag is used up by whichever channel comes first, so a later visit to the logon's first
    // channel is logged like any other.
    const bool first = m_firstChannelAwaited;
    m_firstChannelAwaited = false;
    // The logon's first channel is a real channel only when it is also the home channel.
    const auto isFirstChannel = [](const QString& name) {
        return name.compare(Logon::firstChannel(), Qt::CaseInsensitive) == 0;
    };
    // Passed over: the lines stay in the server's log and CharacterPresence does not hear of the
    // channel. With a home channel of another name, or none, the first channel ends here; if home
    // is that same channel in any letter case, it is set as usual.
    if (first && isFirstChannel(channel) && !isFirstChannel(settings.home.trimmed()))
        return;
    m_chatLog.setChannel(channel);
    m_characterPresence.channelEntered(channel);
}

void Client::connectByUser() {
    // The user may have unlocked the keyring since it refused.
    if (settings.password.isEmpty() && m_settingsFile.readPasswordAgain()) {
        session.savedPasswordUnreadable = false;
        session.savedPasswordPending = true;
    }
    m_reconnector.userConnects();
    // The log must know the server before the connection prints its first lines.
    m_chatLog.setServer(settings.server);
    m_logon.connectToServer(settings.server);
}

void Client::connectAtStart() {
    if (settings.autoBnet)
        connectByUser();
}

void Client::disconnectByUser() {
    // Stopped before the connection closes, so that its end does not bring on a reconnect.
    m_reconnector.stop();
    m_logon.disconnectByUser();
}

// The order matters: the settings feed the scrollback and the connect, and the old lines are
// printed before new ones. Unreadable filters give a red line but do not stop the start.
void Client::startUp() {
    shared.joinLeaveNotices = true;
    loadSettings();
    showScrollback();
    if (!m_filters.loadFilters()) {
        m_seams.chat.addChatText(QStringLiteral("The filters could not be read from ") +
                                     QDir::toNativeSeparators(m_filters.filePath()) + QStringLiteral(" (") +
                                     m_filters.lastError() + QStringLiteral(").") + LineEnd,
                                 Colour::Red);
    }
    // A first start, with no server or no account yet: one grey line says where they are set.
    if (settings.server.trimmed().isEmpty() || settings.username.isEmpty())
        m_seams.chat.addChatText(
            QStringLiteral("Set the server and the account in Configure > Setup "
                           "Battle.net, then connect with Bot > Connect to Battle.net.") +
                LineEnd,
            Colour::Grey);
    m_idleAway.start();
    connectAtStart();
}

void Client::closeDown() {
    m_idleAway.stop();
    // As in disconnectByUser, the reconnector stops before the sockets close.
    m_reconnector.stop();
    m_seams.chatSocket.close();
    m_seams.realmSocket.close();
}
