// Presses and pointer moves reach the gallery through the canvas's queue on its input thread
// while its render thread steps and draws the frames and its disk thread reads the categories: the
// tabs, thumbnails and buttons that they touch are changed under the canvas lock (run under tsan).

#include "game/GallerySprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "tests/game/BoardTesting.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using GalleryInput = board_testing::Board;

lang::Ref<window::Event> mouse(int id, int x, int y) {
    auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
    e->x = x;
    e->y = y;
    return e;
}

TEST_F(GalleryInput, TabPressesAndPointerMovesWhileFramesRunDoNotRace) {
    jigsaw::GallerySprite* gallery = canvas->getGallery();
    ASSERT_NE(gallery, nullptr);
    ASSERT_GE(gallery->getCategoryCount(), 2) << "the sample packs' categories";
    run();
    for (int i = 0; i < 40; ++i) {
        int const tab = (i + 1) % 2;
        auto const [x, y] = sprite::underCanvasLock(*canvas, [&] {
            sprite::ButtonSprite* t = gallery->getTab(tab);
            return std::make_pair(gallery->getX() + t->getX() + t->getWidth() / 2,
                                  gallery->getY() + t->getY() + t->getHeight() / 2);
        });
        canvas->setEvent(mouse(window::Event::kMouseMove, x, y).get());
        canvas->setEvent(mouse(window::Event::kMouseDown, x, y).get());
        ASSERT_TRUE(handled()) << "press " << i;
        ASSERT_TRUE(diskDone()) << "press " << i;
        sprite::CanvasLock lock(*canvas);
        EXPECT_EQ(gallery->getCurCategory(), tab) << "press " << i;
    }
}

} // namespace
