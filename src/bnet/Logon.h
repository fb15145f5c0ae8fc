#pragma once

#include "net/Socket.h"
#include "platform/ClockTimer.h"

#include <QObject>
#include <QString>

#include <functional>

class ChatReceiver;
class ChatSink;
class MessageBox;
class TickSource;
struct SessionState;
struct Settings;
struct SharedValues;

// Takes the chat-server connection from the TCP connect to a user standing in the home channel:
// connect, protocol byte and 0x50, the account logon after the server's 0x50 reply, and entering the
// chat once the session asks for it after the accepted logon, once per connection. A server that has not
// answered 0x50, or the account logon, within the logon time limit is left. session.chatEntered tells whether
// the present connection is in the chat.
class Logon : public QObject {
    Q_OBJECT
public:
    struct Seams {
        Socket& socket;
        ChatReceiver& receiver;
        // Says a chat line as the user's typed lines are said (the home channel's "/join").
        std::function<void(const QString& line)> sendChat;
        ChatSink& chat;
        const TickSource& ticks;
        MessageBox& messageBox;
    };

    Logon(const Seams& seams, const Settings& settings, SessionState& session, SharedValues& shared);

    // How long the server may take to answer 0x50 after the connection is made, and the account logon
    // after it was sent.
    static constexpr int LogonTimeLimitMs = 30000;
    // How long a connect waits for the saved password from the desktop's keyring, which may ask the user
    // to unlock it first.
    static constexpr int PasswordWaitLimitMs = 60000;

    // The channel the logon enters first, before the home channel's "/join": a real server puts the user
    // in a real channel of that name, with its welcome text.
    static QString firstChannel() { return QStringLiteral("L"); }

    static QString notConnectedCaption();
    // From the connect until the server accepts the logon; then the connected caption.
    static QString connectingCaption(const QString& server);
    static QString connectedCaption(const QString& server, const QString& account);

    // Starts a connection to `server` ("host" or "host:port", ServerAddress), ending any earlier one.
    // Nothing is started without a server, with a text that is not of those forms (told in red), nor
    // while the saved password could not be read and no other has been entered. While the saved
    // password is still being read (session.savedPasswordPending) the connect waits for it, up to
    // PasswordWaitLimitMs.
    void connectToServer(const QString& server);
    // The read of the saved password ended (the session says how): a connect that waits for it goes
    // ahead, or ends without a line of its own when there is still no password.
    void passwordSettled();
    void sendAuthInfo();
    // The account logon with the settings' account name and password; says whether it went out. One
    // that cannot go out (not connected, or a name too long for a frame) is told in red.
    bool sendLogon();
    // The enter-chat messages and the home channel's "/join"; once per connection, after the logon was
    // accepted.
    void enterChat();

    // The server's replies: 0x50 (its token; a reply too short for it is left), 0x3A (the logon's
    // status; an acceptance once the chat is entered is left) and 0x0A (the name entered as).
    void onAuthInfo(const QByteArray& message);
    void onLogonReply(const QByteArray& message);
    void onEnterChatReply(const QByteArray& message);

    // Ends the chat-server connection because of a fault, telling the user why in red.
    void dropConnection(const QString& reason);
    // Ends the chat-server connection with no line of its own (the caller has said why); the caption
    // says it is not connected.
    void closeConnection();
    // The user's Disconnect: ends the connection, also when none was open, and says so in red.
    void disconnectByUser();

signals:
    // The main window's caption for where the connection stands.
    void captionChanged(const QString& caption);
    // The 0x50 reply came while the account manager is to be used instead of the automatic logon.
    void accountManagerWanted();
    // The server refused the account logon with this status (the low byte of it).
    void logonRefused(quint8 status);
    // The server accepted the account logon, once per connection: the chat may be entered.
    void logonAccepted();
    // The enter-chat messages and the home channel's "/join" went out.
    void chatEntered();
    // The connection ended (closed, failed, dropped, or replaced by a new one): nothing shown of its
    // channel holds any more.
    void connectionEnded();

private:
    void onConnected();
    void onFailed(Socket::Failure failure, const QString& description);
    void onClosedByPeer();
    void onLogonTimeout();
    void onPasswordWaitTimeout();
    // Forgets the connection that ends: the logon timer, the chat entered.
    void endConnection();

    Seams m_seams;
    const Settings& m_settings;
    SessionState& m_session;
    SharedValues& m_shared;
    QString m_server;
    bool m_wasConnected = false;
    // The server accepted the account logon on the present connection.
    bool m_loggedOn = false;
    ClockTimer m_logonTimer;
    // A connect to m_server waits for the saved password.
    bool m_waitingForPassword = false;
    ClockTimer m_passwordTimer;
};
