/*
 * Spaces out a window's drawings by filtering its UpdateRequest events. A request that comes too
 * soon is swallowed and m_later is started for the time left; drawNow() then sends a request of
 * its own. Both paths restart m_sinceDrawn, from which the next wait is measured.
 */
#include "gui/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FramePacer::FramePacer(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_later(this) {
    m_later.setSingleShot(true);
    m_later.setTimerType(Qt::PreciseTimer);
    connect(&m_later, &QTimer::timeout, this, &FramePacer::drawNow);
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_drawing)
        return false;
    if (m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < FrameInterval) {
        // Drawn 5 ms ago, the window waits 11 more; further requests meanwhile join that one.
        if (!m_later.isActive())
            m_later.start(int(FrameInterval - m_sinceDrawn.elapsed()));
        return true; // drawn when the interval is over
    }
    m_sinceDrawn.start();
    return false;
}

void FramePacer::drawNow() {
    m_sinceDrawn.start();
    // Lets the request sent below pass eventFilter(), which could otherwise hold it back again.
    m_drawing = true;
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &update);
    m_drawing = false;
}
