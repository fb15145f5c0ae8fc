#pragma once

#include "platform/ClockTimer.h"
#include "platform/TickSource.h"

#include <QList>

#include <algorithm>

// A tick source that moves only when the test says so. Moving it forward fires the timers that fall due
// on the way, each at its own moment and in the order of their moments, so a test of timed behaviour
// takes no real time and sees exact moments.
class FakeClock : public TickSource {
public:
    explicit FakeClock(qint64 start = 1000000)
        : m_now(start) {}
    qint64 now() const override { return m_now; }

    // Sets the time without firing anything; what is due by then fires at the next advance().
    void set(qint64 ticks) { m_now = ticks; }
    void advance(qint64 milliseconds) {
        const qint64 until = m_now + milliseconds;
        while (ClockTimer* timer = nextDueBy(until)) {
            m_now = std::max(m_now, timer->dueAt());
            timer->fire();
        }
        m_now = until;
    }

    void wake(ClockTimer& timer) const override {
        if (!m_timers.contains(&timer))
            m_timers.append(&timer);
    }
    void forget(ClockTimer& timer) const override { m_timers.removeAll(&timer); }

private:
    // The active timer with the earliest moment at or before `until`; the first registered among equals.
    ClockTimer* nextDueBy(qint64 until) const {
        ClockTimer* next = nullptr;
        for (ClockTimer* timer : m_timers) {
            if (timer->isActive() && timer->dueAt() <= until && (!next || timer->dueAt() < next->dueAt()))
                next = timer;
        }
        return next;
    }

    qint64 m_now;
    // The timers that run on this clock; they register themselves when started.
    mutable QList<ClockTimer*> m_timers;
};
