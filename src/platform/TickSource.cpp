/*
 * Reads the boot-time clock in whole milliseconds and turns a timer's due moment into a delay from
 * now.
 */
#include "platform/TickSource.h"

#include "platform/ClockTimer.h"

#include <time.h>

qint64 SystemTickSource::now() const {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SystemTickSource::wake(ClockTimer& timer) const {
    timer.wakeAfter(timer.dueAt() - now());
}
