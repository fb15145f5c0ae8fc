// How often the frame pacer lets a window be drawn under a flood: a widget changed on every turn of the
// event loop for a second. Prints the turns and the drawings, and fails when the window was drawn more
// often than once a frame interval (with two to spare), or hardly at all.
//
// Runs on the desktop in DISPLAY, or on Qt's offscreen platform when there is none.

#include "gui/FramePacer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {

// Counts its drawings.
class Counter : public QWidget {
public:
    int drawings = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++drawings; }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    auto* counter = new Counter;
    counter->setParent(&window);
    counter->resize(100, 100);
    window.resize(100, 100);
    new FramePacer(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }

    constexpr int FloodMs = 1000;
    const int before = counter->drawings;
    QElapsedTimer flood;
    flood.start();
    int turns = 0;
    while (flood.elapsed() < FloodMs) {
        counter->update();
        QCoreApplication::processEvents();
        ++turns;
    }
    const int drawn = counter->drawings - before;
    const int most = FloodMs / FramePacer::FrameInterval + 2;
    std::printf("frame pacer, a change on every turn for %d ms: %d turns, %d drawings (at most %d)\n",
                FloodMs, turns, drawn, most);
    if (drawn > most || drawn < 2) {
        std::printf("frame pacer: the flood was drawn %d times\n", drawn);
        return 1;
    }
    return 0;
}
