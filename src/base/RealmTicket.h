#pragma once

#include <QByteArray>
#include <QString>

// What the chat server's realm logon reply grants: the values the realm server wants back in its
// start-up message, and the realm server's address and port. Replaced whole by each accepted reply.
struct RealmTicket {
    QByteArray cookieBlock; // 16 bytes: realm cookie, realm status and 8 bytes of ticket data
    QByteArray ticketBlock; // 48 bytes of ticket data
    QByteArray uniqueName;  // the account's unique name, without its 0 byte
    QString address;        // the realm server, dotted IPv4
    quint16 port = 0;       // the realm server's port (a reply's 0 is read as 6112)
};
