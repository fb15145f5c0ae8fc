#pragma once

#include <QtGlobal>

class ClockTimer;

// Milliseconds since the machine started. Kept 64-bit so that durations never wrap.
//
// A tick source also wakes the timers that run on it (ClockTimer): the system's clock through the event
// loop, a test's clock when the test moves it, so that timed behaviour runs without real waiting.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual qint64 now() const = 0;

    // Called by a ClockTimer whenever its moment changes: the source calls its fire() at that moment or
    // later. A stale wake is harmless, since the timer fires only once its moment has come.
    virtual void wake(ClockTimer& timer) const = 0;
    // Called by a ClockTimer that is going away.
    virtual void forget(ClockTimer& timer) const = 0;
};

// The real clock: CLOCK_BOOTTIME, which keeps counting while the machine sleeps.
class SystemTickSource : public TickSource {
public:
    qint64 now() const override;
    void wake(ClockTimer& timer) const override;
    void forget(ClockTimer&) const override {}
};
