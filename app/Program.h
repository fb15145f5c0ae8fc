#pragma once

#include "client/ChatLines.h"
#include "client/Client.h"
#include "client/KestrelBus.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "net/TcpSocket.h"
#include "platform/DesktopNotifier.h"
#include "platform/TickSource.h"
#include "settings/ChatLog.h"

#include <QString>

#include <optional>

class MainWindow;

// The program's composition: the operating system's services (the clock, the two connections, desktop
// notifications, the media player, the resolver), the session core on them, and the main window
// attached to it, and the session on the session bus once the window's first frame is on the screen.
// `folder` holds the settings file and the filters file; the chat logs go to `chatLogFolder`.
class Program {
public:
    Program(MainWindow& window, const QString& folder,
            const QString& chatLogFolder = ChatLog::defaultFolder());

    Client& client() { return m_client; }

private:
    // The chat view's lines, also for the bus.
    ChatLines m_chatLines;
    SystemTickSource m_ticks;
    TcpSocket m_chatSocket;
    TcpSocket m_realmSocket;
    DesktopNotifier m_notifier;
    MediaPlayer m_mediaPlayer;
    HostLookup m_hostLookup;
    // Last, so that it goes first, before the services it uses.
    Client m_client;
    // On the session bus right after the window's first frame, before the session starts.
    std::optional<KestrelBus> m_bus;
};
