#include "platform/FontConfigLoader.h"

#include <fontconfig/fontconfig.h>

FontConfigLoader::FontConfigLoader()
    : m_loading([] { FcInit(); }) {}

FontConfigLoader::~FontConfigLoader() {
    wait();
}

void FontConfigLoader::wait() {
    if (m_loading.joinable())
        m_loading.join();
}
