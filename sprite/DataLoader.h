#pragma once

#include <atomic>

namespace sprite {

// The process-wide image-load policy: whether the image readers decode pixels now or report
// only the size. The window layer asks it, so it lives in a small library of its own
// (tess_loadpolicy) below the window layer and the sprite engine.
//
// Threads: any thread may ask or change it; the two values are atomic.
class DataLoader {
public:
    DataLoader() = delete;

    // True when images are always decoded or no container is hidden.
    static bool okToLoadImage();
    // Sets the always-load flag and answers its previous value.
    static unsigned char setAlwaysLoad(unsigned char on);

    static std::atomic<bool> g_alwaysLoad;
    // Containers that are hidden; nothing in the game changes it.
    static std::atomic<int> g_hiddenContainers;
};

} // namespace sprite
