#include "gui/FirstFrame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

FirstFrame::FirstFrame(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_latest(this) {
    m_latest.setSingleShot(true);
    m_latest.setInterval(LatestAfterShow);
    connect(&m_latest, &QTimer::timeout, this, &FirstFrame::finish);
    window->installEventFilter(this);
}

void FirstFrame::add(std::function<void()> work) {
    if (m_past && !m_running) {
        work();
        return;
    }
    m_waiting.append(std::move(work));
}

void FirstFrame::finish() {
    // Work added by work that runs goes after it, in this same pass.
    if (m_running || (m_past && m_waiting.isEmpty()))
        return;
    m_running = true;
    m_past = true;
    m_latest.stop();
    if (m_watched) {
        m_watched->removeEventFilter(this);
        m_watched = nullptr;
    }
    m_window->removeEventFilter(this);
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        // A copy: the work may add more, which moves the list.
        const std::function<void()> work = m_waiting.at(i);
        work();
    }
    m_waiting.clear();
    m_running = false;
}

void FirstFrame::onShown() {
    if (m_past || m_latest.isActive())
        return;
    m_latest.start();
    // The native window exists once the widget is shown (unless it is never to be on the screen); its
    // expose is what draws the frame.
    m_watched = m_window->windowHandle();
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Show) {
        onShown();
    } else if (watched == m_watched && event->type() == QEvent::Expose && m_watched->isExposed() &&
               !m_queued) {
        // Queued now, run once the expose, and with it the drawing, is done.
        m_queued = true;
        QMetaObject::invokeMethod(this, &FirstFrame::finish, Qt::QueuedConnection);
    }
    return false;
}
