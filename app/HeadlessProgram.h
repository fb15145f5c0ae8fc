#pragma once

#include "app/StandardInput.h"
#include "app/TextMessageBox.h"
#include "app/TextOutput.h"
#include "app/TextProfileDisplay.h"
#include "client/ChatLines.h"
#include "client/Client.h"
#include "client/KestrelBus.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "net/TcpSocket.h"
#include "platform/Notifier.h"
#include "platform/TickSource.h"

#include <QString>

// The program without a window, on a QCoreApplication and with no widget anywhere: the session core
// whose chat lines go to standard output, whose input line is standard input, whose message boxes and
// profile window are lines in the chat, and which is on the session bus as the windowed program is.
class HeadlessProgram {
public:
    struct Options {
        // The settings and filters folder.
        QString folder;
        QString chatLogFolder;
        bool colours = false;
        int inputFd = 0;
        int outputFd = 1;
    };

    explicit HeadlessProgram(const Options& options);

    Client& client() { return m_client; }

    // The start of the run: the settings, the filters and the automatic connect.
    void startUp();
    // The end of the run as the window's close: the settings saved, the notice printed and both
    // connections ended. A save that failed is told on standard output. False when it failed.
    bool closeDown();

private:
    // Notices outside the chat have no desktop to go to here: the chat lines are the notices.
    class SilentNotifier : public Notifier {
    public:
        void notify(const QString&, const QString&) override {}
    };

    ChatLines m_chatLines;
    TextOutput m_output;
    TextMessageBox m_messageBox{m_chatLines};
    TextProfileDisplay m_profileDisplay{m_chatLines};
    SystemTickSource m_ticks;
    TcpSocket m_chatSocket;
    TcpSocket m_realmSocket;
    SilentNotifier m_notifier;
    MediaPlayer m_mediaPlayer;
    HostLookup m_hostLookup{m_chatLines};
    Client m_client;
    StandardInput m_input;
    KestrelBus m_bus{m_client, m_chatLines};
    bool m_closed = false;
};
