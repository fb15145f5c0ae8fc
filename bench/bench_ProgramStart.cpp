// Start-up of the programs themselves, seen from outside: the real Kestrel program against a bare Qt
// program (BareProgram), each started from here, from the start of its process until the X server maps
// its window (the best of several runs, taken in turns). Unlike bench_StartUp this counts the loading of
// each program's own libraries, and leaves out the first drawing, which follows the mapping.
// KESTREL_BENCH_PROGRAM names another Kestrel program to time, such as an older build, or several,
// separated by colons: they then take their turns with the others, so that builds with and without a
// change are compared in one run, under the same load of the machine.

#include "SettledSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Told by the X server of every window mapped as a child of the root window: a program's main window,
// or the frame a window manager puts around it.
class MapWatch {
public:
    MapWatch()
        : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, m_root,
                                                                                 XCB_CW_EVENT_MASK, &mask));
        m_ready = !error;
        std::free(error);
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool isReady() const { return m_ready; }

    // Forgets what the last program did.
    void forget() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // Waits for a window to be mapped; false when none is within `timeoutMs`.
    bool waitForMap(int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                bool mapped = false;
                if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                    mapped = map->event == m_root && !map->override_redirect;
                }
                std::free(event);
                if (mapped)
                    return true;
            }
            const qint64 left = timeoutMs - waited.elapsed();
            if (xcb_connection_has_error(m_connection) || left <= 0)
                return false;
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&readable, 1, int(left));
        }
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    bool m_ready = false;
};

// Milliseconds from starting `program` to its window mapped, or -1 when it never is. The program is
// then asked to end (Kestrel saves its settings as on a logout) and waited for.
double startMs(MapWatch& watch, const QString& program) {
    watch.forget();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    const bool mapped = watch.waitForMap(10000);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    child.terminate();
    if (!child.waitForFinished(10000))
        child.kill();
    child.waitForFinished(1000);
    return mapped ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("start-up to the mapped window: skipped, there is no X server (DISPLAY)\n");
        return 0;
    }
    MapWatch watch;
    if (!watch.isReady()) {
        std::fprintf(stderr, "bench_ProgramStart: cannot watch the X server's windows\n");
        return 1;
    }
    QTemporaryDir home;
    if (!home.isValid() || !settleHome(home.path()))
        return 1;
    QStringList programs = {QStringLiteral(BARE_PROGRAM)};
    if (qEnvironmentVariableIsSet("KESTREL_BENCH_PROGRAM"))
        programs +=
            qEnvironmentVariable("KESTREL_BENCH_PROGRAM").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    if (programs.size() == 1)
        programs.append(QStringLiteral(KESTREL_PROGRAM));
    constexpr int Runs = 60;
    QList<double> best(programs.size(), 1e9);
    for (int run = 0; run < Runs; ++run) {
        for (qsizetype i = 0; i < programs.size(); ++i) {
            const double ms = startMs(watch, programs.at(i));
            if (ms < 0) {
                std::fprintf(stderr, "%s never mapped its window\n", qPrintable(programs.at(i)));
                return 1;
            }
            best[i] = std::min(best.at(i), ms);
        }
    }
    if (programs.size() == 2) {
        std::printf("start-up to the mapped window, seen from the X server: bare Qt program %.1f ms, Kestrel "
                    "%.1f ms (%.2fx)\n",
                    best.at(0), best.at(1), best.at(1) / best.at(0));
        return 0;
    }
    std::printf("start-up to the mapped window, seen from the X server: bare Qt program %.1f ms\n",
                best.at(0));
    for (qsizetype i = 1; i < programs.size(); ++i)
        std::printf("  %s %.1f ms (%.2fx)\n", qPrintable(programs.at(i)), best.at(i),
                    best.at(i) / best.at(0));
    return 0;
}
