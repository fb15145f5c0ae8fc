// What the media player costs when a player is slow or does not answer, on a bus of the benchmark's own
// with stand-in players (one stopped with SIGSTOP stands for a player that hangs). The window never
// waits for a player: "/wa " returns at once and its answer comes through the event loop, so the
// figures are of two kinds.
//   - How long the caller and the event loop are held: entering "/wa show" on the input line, and the
//     longest the event loop went without running while every operation below was out. Both next to
//     nothing.
//   - How long until the answer comes, with a new MediaPlayer each time:
//       finding a player when the only one does not answer: one timeout (MediaPlayer::DefaultTimeout);
//       showing the song right after: the silent player is passed over, next to nothing;
//       showing the song past a silent player: one timeout;
//       showing the song of a player that leaves one question unanswered, with a timeout of 200 ms;
//       "/wa show" with a player that answers every call after 450 ms: two rounds of questions;
//       "/wa show" with 20 players that do not answer: one timeout, the questions go side by side.
// Each figure is the best of a few runs. Fails when a figure is over its bound, which is far above what
// it should be.

#include "base/Settings.h"
#include "base/SharedValues.h"
#include "commands/ChatSender.h"
#include "commands/HostLookup.h"
#include "commands/InputCommands.h"
#include "commands/MediaPlayer.h"
#include "support/FakeClock.h"
#include "support/FakePlayerProcess.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"

#include "PrivateBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Action = MediaPlayer::Action;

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

// The longest the event loop went without running a timer that asks to run every 2 ms.
class LoopWatch {
public:
    LoopWatch() {
        m_beat.setInterval(2);
        QObject::connect(&m_beat, &QTimer::timeout, &m_beat, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceBeat.nsecsElapsed() / 1e6);
            m_sinceBeat.start();
        });
        m_sinceBeat.start();
        m_beat.start();
    }
    double longestMs() const { return m_longestMs; }

private:
    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    double m_longestMs = 0;
};

// Runs the event loop until `done` holds or `milliseconds` have passed; whether it holds. The loop only
// runs, so the figures are of the work measured, not of a wait between checks.
bool waitFor(const std::function<bool()>& done, int milliseconds) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    check.start();
    if (!done())
        loop.exec();
    return done();
}

// Milliseconds until the operation's report; a huge figure when none comes.
double reportMs(MediaPlayer& media, Action action) {
    bool answered = false;
    QElapsedTimer clock;
    clock.start();
    media.carryOut(action, nullptr, [&answered](const MediaPlayer::Report&) { answered = true; });
    if (!waitFor([&answered] { return answered; }, 20000))
        return 1e9;
    return clock.nsecsElapsed() / 1e6;
}

// The input line with a media player on the benchmark's bus.
struct Line {
    FakeSocket socket;
    Settings settings;
    RecordingChatSink chat;
    FakeClock clock;
    ChatSender sender{socket, settings, chat, clock};
    SharedValues shared;
    MediaPlayer mediaPlayer;
    HostLookup hostLookup{chat};
    InputCommands commands{sender, socket, chat, shared, clock, mediaPlayer, hostLookup, {}};
};

struct ShowFigures {
    double enterMs;
    double answerMs;
};

