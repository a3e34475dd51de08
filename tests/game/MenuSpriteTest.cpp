// The game menu over the shipped pictures: its layout, the codes of a press, the slide and
// the closed place after a resize.

#include "game/MenuSprite.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "tests/game/PanelTesting.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using jigsaw::MenuSprite;

namespace {

// Each test gets a fresh menu built from the shipped images and ints for a screen 768 pixels high,
// after data.giveSounds(1024, 768) has prepared the shared data.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() {
        data.giveSounds(1024, 768);
        menu = lang::adoptRef(new MenuSprite(*data.images, *data.ints, 768));
    }
    // Steps the menu until getStepsLeft reaches zero and returns the number of frames taken, which
    // the tests compare with 8. The cap of 100 frames keeps a slide that never ends from hanging
    // the test.
    static int slide(MenuSprite& m) {
        int frames = 0;
        while (m.getStepsLeft() > 0 && frames < 100) {
            panel_testing::step(m);
            ++frames;
        }
        return frames;
    }
    // A point (in the menu) where s has an opaque pixel and none of the others holds it.
    static std::pair<int, int> opaquePoint(sprite::Sprite& s,
                                           std::vector<sprite::Sprite*> const& avoid = {}) {
        // Scans row by row from the sprite's top-left corner and returns the first pixel where
        // hittestImage is true and no sprite in avoid hittests. The point is in the sprite's own
        // coordinates, which pressAt then offsets by the menu's position.
        for (int v = s.getY(); v < s.getY() + s.getHeight(); ++v)
            for (int u = s.getX(); u < s.getX() + s.getWidth(); ++u) {
                if (!s.hittestImage(u, v))
                    continue;
                bool clear = true;
                for (sprite::Sprite* other : avoid) {
                    other->getBounding();
                    clear = clear && !other->hittest(u, v);
                }
                if (clear)
                    return {u, v};
            }
        // The test is marked failed, and the point returned lies far outside the menu, so a later
        // press with it lands on nothing.
        ADD_FAILURE() << "no opaque point";
        return {-1000, -1000};
    }
    // Turns a menu-relative point into a screen point by adding the menu's x and y. It returns the
    // code that mouseDown answers.
    int pressAt(std::pair<int, int> p) {
        auto e = panel_testing::press(menu->getX() + p.first, menu->getY() + p.second);
        return menu->mouseDown(*e);
    }

    panel_testing::ShippedData data;
    lang::Ref<MenuSprite> menu;
};

// The closed menu sits at x = ints[0] and y = 768 + ints[1]. Its items stack below the toggle at x
// 0 in the order 5, 1, 2, 3, 4, 6. The expanded y satisfies expandedY + height = collapsedY + b,
// so when open the menu's bottom lies where the toggle's bottom lay when closed.
TEST_F(MenuTest, ItemsStandFromItemFiveDownWithTheMenuClosedAtTheBottom) {
    int const ints0 = (*data.ints)[0], ints1 = (*data.ints)[1];
    EXPECT_EQ(menu->getX(), ints0);
    EXPECT_EQ(menu->getY(), 768 + ints1);
    int const b = menu->getToggle().getHeight();
    int y = b;
    for (int item : {5, 1, 2, 3, 4, 6}) {
        EXPECT_EQ(menu->getItem(item).getX(), 0) << item;
        EXPECT_EQ(menu->getItem(item).getY(), y) << item;
        y += menu->getItem(item).getHeight();
    }
    EXPECT_EQ(menu->getHeight(), y);
    EXPECT_EQ(menu->getWidth(), menu->getItem(1).getWidth());
    EXPECT_EQ(menu->getExpandedY(), menu->getCollapsedY() + b - menu->getHeight());
    // Only items 3 and 4 carry an indicator.
    EXPECT_NE(menu->getIndicator(3), nullptr);
    EXPECT_NE(menu->getIndicator(4), nullptr);
    for (int item : {1, 2, 5, 6})
        EXPECT_EQ(menu->getIndicator(item), nullptr) << item;
    EXPECT_TRUE(menu->getExpandButton().visible());
    EXPECT_FALSE(menu->getCollapseButton().visible());
}

