/*
 * Checks the image-decoding gate. Decoding is refused only while always-load is 0 and
 * g_hiddenContainers is non-zero. setAlwaysLoad returns the previous setting, which starts at 1.
 */
#include "sprite/DataLoader.h"

#include <gtest/gtest.h>

using sprite::DataLoader;

TEST(DataLoader, DecodesUnlessAlwaysLoadIsOffAndAContainerIsHidden) {
    EXPECT_TRUE(DataLoader::okToLoadImage()); // initial values
    EXPECT_EQ(DataLoader::setAlwaysLoad(0), 1);
    EXPECT_TRUE(DataLoader::okToLoadImage()); // no hidden container
    DataLoader::g_hiddenContainers = 1;
    EXPECT_FALSE(DataLoader::okToLoadImage());
    EXPECT_EQ(DataLoader::setAlwaysLoad(1), 0);
    EXPECT_TRUE(DataLoader::okToLoadImage());
    // Resets the shared global so that later tests see no hidden container.
    DataLoader::g_hiddenContainers = 0;
}