// Enters "/wa show" and waits for its answer, in the chat view or in the channel.
ShowFigures show() {
    Line line;
    line.socket.setState(FakeSocket::State::Connected);
    QElapsedTimer clock;
    clock.start();
    line.commands.enter(QStringLiteral("/wa show"));
    const double enterMs = clock.nsecsElapsed() / 1e6;
    if (!waitFor([&line] { return !line.chat.lines().isEmpty(); }, 20000))
        return {enterMs, 1e9};
    return {enterMs, clock.nsecsElapsed() / 1e6};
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
        {"\"/wa show\" entered, player answering after 450 ms", 1e9, 50},
        {"\"/wa show\" entered, 20 silent players", 1e9, 50},
        {"longest the event loop waited", 0, 100},
        {"find, the only player silent", 1e9, 2000},
        {"show right after", 1e9, 400},
        {"show past a silent player", 1e9, 2000},
        {"show, one question unanswered (200 ms)", 1e9, 1000},
        {"\"/wa show\" answered, player answering after 450 ms", 1e9, 3000},
        {"\"/wa show\" answered, 20 silent players", 1e9, 3000},
    };
    const auto best = [&figures](int index, double ms) {
        figures[index].bestMs = std::min(figures[index].bestMs, ms);
    };
    for (int run = 0; run < Runs; ++run) {
        {
            FakePlayerProcess frozen;
            if (!frozen.start(player(QStringLiteral("frozen"), QStringLiteral("Playing"))))
                return 1;
            frozen.freeze();
            MediaPlayer media;
            best(3, reportMs(media, Action::Find));
            best(4, reportMs(media, Action::Show));
        }
        {
            FakePlayerProcess frozen;
            FakePlayerProcess song;
            if (!frozen.start(player(QStringLiteral("a-frozen"), QStringLiteral("Playing"))) ||
                !song.start(playingSong()))
                return 1;
            frozen.freeze();
            MediaPlayer media;
            best(5, reportMs(media, Action::Show));
        }
        {
            FakePlayerProcess song;
            QJsonObject config = playingSong();
            config.insert(QStringLiteral("ignores"), QJsonArray{QStringLiteral("Get Position")});
            if (!song.start(config))
                return 1;
            MediaPlayer media(QDBusConnection::sessionBus(), 200);
            best(6, reportMs(media, Action::Show));
        }
        {
            FakePlayerProcess slow;
            QJsonObject config = playingSong();
            config.insert(QStringLiteral("delay"), 450);
            if (!slow.start(config))
                return 1;
            const ShowFigures figuresOfShow = show();
            best(0, figuresOfShow.enterMs);
            best(7, figuresOfShow.answerMs);
        }
        {
            std::vector<std::unique_ptr<FakePlayerProcess>> silent;
            for (int i = 0; i < 20; ++i) {
                silent.push_back(std::make_unique<FakePlayerProcess>());
                if (!silent.back()->start(player(QStringLiteral("silent%1").arg(i, 2, 10, QLatin1Char('0')),
                                                 QStringLiteral("Playing"))))
                    return 1;
                silent.back()->freeze();
            }
            const ShowFigures figuresOfShow = show();
            best(1, figuresOfShow.enterMs);
            best(8, figuresOfShow.answerMs);
        }
    }
    // Starting and ending the stand-in players blocks the loop on purpose; only the runs count. So
    // the watch's figure is taken again over one more run of the two slowest cases, with the players
    // already up.
    {
        FakePlayerProcess slow;
        QJsonObject config = playingSong();
        config.insert(QStringLiteral("delay"), 450);
        std::vector<std::unique_ptr<FakePlayerProcess>> silent;
        for (int i = 0; i < 20; ++i) {
            silent.push_back(std::make_unique<FakePlayerProcess>());
            if (!silent.back()->start(player(QStringLiteral("silent%1").arg(i, 2, 10, QLatin1Char('0')),
                                             QStringLiteral("Stopped"))))
                return 1;
            silent.back()->freeze();
        }
        if (!slow.start(config))
            return 1;
        LoopWatch loop;
        show();
        MediaPlayer media;
        reportMs(media, Action::Next);
        figures[2].bestMs = loop.longestMs();
    }
    bool over = false;
    for (const Figure& figure : figures) {
        std::printf("media player, %-52s %8.2f ms (bound %.0f ms)\n", figure.what, figure.bestMs,
                    figure.boundMs);
        over = over || figure.bestMs >= figure.boundMs;
    }
    if (over) {
        std::printf("media player: a figure is over its bound\n");
        return 1;
    }
    return 0;
}
