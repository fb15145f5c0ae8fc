// The tick source against the machine's monotonic clock: what a reading costs, and how many ticks a
// sleep of 20 ms spans (the least of a few). Fails when a sleep reads as shorter than it was slept, or
// as far longer.

#include "platform/TickSource.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

int main() {
    SystemTickSource ticks;
    constexpr int Reads = 1000000;
    QElapsedTimer clock;
    clock.start();
    qint64 latest = 0;
    for (int i = 0; i < Reads; ++i)
        latest = std::max(latest, ticks.now());
    const double readNs = double(clock.nsecsElapsed()) / Reads;
    if (latest <= 0) {
        std::printf("tick source: no reading above 0\n");
        return 1;
    }

    qint64 least = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        const qint64 first = ticks.now();
        QTest::qSleep(20);
        least = std::min(least, ticks.now() - first);
    }
    std::printf("tick source: %.1f ns a reading, a sleep of 20 ms spans %lld ms at least\n", readNs,
                static_cast<long long>(least));
    if (least < 19 || least > 2000) {
        std::printf("tick source: a sleep of 20 ms spans %lld ms\n", static_cast<long long>(least));
        return 1;
    }
    return 0;
}
