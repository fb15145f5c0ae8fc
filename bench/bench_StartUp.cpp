// Start-up to the shown window: the real main window against a bare Qt main window, each in a process
// of its own started from here, from the start of the process to the window shown, taken in turns. On
// an idle machine the best and the median of several runs count (the best moves by a tenth from run
// to run, the median less); then again with the process held to one processor that a busy loop
// shares, where the median and the worst count. Kestrel is timed as it starts (the font
// configuration loading on its thread) and with the configuration loaded on the main thread instead.
// KESTREL_BENCH_STARTUP names other builds of this benchmark, separated by colons, whose Kestrel takes
// its turns with the others, so that builds with and without a change are compared in one run.

#include "app/FontConfigLoader.h"
#include "app/Program.h"
#include "gui/MainWindow.h"
#include "platform/MainLayout.h"
#include "platform/ProgramIcon.h"
#include "settings/ConfigFolder.h"

#include "SettledSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <fontconfig/fontconfig.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

// Says "shown" on stdout once the window's first expose has been handled (Qt paints the window while it
// handles that event) and ends the event loop.
class ExposeWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && !m_told) {
            m_told = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("shown\n");
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_told = false;
};

// In the child: shows the window and ends once it is on the screen. QTest's waiting sleeps 10 ms between
// looks, too coarse for this measure, so the expose event itself is watched.
// "kestrel" is the real main window; "bare" a QMainWindow holding a QPlainTextEdit, 600 x 400 pixels;
// "bare-sized" the same at the size Kestrel's window first opens in, so that only the content differs.
int showWindow(const QString& which, std::optional<FontConfigLoader>& fontConfig) {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Program> program;
    if (which.startsWith(QLatin1String("kestrel"))) {
        QApplication::setWindowIcon(ProgramIcon::icon());
        if (fontConfig)
            fontConfig->wait();
        else
            FcInit();
        auto main = std::make_unique<MainWindow>();
        program = std::make_unique<Program>(*main, ConfigFolder::path());
        window = std::move(main);
    } else {
        auto bare = std::make_unique<QMainWindow>();
        bare->setCentralWidget(new QPlainTextEdit);
        if (which == QLatin1String("bare-sized"))
            bare->resize(MainLayout(bare->logicalDpiX(), bare->logicalDpiY()).designedWindowSize());
        else
            bare->resize(600, 400);
        window = std::move(bare);
    }
    ExposeWatch watch;
    qApp->installEventFilter(&watch);
    window->show();
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    return QApplication::exec();
}

// A process to time: a program and its argument.
struct Start {
    QString label;
    QString program;
    QString which;
};

// Milliseconds from starting a child to its "shown", or -1 when it never says so. With `processor`
// at 0 or more, the child runs on that processor alone.
double startMs(const Start& start, int processor) {
    QProcess child;
    if (processor >= 0) {
        child.setChildProcessModifier([processor] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(processor, &one);
            sched_setaffinity(0, sizeof one, &one);
        });
    }
    QElapsedTimer clock;
    clock.start();
    child.start(start.program, {start.which});
    if (!child.waitForReadyRead(20000))
        return -1;
    const double elapsed = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(20000);
    return elapsed;
}

// Keeps one processor busy while it lives.
class BusyLoop {
public:
    explicit BusyLoop(int processor)
        : m_thread([this, processor] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(processor, &one);
            sched_setaffinity(0, sizeof one, &one);
            while (m_busy.load(std::memory_order_relaxed)) {
            }
        }) {}
    ~BusyLoop() {
        m_busy = false;
        m_thread.join();
    }

private:
    std::atomic<bool> m_busy{true};
    std::thread m_thread;
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double worst(const QList<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

// Runs every start `runs` times in turns, each round beginning one further on, so that no start
// always follows the same other; each start's times, or an empty list when one failed.
QList<QList<double>> timeStarts(const QList<Start>& starts, int runs, int processor) {
    QList<QList<double>> times(starts.size());
    for (int run = 0; run < runs; ++run) {
        for (qsizetype turn = 0; turn < starts.size(); ++turn) {
            const qsizetype i = (run + turn) % starts.size();
            const double ms = startMs(starts.at(i), processor);
            if (ms < 0) {
                std::fprintf(stderr, "the %s window was never shown\n", qPrintable(starts.at(i).label));
                return {};
            }
            times[i].append(ms);
        }
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2) {
        // Kestrel starts loading the font configuration before its application, as its program does.
        const QString which = QString::fromLatin1(argv[1]);
        std::optional<FontConfigLoader> fontConfig;
        if (which == QLatin1String("kestrel"))
            fontConfig.emplace();
        QApplication app(argc, argv);
        return showWindow(which, fontConfig);
    }
    QCoreApplication app(argc, argv);
    // The children share a settings folder of their own, as a user's second start finds it (the first
    // run, which the best of the runs leaves out, saves the window's place).
    QTemporaryDir home;
    if (!home.isValid() || !settleHome(home.path()))
        return 1;
    const QString self = QCoreApplication::applicationFilePath();
    QList<Start> starts = {
        {QStringLiteral("bare Qt window"), self, QStringLiteral("bare")},
        {QStringLiteral("at Kestrel's size"), self, QStringLiteral("bare-sized")},
        {QStringLiteral("Kestrel"), self, QStringLiteral("kestrel")},
        {QStringLiteral("Kestrel, fonts loaded inline"), self, QStringLiteral("kestrel-inline")}};
    for (const QString& other :
         qEnvironmentVariable("KESTREL_BENCH_STARTUP").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        const QString label = QStringLiteral("Kestrel %1").arg(starts.size() - 3);
        std::printf("%s: %s\n", qPrintable(label), qPrintable(other));
        starts.append({label, other, QStringLiteral("kestrel")});
    }

    // Idle: the best of each, and the median, which moves less from run to run.
    const QList<QList<double>> idle = timeStarts(starts, 40, -1);
    if (idle.isEmpty())
        return 1;
    const double bareIdle = *std::min_element(idle.at(0).begin(), idle.at(0).end());
    const double bareIdleMedian = median(idle.at(0));
    std::printf("start-up to the shown window, idle (best and median of %lld):\n",
                static_cast<long long>(idle.at(0).size()));
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const double best = *std::min_element(idle.at(i).begin(), idle.at(i).end());
        std::printf("  %-40s %7.1f ms (%.2fx the bare window), median %7.1f ms (%.2fx)\n",
                    qPrintable(starts.at(i).label), best, best / bareIdle, median(idle.at(i)),
                    median(idle.at(i)) / bareIdleMedian);
    }

    // One processor, shared with a busy loop: the median and the worst count.
    const int processor = sched_getcpu();
    QList<QList<double>> busy;
    {
        BusyLoop loop(processor);
        busy = timeStarts(starts, 20, processor);
    }
    if (busy.isEmpty())
        return 1;
    const double bareBusy = median(busy.at(0));
    std::printf(
        "start-up to the shown window on one processor shared with a busy loop (median, worst of %lld):\n",
        static_cast<long long>(busy.at(0).size()));
    for (qsizetype i = 0; i < starts.size(); ++i) {
        std::printf("  %-40s %7.1f ms, worst %7.1f ms (%.2fx the bare window)\n",
                    qPrintable(starts.at(i).label), median(busy.at(i)), worst(busy.at(i)),
                    median(busy.at(i)) / bareBusy);
    }
    // Far off: this build's Kestrel waited a second or more on the busy processor.
    if (worst(busy.at(2)) >= 1000) {
        std::printf("Kestrel's start-up on a busy processor lasted a second or more\n");
        return 1;
    }
    return 0;
}
