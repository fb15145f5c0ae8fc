#include "app/Program.h"

#include "gui/MainWindow.h"

Program::Program(MainWindow& window, const QString& folder, const QString& chatLogFolder)
    : m_chatLines(&window.chatSink())
    , m_hostLookup(m_chatLines)
    , m_client({m_chatLines, m_ticks, window.messageBox(), m_chatSocket, m_realmSocket,
                window.profileDisplay(), m_notifier, m_mediaPlayer, m_hostLookup, chatLogFolder},
               folder) {
    window.attach(m_client);
    window.afterFirstFrame([this] { m_bus.emplace(m_client, m_chatLines); });
}
