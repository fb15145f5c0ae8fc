#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class ChatSink;
class Socket;
struct Settings;

// Creating an account on the chat server, and the logon replies that lead to it: a logon refused for an
// account that does not exist goes on to create it with the same name and password; one refused for a
// wrong password ends the connection instead, since creating an account that exists can only fail.
class AccountCreation {
public:
    // Fills the 20-byte hash area from the password; 0 when it could not.
    using AccountCreateHash = std::function<qint32(QByteArray& hashArea, const QByteArray& password)>;

    struct Seams {
        Socket& chatSocket;
        ChatSink& chat;
        // The account name and password tried again after a refused logon.
        const Settings& settings;
        // The account logon with the present settings, after an account was created.
        std::function<void()> sendLogon;
        AccountCreateHash accountCreateHash;
    };

    // An empty accountCreateHash takes the one the chat server expects.
    explicit AccountCreation(Seams seams);

    // How a refusal ends the connection (the session core's: the caption follows); without one the
    // chat socket is closed.
    void setConnectionCloser(std::function<void()> closer) { m_closeConnection = std::move(closer); }

    // Sends the creation request (the 20-byte password hash, then the account name and a 0 byte) and
    // says whether it went out. When the hash cannot be made, says so in red and closes the connection;
    // a name too long for a frame is told in red.
    bool createAccount(const QString& account, const QString& password);

    // The server's answer to a creation request, whole with its header: 0 logs on with the present
    // settings, anything else is told in red and closes the connection. Without a status it does nothing.
    void onCreateAccountReply(const QByteArray& message);

    // The account logon was refused with this status (its low byte): 2 (wrong password) is told and
    // closes the connection, every other refusal goes on to create the account.
    void onLogonRefused(quint8 status);

    // What a creation reply status is told as, without the line end.
    static QString createReplyText(quint8 status);

private:
    void closeConnection();

    Seams m_seams;
    std::function<void()> m_closeConnection;
};
