// What a notification costs its caller when the notification service takes every call and answers
// none, on a bus of the benchmark's own with the stand-in service: the first notification (which asks
// the service's capabilities first) and a later one. The best of a few; fails when a call takes 500 ms
// or more, as the caller must never wait for the service.

#include "platform/DesktopNotifier.h"
#include "support/FakeNotificationService.h"

#include "PrivateBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "desktop notifier: no bus of its own\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    constexpr int Runs = 5;
    double firstMs = 1e9;
    double laterMs = 1e9;
    for (int run = 0; run < Runs; ++run) {
        FakeNotificationService service({QStringLiteral("--mute")});
        if (!service.waitUntilReady())
            return 1;
        DesktopNotifier notifier;
        QElapsedTimer clock;
        clock.start();
        notifier.notify(QStringLiteral("bob"), QStringLiteral("hi"));
        firstMs = std::min(firstMs, clock.nsecsElapsed() / 1e6);
        // Once the capabilities are in, the first notification goes out; the next goes out at once.
        if (!QTest::qWaitFor([&service] { return service.callsOf(QStringLiteral("Notify")).size() == 1; },
                             10000))
            return 1;
        clock.start();
        notifier.notify(QStringLiteral("bob"), QStringLiteral("again"));
        laterMs = std::min(laterMs, clock.nsecsElapsed() / 1e6);
    }
    std::printf("desktop notifier, service that never answers: first notify %.3f ms, later notify %.3f ms\n",
                firstMs, laterMs);
    if (firstMs >= 500 || laterMs >= 500) {
        std::printf("desktop notifier: a notification held its caller up\n");
        return 1;
    }
    return 0;
}
