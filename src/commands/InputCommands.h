#pragma once

#include "commands/InputHistory.h"
#include "commands/MediaPlayer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ChatSender;
class ChatSink;
class HostLookup;
class Socket;
class TickSource;
struct SharedValues;

// The input line's commands. A line entered is rewritten into a server command (whispers, whois,
// replies), carried out here (uptime, the media player, host lookup, join and leave notices, a profile
// request), or said in the chat as typed. Every line entered goes into the history and counts as
// activity. The media player and the resolver answer later, through the event loop: the input line
// never waits for them.
class InputCommands {
public:
    using ProfileRequest = std::function<void(const QString& account)>;

    InputCommands(ChatSender& sender, const Socket& chatSocket, ChatSink& chat, SharedValues& shared,
                  const TickSource& ticks, MediaPlayer& mediaPlayer, HostLookup& hostLookup,
                  ProfileRequest requestProfile);

    // Enter on the input line. An empty line does nothing and returns false: the key is not taken.
    // Otherwise the line is carried out, enters the history and sets lastActivityTime; returns true,
    // and the caller empties the input line.
    bool enter(const QString& line);

    InputHistory& history() { return m_history; }
    const InputHistory& history() const { return m_history; }

    // Printed in place of a line for the server while the chat server is not connected.
    static const QString NotConnected;

private:
    using Handler = void (InputCommands::*)(const QString& line);
    struct Command {
        QStringList prefixes;
        Handler handler;
    };

    void carryOut(const QString& line);
    void whisper(const QString& line);
    void whois(const QString& line);
    void replyToLastFrom(const QString& line);
    void replyToLastTo(const QString& line);
    void profile(const QString& line);
    void uptime(const QString& line);
    void mediaPlayer(const QString& line);
    void mediaPlayerAnswered(MediaPlayer::Action action, const MediaPlayer::Report& report);
    void showSong(const MediaPlayer::Report& report);
    void lookUpHost(const QString& line);
    void joinLeaveNotices(const QString& line);

    // Says the text in the chat, or says why it cannot.
    void say(const QString& text);
    bool connected() const;
    void notice(const QString& text);
    static QString word(const QString& line, int index);

    ChatSender& m_sender;
    const Socket& m_chatSocket;
    ChatSink& m_chat;
    SharedValues& m_shared;
    const TickSource& m_ticks;
    MediaPlayer& m_mediaPlayer;
    HostLookup& m_hostLookup;
    ProfileRequest m_requestProfile;
    InputHistory m_history;
    const std::vector<Command> m_commands;
    // Answers of the media player that come after this object has gone are dropped with it.
    QObject m_answers;
};
