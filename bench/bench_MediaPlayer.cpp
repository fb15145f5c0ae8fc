// What the media player's questions cost when a player does not answer, on a bus of the benchmark's
// own with stand-in players (one stopped with SIGSTOP stands for a player that hangs). Each figure is
// the best of a few runs, with a new MediaPlayer each time:
//   - finding a player when the only one does not answer: one timeout (MediaPlayer::DefaultTimeout);
//   - the two questions of a command right after: the silent player is passed over, next to nothing;
//   - finding past a silent player to an answering one, then two questions to it: one timeout;
//   - two questions to a player that stopped answering after it was found, with a timeout of 200 ms:
//     the first waits for the timeout, the second passes it over.
// Fails when a figure is over its bound, which is far above what it should be.

#include "commands/MediaPlayer.h"
#include "support/FakePlayerProcess.h"

#include "PrivateBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QJsonObject player(const QString& name, const QString& status) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("status"), status}};
}

QJsonObject playingSong() {
    QJsonObject config = player(QStringLiteral("song"), QStringLiteral("Playing"));
    config.insert(QStringLiteral("tracks"), 5);
    config.insert(QStringLiteral("current"), 3);
    config.insert(QStringLiteral("title"), QStringLiteral("Song"));
    config.insert(QStringLiteral("length"), 200e6);
    config.insert(QStringLiteral("position"), 61e6);
    return config;
}

double msOf(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

struct Figure {
    const char* what;
    double bestMs;
    double boundMs;
};

} // namespace

int main(int argc, char** argv) {
    PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "media player: no bus of its own\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    constexpr int Runs = 3;
    Figure figures[] = {
        {"find, the only player silent", 1e9, 2000},
        {"two questions right after", 1e9, 400},
        {"find past a silent player, two questions", 1e9, 2000},
        {"two questions, silent since found (200 ms)", 1e9, 1000},
    };
    for (int run = 0; run < Runs; ++run) {
        {
            FakePlayerProcess frozen;
            if (!frozen.start(player(QStringLiteral("frozen"), QStringLiteral("Playing"))))
                return 1;
            frozen.freeze();
            MediaPlayer media;
            figures[0].bestMs = std::min(figures[0].bestMs, msOf([&] { media.find(); }));
            figures[1].bestMs = std::min(figures[1].bestMs, msOf([&] {
                                             media.songTitle();
                                             media.playlistLength();
                                         }));
        }
        {
            FakePlayerProcess frozen;
            FakePlayerProcess song;
            if (!frozen.start(player(QStringLiteral("a-frozen"), QStringLiteral("Playing"))) ||
                !song.start(playingSong()))
                return 1;
            frozen.freeze();
            MediaPlayer media;
            figures[2].bestMs = std::min(figures[2].bestMs, msOf([&] {
                                             media.find();
                                             media.songTitle();
                                             media.timeText(MediaPlayer::TimeMode::Remaining);
                                         }));
        }
        {
            FakePlayerProcess song;
            if (!song.start(playingSong()))
                return 1;
            MediaPlayer media(QDBusConnection::sessionBus(), 200);
            media.playlistLength();
            song.freeze();
            figures[3].bestMs = std::min(figures[3].bestMs, msOf([&] {
                                             media.playlistLength();
                                             media.playPosition();
                                         }));
        }
    }
    bool over = false;
    for (const Figure& figure : figures) {
        std::printf("media player, %-44s %7.1f ms (bound %.0f ms)\n", figure.what, figure.bestMs,
                    figure.boundMs);
        over = over || figure.bestMs >= figure.boundMs;
    }
    if (over) {
        std::printf("media player: a figure is over its bound\n");
        return 1;
    }
    return 0;
}
