#pragma once

#include "base/RealmTicket.h"

#include <QtGlobal>

// Values the chat server hands out during a session, and where the session stands.
struct SessionState {
    quint32 serverToken = 0;
    // The logon entered the chat on the present connection; false again once the connection ends.
    bool chatEntered = false;
    // The saved password could not be read at start-up and none has been saved since: no logon is
    // tried while the password is still empty.
    bool savedPasswordUnreadable = false;
    // The saved password is being read from the desktop's keyring: a logon waits for it.
    bool savedPasswordPending = false;
    RealmTicket realmTicket;
};
