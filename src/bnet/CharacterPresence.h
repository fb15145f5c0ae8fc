#pragma once

#include "platform/ClockTimer.h"

#include <QObject>
#include <QString>

#include <functional>

class ChatSink;
class Socket;
class TickSource;

// Makes the others in the channel see the user's realm character. A chat server lists a user with the
// statstring it had when it joined the channel, so the character has to be on before the join: with
// AutoChar the chat is entered once the character is logged on, once the realm has said it brings none,
// or when the wait has run out. A character logged on later, while the user stands in a channel, leaves
// that channel and joins it again once (by the binary messages, which cost nothing of the flood limit).
class CharacterPresence : public QObject {
    Q_OBJECT
public:
    // How long the chat entry waits for the character.
    static constexpr qint64 EntryWaitMs = 10000;

    struct Seams {
        Socket& chatSocket;
        ChatSink& chat;
        const TickSource& ticks;
        // Enters the chat and joins the home channel.
        std::function<void()> enterChat;
    };

    explicit CharacterPresence(const Seams& seams, QObject* parent = nullptr);

    // The logon was accepted and the character's realm logon has been asked for: the chat waits for it.
    void waitForCharacter();
    bool isWaiting() const { return m_waitTimer.isActive(); }
    // The realm character is logged on.
    void characterLoggedOn();
    // The realm brings no character for now: its logon was refused, its connection ended, or the
    // character is not there.
    void characterMissing();
    // The user stands in this channel (not the logon's passing first channel).
    void channelEntered(const QString& channel);
    // The chat connection ended: nothing is waited for and no channel is stood in.
    void connectionEnded();

private:
    void enterNow();
    void rejoin();

    Seams m_seams;
    ClockTimer m_waitTimer;
    // The channel the user last stood in on this connection; empty until the entry's join has come.
    QString m_channel;
    // A character came on while the entry's join was still under way: the rejoin follows that join.
    bool m_rejoinDue = false;
};