TEST_F(MenuTest, EachPressAnswersItsCode) {
    sprite::Sprite* buttons[] = {&menu->getExpandButton(), &menu->getCollapseButton()};
    // The toggle point avoids both buttons, so a press there is taken by the toggle and not by a
    // button lying over it.
    auto const togglePoint = opaquePoint(menu->getToggle(), {buttons[0], buttons[1]});
    auto const buttonPoint =
        std::make_pair(menu->getExpandButton().getX() + 1, menu->getExpandButton().getY() + 1);

    // The same press answers kMenuExpand while the menu is closed and kMenuCollapse after it has
    // been expanded and the slide has finished.
    EXPECT_EQ(pressAt(togglePoint), MenuSprite::kMenuExpand) << "toggle, closed";
    EXPECT_EQ(pressAt(buttonPoint), MenuSprite::kMenuExpand) << "expand button";
    menu->expand();
    slide(*menu);
    EXPECT_EQ(pressAt(togglePoint), MenuSprite::kMenuCollapse) << "toggle, open";
    EXPECT_EQ(pressAt(buttonPoint), MenuSprite::kMenuCollapse) << "collapse button";
    // The expand button answers -1 whatever the expanded flag says.
    menu->getCollapseButton().show(0);
    menu->getExpandButton().setState(sprite::ButtonSprite::kButtonNormal);
    ASSERT_TRUE(menu->isExpanded());
    EXPECT_EQ(pressAt(buttonPoint), MenuSprite::kMenuExpand);

    // Each item answers its own number and adds exactly one click to the count.
    int clicks = data.clicks();
    for (int item = 1; item <= 6; ++item) {
        EXPECT_EQ(pressAt(opaquePoint(menu->getItem(item))), item);
        EXPECT_EQ(data.clicks(), ++clicks) << item;
    }
    EXPECT_LT(menu->getItem(5).getY(), menu->getItem(1).getY()) << "item 5 on top";
    // A point above and left of the menu answers 0 and plays no click.
    EXPECT_EQ(pressAt({-5, -5}), 0);
    EXPECT_EQ(data.clicks(), clicks);
}

// Item 3 is the one answering kMenuEdges. Once set to kIndicatorDisabled, it answers kMenuDisabled
// with no click, and setting kIndicatorOn makes it answer kMenuEdges again.
TEST_F(MenuTest, ADisabledItemAnswersWithoutAClickAndAHiddenMenuAnswersNothing) {
    menu->setItem(MenuSprite::kMenuEdges, MenuSprite::kIndicatorDisabled);
    int const clicks = data.clicks();
    auto const edges = opaquePoint(menu->getItem(3));
    EXPECT_EQ(pressAt(edges), MenuSprite::kMenuDisabled);
    EXPECT_EQ(data.clicks(), clicks);
    menu->setItem(MenuSprite::kMenuEdges, MenuSprite::kIndicatorOn);
    EXPECT_EQ(pressAt(edges), MenuSprite::kMenuEdges);

    // After show(0), the same press answers 0 and a move reports false.
    menu->show(0);
    EXPECT_EQ(pressAt(edges), 0);
    auto move = panel_testing::press(menu->getX() + edges.first, menu->getY() + edges.second, 2);
    EXPECT_FALSE(menu->mouseMove(*move));
}

// A move over item 2 reports true and sets that item to frame 1 while the others stay at frame 0.
// A move away reports false and puts item 2 back to frame 0.
TEST_F(MenuTest, HoverFollowsThePointer) {
    auto const p = opaquePoint(menu->getItem(2));
    auto move = panel_testing::press(menu->getX() + p.first, menu->getY() + p.second, 2);
    EXPECT_TRUE(menu->mouseMove(*move));
    EXPECT_EQ(menu->getItem(2).getFrame(), 1);
    EXPECT_EQ(menu->getItem(1).getFrame(), 0);
    auto away = panel_testing::press(-100, -100, 2);
    EXPECT_FALSE(menu->mouseMove(*away));
    EXPECT_EQ(menu->getItem(2).getFrame(), 0);
}

