/*
 * Fires by a tick source's clock: start notes the due moment and asks the source for a wake, and
 * fire compares the two, emitting or asking again.
 */
#include "platform/ClockTimer.h"

#include "platform/TickSource.h"

#include <chrono>

ClockTimer::ClockTimer(const TickSource& ticks, QObject* parent)
    : QObject(parent)
    , m_ticks(ticks) {
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &ClockTimer::fire);
}

ClockTimer::~ClockTimer() {
    m_ticks.forget(*this);
}

void ClockTimer::start() {
    m_active = true;
    m_dueAt = m_ticks.now() + m_interval;
    m_ticks.wake(*this);
}

void ClockTimer::start(qint64 milliseconds) {
    setInterval(milliseconds);
    start();
}

void ClockTimer::stop() {
    m_active = false;
    m_wake.stop();
}

void ClockTimer::fire() {
    if (!m_active)
        return;
    const qint64 now = m_ticks.now();
    if (now < m_dueAt) {
        m_ticks.wake(*this);
        return;
    }
    if (m_singleShot) {
        m_active = false;
    } else {
        // Due at 1000 with interval 100: woken at 1030, the next moment is 1100, so lateness does
        // not add up; woken at 1250, it is 1350.
        m_dueAt += m_interval;
        if (m_dueAt <= now)
            m_dueAt = now + qMax<qint64>(1, m_interval);
        m_ticks.wake(*this);
    }
    // Emitted last, so that a slot calling start or stop is not overruled.
    emit timeout();
}

void ClockTimer::wakeAfter(qint64 milliseconds) {
    m_wake.start(std::chrono::milliseconds(qMax<qint64>(0, milliseconds)));
}
