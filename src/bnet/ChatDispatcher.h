#pragma once

#include <QByteArray>
#include <QVariant>

class Client;
class Socket;

// The dispatcher of chat-server messages: acts on each whole message by its id. It keeps no state;
// what it stores lives in the client's session values.
class ChatDispatcher {
public:
    explicit ChatDispatcher(Client& client);

    // `message` is whole, header included; payload fields start at offset 4. Answers go out on the
    // chat-server socket. A field read past the end throws FieldReadError, which ends this message.
    void dispatch(const QByteArray& message, Socket& socket);

    // The readers the handlers use, each given a message and a start offset.
    QByteArray stringAt(const QByteArray& data, qsizetype start) const;
    qint32 dwordAt(const QByteArray& data, qsizetype start) const;
    qint16 wordAt(const QByteArray& data, qsizetype start) const;
    // Type code 2: a WORD, 3: a DWORD, 8: a string; others raise error 3 "No definition for VarType ".
    QVariant fieldAt(int typeCode, const QByteArray& data, qsizetype start) const;

private:
    void onChannelList(const QByteArray& message);
    void onPing(const QByteArray& message);
    void onLogonResponse(const QByteArray& message);
    void onNews(const QByteArray& message);
    void onAuthInfo(const QByteArray& message);

    Client& m_client;
};