// After the frames are set to 1 and 2, each call in the list is ignored: frames 5 and -1 are out
// of range, and items 1, 0, 7 and -3 carry no indicator. The indicators keep frames 1 and 2.
TEST_F(MenuTest, SetItemChangesOnlyTheIndicatorsWithinTheirFrames) {
    menu->setItem(3, 1);
    menu->setItem(4, 2);
    for (auto [item, frame] : {std::pair{3, 5}, {3, -1}, {1, 1}, {0, 1}, {7, 1}, {-3, 0}})
        menu->setItem(item, frame);
    EXPECT_EQ(menu->getIndicator(3)->getFrame(), 1);
    EXPECT_EQ(menu->getIndicator(4)->getFrame(), 2);
}

TEST_F(MenuTest, ASlideOfEightStepsMovesByAnEighthAndEndsOnTheDestination) {
    // The closed y is the bottom plus ints[1], so passing 700 - ints[1] puts the menu at y 700.
    menu->positionAtBottom(700 - (*data.ints)[1]);
    ASSERT_EQ(menu->getY(), 700);
    // The slide from 700 to 500 over 8 steps moves 200 / 8 = 25 pixels per step: 675, 650, and so
    // on down to 500.
    menu->setDestination(menu->getX(), 500, 8);
    std::vector<int> ys;
    for (int frame = 0; frame < 8; ++frame) {
        panel_testing::step(*menu);
        ys.push_back(menu->getY());
    }
    EXPECT_EQ(ys, (std::vector<int>{675, 650, 625, 600, 575, 550, 525, 500}));
    EXPECT_EQ(menu->getStepsLeft(), 0);
    menu->setDestination(menu->getX(), 500, 8);
    EXPECT_EQ(menu->getStepsLeft(), 0) << "the same destination starts no slide";
}

TEST_F(MenuTest, CollapsingAHiddenMenuClearsExpandedWithoutASlide) {
    menu->expand();
    // Expanding slides in 8 frames. After show(0), collapsing clears the flag but starts no slide,
    // so y stays at the expanded place.
    EXPECT_EQ(slide(*menu), 8);
    EXPECT_EQ(menu->getY(), menu->getExpandedY());
    menu->show(0);
    menu->collapse();
    EXPECT_FALSE(menu->isExpanded());
    EXPECT_EQ(menu->getStepsLeft(), 0);
    EXPECT_EQ(menu->getY(), menu->getExpandedY());
}

TEST_F(MenuTest, AfterAResizeTheMenuIsClosedAndOpensAgain) {
    // Both the same height and a smaller one close the menu at newHeight + ints[1] and reset the
    // buttons. Expanding again then takes the full 8 frames.
    for (int newHeight : {768, 600}) {
        SCOPED_TRACE(newHeight);
        menu->positionAtBottom(768);
        menu->expand();
        slide(*menu);
        menu->positionAtBottom(newHeight);
        EXPECT_EQ(menu->getY(), newHeight + (*data.ints)[1]);
        EXPECT_FALSE(menu->isExpanded());
        EXPECT_TRUE(menu->getExpandButton().visible());
        EXPECT_FALSE(menu->getCollapseButton().visible());
        menu->expand();
        EXPECT_EQ(slide(*menu), 8);
        EXPECT_EQ(menu->getY(), menu->getExpandedY());
    }
    // A resize in the middle of a slide ends it at the new closed place.
    menu->positionAtBottom(768);
    menu->expand();
    // One step puts the menu in mid-slide before the resize.
    panel_testing::step(*menu);
    menu->positionAtBottom(500);
    EXPECT_EQ(menu->getStepsLeft(), 0);
    slide(*menu);
    EXPECT_EQ(menu->getY(), 500 + (*data.ints)[1]);
}

} // namespace
