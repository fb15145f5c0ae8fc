// How long waiting for the font configuration lasts on a busy machine: the process is held to one
// processor that another thread keeps busy, which the loading thread shares; where it gets no turn in
// time, waiting gives up and loads the configuration itself. Each run is a process of its own, as
// the configuration loads once a process. Prints the longest and the shortest wait, and fails when a
// wait lasted a second or more.

#include "app/FontConfigLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

// In the child: the wait in milliseconds, on standard output.
int measureOnce() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // The threads made below inherit this thread's single processor.
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return 1;
    std::atomic<bool> busy{true};
    std::thread hog([&busy] {
        while (busy.load(std::memory_order_relaxed)) {
        }
    });
    std::optional<FontConfigLoader> loader(std::in_place);
    QElapsedTimer waited;
    waited.start();
    loader->wait();
    const double waitedMs = waited.nsecsElapsed() / 1e6;
    busy = false;
    hog.join();
    loader.reset();
    std::printf("%.2f\n", waitedMs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "once") == 0)
        return measureOnce();
    QCoreApplication app(argc, argv);
    constexpr int Runs = 10;
    double longest = 0;
    double shortest = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("once")});
        bool ok = false;
        const double ms = child.waitForFinished(60000) && child.exitCode() == 0
                              ? child.readAllStandardOutput().trimmed().toDouble(&ok)
                              : -1;
        if (!ok) {
            std::printf("font configuration: a run did not finish\n");
            return 1;
        }
        longest = std::max(longest, ms);
        shortest = std::min(shortest, ms);
    }
    std::printf("font configuration on one busy processor: waited %.1f ms at most, %.1f ms at least (%d "
                "runs)\n",
                longest, shortest, Runs);
    if (longest >= 1000) {
        std::printf("font configuration: waiting lasted a second or more\n");
        return 1;
    }
    return 0;
}
