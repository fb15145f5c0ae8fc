#pragma once

#include "net/MessageIds.h"
#include "net/ReceiveLoop.h"
#include "net/Socket.h"
#include "platform/ClockTimer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class ChatSink;
class TickSource;
struct RealmTicket;
struct Settings;

// The connection to the Diablo II realm server, from the connect with the realm ticket (which the realm
// logon asks for) on: the start-up with the ticket, the character list, character logon, creation and
// deletion, and the message of the day. Its state is the socket's. A realm server that does not answer
// the start-up, or leaves a message half sent, within the time limit is left.
class RealmSession : public QObject {
    Q_OBJECT
public:
    RealmSession(Socket& realmSocket, ChatSink& chat, const Settings& settings, const RealmTicket& ticket,
                 const TickSource& ticks, QObject* parent = nullptr);

    // How long the realm server may take to answer the start-up, or to send the rest of a message.
    static constexpr qint64 AnswerTimeLimitMs = 30000;

    // Ends any realm connection and connects to the realm server of the ticket.
    void connectToServer();

    // "Kestrel - [server(realm address) as account] - version ..."
    static QString realmCaption(const QString& server, const QString& realmAddress, const QString& account);
    // The class number of a class name: "Amazon" 0 to "Assassin" 6; any other text 0.
    static quint32 classCode(const QString& className);
    // The creation flags of the Expansion and Hardcore boxes: 0x20 marks an expansion character, 0x04 a
    // hardcore one.
    static quint16 createFlags(bool expansion, bool hardcore);

    void logOnCharacter(const QString& name);
    void createCharacter(const QString& className, bool expansion, bool hardcore, const QString& name);
    void deleteCharacter(const QString& name);
    // Closes the realm connection and says so in red.
    void disconnectFromRealm();

    // One whole realm message, length field included: the id at offset 2, the payload from offset 3. It
    // goes to the handler of its id; a message whose id has none is left.
    void handleMessage(const QByteArray& message);

    // What a refused character creation is told as, without the line end: the character's name when
    // known, and the reason the status gives.
    static QString creationRefusedText(const QString& name, quint32 status);
    // What the automatic character logon says when the chosen character is not on the account.
    static QString autoCharMissingText(const QString& name, const QString& account);

    // The names of the last character list, in the order received.
    const QStringList& characters() const { return m_characters; }

signals:
    // The main window's caption once the realm connection is made.
    void captionChanged(const QString& caption);
    // The realm connection ended: the user's Disconnect, a failure or the server's close.
    void connectionEnded();
    // The user's Disconnect ended it (connectionEnded follows).
    void disconnectedByUser();
    // The realm server accepted the start-up with the realm ticket.
    void sessionStarted();
    // The realm logon failed: the realm server refused the start-up, or the connection failed or was
    // closed before the start-up was accepted (connectionEnded follows).
    void realmLogonFailed();
    // The realm server accepted the logon of this character.
    void characterLoggedOn(const QString& name);
    // The character logon asked for, or the automatic one, will not happen: refused, or the character
    // is not on the account.
    void characterLogonFailed();
    // A character list came, for the realm window.
    void charactersChanged(const QStringList& names);

private:
    void onConnected();
    void onFailed(Socket::Failure failure, const QString& description);
    void onClosedByPeer();
    // Ends the connection because of a fault, telling the user why in red.
    void dropConnection(const QString& reason);
    // Forgets the connection that ends, or is replaced: its bytes, requests and time limit.
    void endConnection();
    // The time limit runs while the realm server owes an answer: the start-up's, or the rest of a message.
    void updateAnswerTimer();
    // Sends the message when connected; one too long for its frame is refused in red.
    void send(RealmMessageId id, const QByteArray& payload);

    // The table of the realm server's messages: id -> handler, each given the whole message.
    using Handler = void (RealmSession::*)(const QByteArray& message);
    void registerHandlers();
    void onStartup(const QByteArray& message);
    void onCharacterCreated(const QByteArray& message);
    void onCharacterLogon(const QByteArray& message);
    void onCharacterDeleted(const QByteArray& message);
    void onMessageOfTheDay(const QByteArray& message);
    void onCharacterList(const QByteArray& message);

    Socket& m_socket;
    ChatSink& m_chat;
    const Settings& m_settings;
    const RealmTicket& m_ticket;
    std::array<Handler, 256> m_handlers{};
    ReceiveLoop m_receiver;
    ClockTimer m_answerTimer;
    QStringList m_characters;
    // The names of the creations asked for and not yet answered, oldest first.
    QStringList m_creating;
    // The session's first character list is still to come: the automatic logon looks at that one only.
    bool m_autoCharPending = false;
    bool m_wasConnected = false;
    // The realm server accepted this connection's start-up.
    bool m_started = false;
    // The names of the character logons asked for and not yet answered, oldest first.
    QStringList m_loggingOn;
};
