#pragma once

#include <QByteArray>

// Values the chat server hands out during a session.
struct SessionState {
    quint32 ServerToken = 0;
    QByteArray RealmStartupBlock1; // 16 bytes of the realm logon reply
    QByteArray RealmStartupBlock2; // 48 bytes of the realm logon reply
    QByteArray RealmUniqueName;
};
