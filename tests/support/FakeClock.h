#pragma once

#include "platform/TickSource.h"

// A tick source that moves only when the test says so.
class FakeClock : public TickSource {
public:
    explicit FakeClock(qint64 start = 1000000)
        : m_now(start) {}
    qint64 now() const override { return m_now; }
    void set(qint64 ticks) { m_now = ticks; }
    void advance(qint64 milliseconds) { m_now += milliseconds; }

private:
    qint64 m_now;
};
