#pragma once

#include <functional>
#include <future>

// Loads the desktop's font configuration (fontconfig's) on a thread of its own. Reading it is the
// largest single piece of work in starting a Qt window, and nothing needs it until the first window
// measures text, so it is loaded while the application sets itself up (bench_ProgramStart shows the
// gain). The thread runs at the program's own priority: at the idle priority, a machine whose
// processors are busy gave it no turn, and start-up waited for it (bench_StartUp measures both).
//
// `wait()` returns once the configuration is loaded; call it before the first window is made. On a
// busy machine the thread may not get its turn: past a short wait the configuration is then loaded on
// the caller's thread as well, and fontconfig keeps whichever load finishes first. A font used before
// `wait()` is likewise only slower, never wrong. The thread is never waited for at exit: a thread that
// has not had its turn by then ends with the program.
class FontConfigLoader {
public:
    // `load` loads the configuration (FcInit by default); it may run on both threads at once.
    explicit FontConfigLoader(std::function<void()> load = {});
    FontConfigLoader(const FontConfigLoader&) = delete;
    FontConfigLoader& operator=(const FontConfigLoader&) = delete;

    void wait();

private:
    std::function<void()> m_load;
    std::future<void> m_loaded;
};
