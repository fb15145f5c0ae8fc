#pragma once

#include <QtGlobal>

// Milliseconds since the machine started. Kept 64-bit so that durations never wrap.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual qint64 now() const = 0;
};

// The real clock: CLOCK_BOOTTIME, which keeps counting while the machine sleeps.
class SystemTickSource : public TickSource {
public:
    qint64 now() const override;
};
