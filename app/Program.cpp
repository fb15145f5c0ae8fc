#include "app/Program.h"

#include "gui/MainWindow.h"

#include <QThreadPool>

Program::Program(MainWindow& window, const QString& folder, const QString& chatLogFolder)
    : m_chatLines(&window.chatSink())
    , m_hostLookup(m_chatLines)
    , m_client({m_chatLines, m_ticks, window.messageBox(), m_chatSocket, m_realmSocket,
                window.profileDisplay(), m_notifier, m_mediaPlayer, m_hostLookup, chatLogFolder},
               folder) {
    // Qt's raster painting splits more than about a hundred spans (the rows of a fill, the pixels of a
    // line) into pieces for the global thread pool, wakes a thread for each and waits for them all. The
    // window's fills are flat colours, which skip that, or narrow (scroll bars, lines), where waking a
    // dozen threads costs more than the filling: one thread does them. Nothing else in the program uses
    // the pool. That thread starts now, while the window is shown, rather than in the middle of the
    // first frame (the user list's header draws the first such lines).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->start([] {});
    window.attach(m_client);
    window.afterFirstFrame([this] { m_bus.emplace(m_client, m_chatLines); });
}
