#pragma once

#include "bnet/RealmTicket.h"

#include <QtGlobal>

// Values the chat server hands out during a session.
struct SessionState {
    quint32 serverToken = 0;
    RealmTicket realmTicket;
};
