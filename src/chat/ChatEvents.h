#pragma once

#include "net/MessageIds.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

class ChatSink;
class Filters;
class MessageBox;
class UserListModel;
struct Settings;
struct SharedValues;

// The fields of one chat event (message 0x0F) as read from the wire.
struct ChatEvent {
    quint8 id = 0; // the lowest byte of the event id
    quint32 flags = 0;
    qint32 ping = 0;
    QString userName;
    QString text;
    // The text as sent: statstrings are read byte by byte.
    QByteArray textBytes;
};

// Reads a whole 0x0F message, header included. Fields past the end read as 0 or empty; a missing flags
// field is also told through the message box. Name and text end at their 0 byte or at the message's end.
ChatEvent parseChatEvent(const QByteArray& message, MessageBox& messageBox);

// The account part of a chat user name: after the first "*" up to the next "*" or the end, as in
// "Sorca*alice" or "*alice". A name without "*" is the account name itself, which is how a server
// sends every name until the client has logged on a realm character.
QString accountName(const QString& userName);

// Everything that happens in the channel: prints each chat event, keeps the channel user list and its
// channel box, and remembers the current channel and the last whisper partners.
class ChatEvents : public QObject {
    Q_OBJECT
public:
    ChatEvents(ChatSink& chat, const Settings& settings, SharedValues& shared, const Filters& filters,
               UserListModel& users, MessageBox& messageBox);

    // `message` is the whole 0x0F message, header included; shorter than the header it is ignored.
    void handle(const QByteArray& message);

    // The channel last entered; empty until the first one. Chatless channels do not count.
    const QString& currentChannel() const { return m_currentChannel; }

signals:
    // A line of talk, emote, whisper (either way), join, leave or info was printed: `line` as printed
    // without its time stamp and line end; `account` and `text` the event's own (empty for info).
    void lineShown(ChatEventId id, const QString& account, const QString& text, const QString& line);
    // The channel entered (chatless ones too).
    void channelEntered(const QString& channel);

private:
    void onShowUser(const ChatEvent& event, const QString& account);
    void onJoin(const ChatEvent& event, const QString& account);
    void onLeave(const QString& account);
    void onWhisper(const ChatEvent& event, const QString& account);
    void onTalk(const ChatEvent& event, const QString& account);
    void onChannel(const ChatEvent& event);
    void onUserFlags(const ChatEvent& event, const QString& account);
    void onWhisperSent(const ChatEvent& event, const QString& account);
    void onInfo(const ChatEvent& event);
    void onError(const ChatEvent& event);
    void onEmote(const ChatEvent& event, const QString& account);

    // Clears the chat view when it is full and the automatic clear is on.
    void clearIfFull();

    ChatSink& m_chat;
    const Settings& m_settings;
    SharedValues& m_shared;
    const Filters& m_filters;
    UserListModel& m_users;
    MessageBox& m_messageBox;
    QString m_currentChannel;
    // Whether the current channel is one whose present users are neither listed nor printed.
    bool m_hidesPresentUsers = false;
    // The users of the channel printed as moderating it (case-folded account names), until a flags
    // update says they no longer are.
    QSet<QString> m_moderatingShown;
};
