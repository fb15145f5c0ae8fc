// How long the end of the run waits for a host lookup that the resolver never answers. A child process
// of this benchmark looks a name up with a resolver that never returns and, once the resolver has been
// asked, ends as the program does: the lookup object goes, then the application, then the process. The
// figure is the time from the resolver's question to the child's end, the best of a few, next to that
// of a child that looked nothing up. Fails when the end waits half a second or more.

#include "commands/HostLookup.h"
#include "support/RecordingChatSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

std::atomic<bool> asked{false};

QString neverAnswers(const QString&) {
    asked = true;
    for (;;)
        ::pause();
}

int child(int argc, char** argv, bool lookUp) {
    QCoreApplication app(argc, argv);
    RecordingChatSink chat;
    HostLookup lookup(chat, {neverAnswers, neverAnswers});
    if (lookUp) {
        lookup.lookUpHost(QStringLiteral("example.org"));
        while (!asked)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::puts("asked");
    std::fflush(stdout);
    return 0;
}

// Milliseconds from the child's "asked" to its end; a huge figure when it does not end in 30 s.
double endMs(const char* self, const char* mode) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromLocal8Bit(self), {QStringLiteral("--child"), QString::fromLatin1(mode)});
    if (!process.waitForStarted(10000))
        return 1e9;
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000))
            return 1e9;
    }
    QElapsedTimer clock;
    clock.start();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return 1e9;
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::strcmp(argv[2], "lookup") == 0);
    constexpr int Runs = 5;
    double pendingMs = 1e9;
    double noneMs = 1e9;
    for (int run = 0; run < Runs; ++run) {
        pendingMs = std::min(pendingMs, endMs(argv[0], "lookup"));
        noneMs = std::min(noneMs, endMs(argv[0], "none"));
    }
    std::printf("host lookup, the end of the run with a lookup never answered %7.1f ms, without one %7.1f ms "
                "(bound 500 ms)\n",
                pendingMs, noneMs);
    if (pendingMs >= 500) {
        std::printf("host lookup: the end of the run waited for the resolver\n");
        return 1;
    }
    return 0;
}
