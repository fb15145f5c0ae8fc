#include "app/FontConfigLoader.h"

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <thread>
#include <utility>

namespace {

// About as long as loading takes on an idle machine: waiting longer would be slower than loading.
constexpr std::chrono::milliseconds LongestWait(10);

} // namespace

FontConfigLoader::FontConfigLoader(std::function<void()> load)
    : m_load(load ? std::move(load) : [] { FcInit(); }) {
    std::promise<void> loaded;
    m_loaded = loaded.get_future();
    std::thread([load = m_load, loaded = std::move(loaded)]() mutable {
        load();
        loaded.set_value();
    }).detach();
}

void FontConfigLoader::wait() {
    if (m_loaded.valid() && m_loaded.wait_for(LongestWait) != std::future_status::ready)
        m_load();
    m_loaded = {};
}
