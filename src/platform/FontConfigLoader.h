#pragma once

#include <future>
#include <thread>

// Loads the desktop's font configuration (fontconfig's) on a thread of its own. Reading it is the
// largest single piece of work in starting a Qt window, and nothing needs it until the first window
// measures text, so it is loaded while the application sets itself up. The thread has the idle
// priority: it takes a processor only when nothing else of the program or the desktop wants it.
//
// `wait()` returns once the configuration is loaded; call it before the first window is made. On a
// busy machine the thread may not get its turn: past a short wait the configuration is then loaded on
// the caller's thread as well, and fontconfig keeps whichever load finishes first. A font used before
// `wait()` is likewise only slower, never wrong.
class FontConfigLoader {
public:
    FontConfigLoader();
    ~FontConfigLoader();
    FontConfigLoader(const FontConfigLoader&) = delete;
    FontConfigLoader& operator=(const FontConfigLoader&) = delete;

    void wait();

private:
    std::promise<void> m_loaded;
    std::future<void> m_whenLoaded = m_loaded.get_future();
    std::thread m_loading;
};
