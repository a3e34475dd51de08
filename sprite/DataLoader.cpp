/*
 * Keeps the process-wide image-load policy in two atomics: images load when always-load is on or
 * no container is hidden.
 */
#include "sprite/DataLoader.h"

namespace sprite {

std::atomic<bool> DataLoader::g_alwaysLoad{true};
std::atomic<int> DataLoader::g_hiddenContainers{0};

bool DataLoader::okToLoadImage() {
    return g_alwaysLoad.load() || g_hiddenContainers.load() == 0;
}

unsigned char DataLoader::setAlwaysLoad(unsigned char on) {
    return g_alwaysLoad.exchange(on != 0) ? 1 : 0;
}

} // namespace sprite
