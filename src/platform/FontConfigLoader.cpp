#include "platform/FontConfigLoader.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>

namespace {

// About as long as loading takes on an idle machine: waiting longer would be slower than loading.
constexpr std::chrono::milliseconds LongestWait(10);

} // namespace

FontConfigLoader::FontConfigLoader()
    : m_loading([this] {
        // Where the idle priority is refused, the thread loads at the usual one.
        const sched_param unused{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &unused);
        FcInit();
        m_loaded.set_value();
    }) {}

FontConfigLoader::~FontConfigLoader() {
    m_loading.join();
}

void FontConfigLoader::wait() {
    if (m_whenLoaded.valid() && m_whenLoaded.wait_for(LongestWait) != std::future_status::ready)
        FcInit();
    m_whenLoaded = {};
}
