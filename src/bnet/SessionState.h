#pragma once

#include <QByteArray>

// What an accepted realm logon hands out, for the realm server's startup message.
struct RealmTicket {
    QByteArray cookieBlock; // 16 bytes of the realm logon reply
    QByteArray ticketBlock; // 48 bytes of the realm logon reply
    QByteArray uniqueName;
};

// Values the chat server hands out during a session.
struct SessionState {
    quint32 serverToken = 0;
    RealmTicket realmTicket;
};
