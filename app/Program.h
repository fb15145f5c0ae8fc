#pragma once

#include "client/Client.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "net/TcpSocket.h"
#include "platform/DesktopNotifier.h"
#include "platform/TickSource.h"

#include <QString>

class MainWindow;

// The program's composition: the operating system's services (the clock, the two connections, desktop
// notifications, the media player, the resolver), the session core on them, and the main window
// attached to it. `folder` holds the settings file and the filters file.
class Program {
public:
    Program(MainWindow& window, const QString& folder);

    Client& client() { return m_client; }

private:
    SystemTickSource m_ticks;
    TcpSocket m_chatSocket;
    TcpSocket m_realmSocket;
    DesktopNotifier m_notifier;
    MediaPlayer m_mediaPlayer;
    HostLookup m_hostLookup;
    // Last, so that it goes first, before the services it uses.
    Client m_client;
};
