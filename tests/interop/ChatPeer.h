#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpSocket>

// The other user in the channel: a bare chat-protocol client of the test's own on a QTcpSocket, using
// none of the program's session parts (only its password hash function), so that what it reads is
// exactly what the server sent (the bytes of a text as they are, not as the program would read them). It logs
// on as a Diablo II client, answers the server's pings, and keeps every chat event and profile reply it gets.
// It can log a realm character on, as a user with a character sees the channel differently.
class ChatPeer : public QObject {
    Q_OBJECT
public:
    struct Event {
        quint8 id = 0;
        quint32 flags = 0;
        QByteArray user;
        QByteArray text;
    };

    ChatPeer(const QString& address, quint16 port, QObject* parent = nullptr);

    // Connects and logs on; logonStatus() is the server's answer once it came.
    void logOn(const QByteArray& account, const QByteArray& password);
    // -1 until the server answered the logon, then its status (0: accepted).
    int logonStatus() const { return m_logonStatus; }
    // Enters the chat and goes straight into the channel.
    void enterChannel(const QByteArray& channel);
    // Logs the character on at the realm, making it first (a sorceress of the expansion) when the
    // account does not have it: the chat server's realm logon, then the realm server's start-up,
    // creation and character logon. characterOn() once the realm server has accepted the logon.
    void logOnCharacter(const QByteArray& realm, const QByteArray& name);
    bool characterOn() const { return m_characterOn; }
    // The channel the server last put us in; empty before.
    QByteArray channel() const { return m_channel; }
    // A chat line or command, as typed.
    void say(const QByteArray& line);
    // Writes our own profile's keys (0x27).
    void writeProfile(const QList<QByteArray>& keys, const QList<QByteArray>& values);
    // Asks for an account's keys (0x26); the values come in profileReplies, in order.
    void requestProfile(const QByteArray& account, const QList<QByteArray>& keys);
    QList<QList<QByteArray>> profileReplies;

    // Whether a chat event of this id came from the user (with this text, or a text that starts so).
    bool received(quint8 id, const QByteArray& user) const;
    bool receivedStarting(quint8 id, const QByteArray& user, const QByteArray& textStart) const;
    bool received(quint8 id, const QByteArray& user, const QByteArray& text) const;
    QList<Event> events;
    // Every event, one line each, for a failure message.
    QString eventText() const;

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // What went wrong on the stream (a broken frame); empty while all is well.
    QString failure() const { return m_failure; }

private:
    void send(quint8 id, const QByteArray& payload);
    void onData();
    void handle(quint8 id, const QByteArray& payload);
    void sendRealm(quint8 id, const QByteArray& payload);
    void onRealmData();
    void handleRealm(quint8 id, const QByteArray& payload);
    void onRealmLogonReply(const QByteArray& payload);

    QTcpSocket m_socket;
    QTcpSocket m_realmSocket;
    QByteArray m_realmBuffer;
    QByteArray m_character;
    // The realm server's start-up: the chat server's cookie and ticket blocks and the unique name.
    QByteArray m_startup;
    bool m_characterOn = false;
    QString m_address;
    quint16 m_port;
    QByteArray m_account;
    QByteArray m_password;
    QByteArray m_buffer;
    QByteArray m_channel;
    int m_logonStatus = -1;
    QString m_failure;
};
