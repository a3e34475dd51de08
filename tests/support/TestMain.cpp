#include <gtest/gtest.h>

#include <cstdlib>

// Tests run headless: SDL uses its dummy video and audio drivers unless a test says otherwise.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
