#pragma once

#include "net/Socket.h"

#include <QObject>
#include <QString>

class Client;

// Takes the chat-server connection from the TCP connect to a user standing in the home channel:
// connect, protocol byte and 0x50, the account logon after the server's 0x50 reply, and entering the
// chat after an accepted logon.
class Logon : public QObject {
    Q_OBJECT
public:
    explicit Logon(Client& client);

    static QString notConnectedCaption();
    static QString connectingCaption(const QString& server);
    static QString connectedCaption(const QString& server, const QString& account);

    void connectToServer(const QString& server);
    // Connects at start-up when AutoBnet is exactly "yes".
    void connectAtStart();
    void sendAuthInfo();
    void sendLogon();
    void enterChat();

    // Ends the chat-server connection because of a fault, telling the user why in red.
    void dropConnection(const QString& reason);

private:
    void onConnected();
    void onFailed(Socket::Failure failure, const QString& description);
    void onClosedByPeer();

    Client& m_client;
    QString m_server;
    bool m_wasConnected = false;
};
