#pragma once

#include "net/MessageIds.h"
#include "net/RealmStreamCutter.h"
#include "net/Socket.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class ChatSink;
class RealmPacketWriter;
struct RealmTicket;
struct Settings;

// The connection to the Diablo II realm server, from the realm socket's connect (which the realm logon
// starts) on: the start-up with the realm ticket, the character list, character logon, creation and
// deletion, and the message of the day. Its state is the socket's.
class RealmSession : public QObject {
    Q_OBJECT
public:
    RealmSession(Socket& realmSocket, RealmPacketWriter& builder, ChatSink& chat, const Settings& settings,
                 const RealmTicket& ticket, QObject* parent = nullptr);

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

    // One whole realm message, length field included: the id at offset 2, the payload from offset 3.
    void handleMessage(const QByteArray& message);

    // The names of the last character list, in the order received.
    const QStringList& characters() const { return m_characters; }

signals:
    // The main window's caption once the realm session has started.
    void captionChanged(const QString& caption);
    // A character list came, for the realm window.
    void charactersChanged(const QStringList& names);

private:
    void onConnected();
    void onData();
    void onFailed(Socket::Failure failure, const QString& description);
    void onClosedByPeer();
    // Ends the connection because of a fault, telling the user why in red.
    void dropConnection(const QString& reason);
    void send(RealmMessageId id);
    void onCharacterList(const QByteArray& message);

    Socket& m_socket;
    RealmPacketWriter& m_builder;
    ChatSink& m_chat;
    const Settings& m_settings;
    const RealmTicket& m_ticket;
    RealmStreamCutter m_cutter;
    QStringList m_characters;
    bool m_wasConnected = false;
};
