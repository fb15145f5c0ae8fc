#pragma once

#include "client/Client.h"
#include "support/FakeClock.h"
#include "support/FakeMessageBox.h"
#include "support/FakeRealmWindow.h"
#include "support/FakeShell.h"
#include "support/RecordingChatSink.h"
#include "support/RecordingDisplay.h"

#include <QTemporaryDir>

// A client with recording seams and a settings folder of its own, on sockets of the test's choice:
// FakeSocket to feed it bytes directly, TcpSocket to talk to a ScriptedServer.
template <typename SocketType> struct ClientHarness {
    RecordingChatSink chat;
    FakeShell shell;
    FakeClock clock;
    FakeMessageBox messageBox;
    SocketType chatSocket;
    SocketType realmSocket;
    FakeRealmWindow realmWindow;
    RecordingDisplay profileWindow;
    QTemporaryDir folder;
    Client client{{chat, shell, clock, messageBox, chatSocket, realmSocket, realmWindow, profileWindow},
                  folder.path()};
};
