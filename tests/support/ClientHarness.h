#pragma once

#include "client/Client.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "support/FakeClock.h"
#include "support/FakeMessageBox.h"
#include "support/FakeRealmWindow.h"
#include "support/FakeShell.h"
#include "support/RecordingChatSink.h"
#include "support/RecordingDisplay.h"
#include "support/RecordingNotifier.h"

#include <QTemporaryDir>

// A client with recording seams and a settings folder of its own, on sockets of the test's choice:
// FakeSocket to feed it bytes directly, TcpSocket to talk to a ScriptedServer. It needs no desktop: the
// notifications are recorded, the media player has no bus to find a player on, and the chat logs go to
// the settings folder. Its clock is a FakeClock unless a test against a real server needs real time.
template <typename SocketType, typename ClockType = FakeClock> struct ClientHarness {
    RecordingChatSink chat;
    FakeShell shell;
    ClockType clock;
    FakeMessageBox messageBox;
    SocketType chatSocket;
    SocketType realmSocket;
    FakeRealmWindow realmWindow;
    RecordingDisplay profileWindow;
    RecordingNotifier notifier;
    MediaPlayer mediaPlayer{QDBusConnection(QStringLiteral("no bus"))};
    HostLookup hostLookup{chat};
    QTemporaryDir folder;
    Client client{{chat, clock, messageBox, chatSocket, realmSocket, profileWindow, notifier, mediaPlayer,
                   hostLookup, folder.filePath(QStringLiteral("logs"))},
                  folder.path()};

    ClientHarness() {
        shell.listenTo(client);
        QObject::connect(&client, &Client::charactersChanged, &client,
                         [this](const QStringList& names) { realmWindow.setCharacters(names); });
    }
};
