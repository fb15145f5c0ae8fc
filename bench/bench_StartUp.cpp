// Start-up to the shown window: the real main window against a bare Qt main window, each in a process
// of its own started from here, from the start of the process to the window shown (the best of several
// runs, taken in turns).

#include "app/FontConfigLoader.h"
#include "app/Program.h"
#include "gui/MainWindow.h"
#include "platform/MainLayout.h"
#include "platform/ProgramIcon.h"
#include "settings/ConfigFolder.h"

#include "SettledSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <optional>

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
    if (which == QLatin1String("kestrel")) {
        QApplication::setWindowIcon(ProgramIcon::icon());
        fontConfig->wait();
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

// Milliseconds from starting a child to its "shown", or -1 when it never says so.
double startMs(const QString& which) {
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {which});
    if (!child.waitForReadyRead(10000))
        return -1;
    const double elapsed = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return elapsed;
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
    // The three take turns, so that a busy moment of the machine weighs on all alike; the best of each
    // counts.
    const QStringList windows = {QStringLiteral("bare"), QStringLiteral("bare-sized"),
                                 QStringLiteral("kestrel")};
    constexpr int Runs = 60;
    QList<double> best(windows.size(), 1e9);
    for (int run = 0; run < Runs; ++run) {
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const double ms = startMs(windows.at(i));
            if (ms < 0) {
                std::fprintf(stderr, "the %s window was never shown\n", qPrintable(windows.at(i)));
                return 1;
            }
            best[i] = std::min(best.at(i), ms);
        }
    }
    std::printf(
        "start-up to the shown window: bare Qt window %.1f ms, at Kestrel's size %.1f ms, Kestrel %.1f "
        "ms (%.2fx, %.2fx)\n",
        best.at(0), best.at(1), best.at(2), best.at(2) / best.at(0), best.at(2) / best.at(1));
    return 0;
}
