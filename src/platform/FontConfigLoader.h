#pragma once

#include <thread>

// Loads the desktop's font configuration (fontconfig's) on a thread of its own. Reading it is the
// largest single piece of work in starting a Qt window, and nothing needs it until the first window
// measures text, so it is loaded while the application sets itself up. `wait()` (or destruction)
// returns once it is loaded; call it before the first window is made. Loading twice is harmless:
// fontconfig keeps whichever configuration it finished first, so a font used before `wait()` is only
// slower, never wrong.
class FontConfigLoader {
public:
    FontConfigLoader();
    ~FontConfigLoader();
    FontConfigLoader(const FontConfigLoader&) = delete;
    FontConfigLoader& operator=(const FontConfigLoader&) = delete;

    void wait();

private:
    std::thread m_loading;
};
