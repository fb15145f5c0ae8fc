#include "app/Program.h"

#include "gui/MainWindow.h"
#include "settings/ChatLog.h"

Program::Program(MainWindow& window, const QString& folder)
    : m_hostLookup(window.chatSink())
    , m_client({window.chatSink(), m_ticks, window.messageBox(), m_chatSocket, m_realmSocket,
                window.profileDisplay(), m_notifier, m_mediaPlayer, m_hostLookup, ChatLog::defaultFolder()},
               folder) {
    window.attach(m_client);
}
