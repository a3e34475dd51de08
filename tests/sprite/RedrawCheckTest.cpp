// The generic redraw check: a scripted scene runs tick by tick on a headless canvas, and after
// every tick the back buffer and the window must show exactly what drawing the whole scene
// from scratch shows. Any area that a change forgets to mark, or that the redraw draws
// outside its region, shows up as a difference here.

#include "core/Ref.h"
#include "sprite/AnimateSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/Sprite.h"
#include "tests/sprite/CanvasFixtures.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using canvas_test::CanvasHarness;
using canvas_test::edgedImage;
using canvas_test::pictureSprite;
using lang::Ref;
using sprite::AnimateSprite;
using sprite::FancyContainer;
using sprite::Sprite;
using util::RectangleNM;

namespace {

// What happens before one tick.
struct Step {
    // Used only in the failure message that names the step.
    std::string name;
    // Runs just before its tick, so anything it captures must live until runScene returns.
    std::function<void()> act;
};

// Runs one tick per step (and one first tick with nothing done) and compares after each;
// stops at the first difference, naming the tick and its step.
::testing::AssertionResult runScene(CanvasHarness& h, std::string const& scene,
                                    std::vector<Step> const& steps) {
    // The first tick draws the starting scene with no step, so a fault in the first full draw is
    // reported as tick 0.
    h.tick();
    // Each tick passes showsScene a name unique to its scene and tick, such as
    // "overlap_background_tick3".
    if (auto r = h.showsScene(scene + "_tick0"); !r)
        return r << "\n  scene " << scene << ", tick 0 (first frame)";
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        h.tick();
        std::string const name = scene + "_tick" + std::to_string(i + 1);
        // Returning at the first difference keeps later ticks, which build on a wrong frame, from
        // piling on further reports.
        if (auto r = h.showsScene(name); !r)
            return r << "\n  scene " << scene << ", tick " << i + 1 << ", step \"" << steps[i].name
                     << "\"";
    }
    return ::testing::AssertionSuccess();
}

// An opaque sprite over the whole canvas, in slot 0.
void putBackground(CanvasHarness& h) {
    auto image = sprite_test::makeImage(h.width(), h.height(), [](int x, int y) {
        // Red follows x times 3 and green y times 5, each wrapped to 8 bits, with alpha 0xFF. The
        // pattern changes along both axes, so a region restored from the wrong place shows up, and
        // no canvas pixel is left uncovered.
        return 0xFF000000u | uint32_t((x * 3) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | 0x40u;
    });
    h.put(0, pictureSprite(image, 0, 0));
}

Ref<AnimateSprite> animated(int cells, int w, int h, int x, int y) {
    // The sheet holds the cells side by side, cells times w wide; each cell's red is 40 plus 50
    // times its index (90 for cell 1), so the frames can be told apart.
    auto sheet = sprite_test::makeImage(cells * w, h, [w](int px, int py) {
        int const cell = px / w;
        // Each cell's left column and the sheet's top row get alpha 0x90 and the rest 0xFF, so the
        // sprite has translucent edges that blend with whatever lies under them.
        bool const rim = px % w == 0 || py == 0;
        return (rim ? 0x90000000u : 0xFF000000u) | uint32_t(40 + cell * 50) << 16 | 0x80A0u;
    });
    sheet->setHasAlpha(1);
    auto s = lang::adoptRef(new AnimateSprite(sheet, cells, 1));
    s->setPosition(x, y);
    return s;
}

// A piece-like sprite: its shadow, drawn with drawImageShadow 4 pixels down and right, is
// part of its bounds.
class ShadowedSprite : public Sprite {
public:
    static constexpr int kShadow = 4;
    // The base rectangle grows by 4 on the right and bottom, so the area marked when the piece
    // moves covers the shadow too; without it the old shadow would lie outside the marked area.
    util::RectangleNM* getBounding() override {
        util::RectangleNM* b = Sprite::getBounding();
        b->width += kShadow;
        b->height += kShadow;
        return b;
    }
    void drawSprite(window::Graphics& g) override {
        if (!image || !visibleNow())
            return;
        // The shadow goes first so the image is drawn over the part of the shadow it overlaps.
        g.drawImageShadow(*image, x + kShadow, y + kShadow);
        g.drawImage(*image, x, y);
    }
};

// ---- the scenes

class RedrawCheck : public ::testing::TestWithParam<bool> {
protected:
    // Each scene runs over an opaque background sprite and again with fillDirty instead.
    void SetUp() override {
        // When the parameter is true the canvas fills dirty areas itself and no background is put;
        // when false, slot 0 holds the opaque background.
        if (GetParam())
            h.canvas().setFillDirty(true);
        else
            putBackground(h);
    }
    std::string scene(char const* name) const {
        // The suffix keeps the scene names of the two runs apart.
        return std::string(name) + (GetParam() ? "_filled" : "_background");
    }
    CanvasHarness h;
};

TEST_P(RedrawCheck, OverlappingSpritesMovedHiddenShownResizedReimagedAndClipped) {
    // Three overlapping edged sprites sit in slots 1 to 3. The steps go through hiding and
    // showing, resizing, re-imaging, clipping and moving partly off the canvas, and each of these
    // marks a different set of areas.
    auto a = pictureSprite(edgedImage(60, 40, 0xC03030), 30, 30);
    auto b = pictureSprite(edgedImage(50, 50, 0x30C030), 60, 45);
    auto c = pictureSprite(edgedImage(40, 70, 0x3030C0), 80, 20);
    h.put(1, a);
    h.put(2, b);
    h.put(3, c);
    EXPECT_TRUE(runScene(
        h, scene("overlap"),
        {
            {"move a under b", [&] { a->movePosition(7, 5); }},
            {"hide b", [&] { b->show(0); }},
            {"move a while b is hidden", [&] { a->movePosition(-3, 9); }},
            {"show b", [&] { b->show(1); }},
            {"grow c", [&] { c->setSize(60, 80); }},
            {"shrink c back", [&] { c->setSize(40, 70); }},
            {"re-image a smaller", [&] { a->setImage(edgedImage(20, 20, 0xE0E020)); }},
            {"clip b", [&] { b->setClip(lang::adoptRef(new RectangleNM(70, 50, 20, 30))); }},
            {"move the clipped b", [&] { b->movePosition(5, 0); }},
            {"unclip b", [&] { b->setClip(nullptr); }},
            {"a half off the left edge", [&] { a->setPosition(-10, 100); }},
            {"c off the bottom right", [&] { c->setPosition(h.width() - 20, h.height() - 30); }},
            {"move everything",
             [&] {
                 a->movePosition(3, 3);
                 b->movePosition(-4, 2);
                 c->movePosition(-30, -30);
             }},
        }));
}

TEST_P(RedrawCheck, FrameRunsGlidesAndAFadeToZeroOverOthers) {
    auto under = pictureSprite(edgedImage(80, 60, 0x20A0A0), 40, 40);
    auto runner = animated(4, 30, 30, 10, 10);
    // The runner is set to step through its frames, so the empty "frames run" ticks below still
    // change what it shows.
    runner->setFrameStep(1, 1);
    auto glider = animated(2, 25, 25, 150, 20);
    auto fader = animated(1, 70, 50, 60, 60);
    // Alpha 200 makes the fader translucent, so the sprites under it show through and must be
    // redrawn beneath it.
    fader->setAlpha(200);
    h.put(1, under);
    h.put(2, runner);
    h.put(3, glider);
    h.put(4, fader);
    std::vector<Step> steps{
        {"glide to the lower left", [&] { glider->setDestination(20, 120, 9); }},
        {"fade the translucent sprite to 0", [&] { fader->setAlphaDestination(0, 6, 1); }},
    };
    // Fourteen ticks with nothing done let the glide and the fade started above go on by
    // themselves.
    for (int i = 0; i < 14; ++i)
        steps.push_back({"frames run", [] {}});
    steps.push_back({"glide back over the others", [&] { glider->setDestination(70, 50, 5); }});
    for (int i = 0; i < 7; ++i)
        steps.push_back({"frames run", [] {}});
    EXPECT_TRUE(runScene(h, scene("animation"), steps));
}

TEST_P(RedrawCheck, ContainersInContainersWithChildrenMovingRemovedAndReordered) {
    // Nesting checks that areas marked by children two containers deep reach the canvas where
    // those children actually appear.
    auto outer = lang::adoptRef(new FancyContainer(150, 110));
    outer->setPosition(30, 20);
    auto inner = lang::adoptRef(new FancyContainer(70, 50));
    inner->setPosition(60, 40);
    auto x = pictureSprite(edgedImage(30, 30, 0xD06020), 10, 10);
    auto y = pictureSprite(edgedImage(40, 20, 0x2060D0), 130, 60);
    auto z = pictureSprite(edgedImage(30, 30, 0x60D020), 20, 15);
    outer->add(x);
    outer->add(y, x);
    outer->add(inner, y);
    inner->add(z);
    auto above = pictureSprite(edgedImage(40, 40, 0xA0A0A0), 160, 100);
    // The sprite in slot 3 stays over the outer container, and the last step moves the container
    // under it.
    h.put(2, outer);
    h.put(3, above);
    EXPECT_TRUE(runScene(h, scene("containers"),
                         {
                             {"y moves across the outer edge", [&] { y->movePosition(15, 3); }},
                             {"z moves across the inner edge", [&] { z->movePosition(50, 20); }},
                             {"hide the outer container", [&] { outer->show(0); }},
                             {"x moves while it is hidden", [&] { x->movePosition(20, 20); }},
                             {"show the outer container", [&] { outer->show(1); }},
                             {"move the inner container", [&] { inner->movePosition(-40, -10); }},
                             {"remove y", [&] { outer->remove(y); }},
                             {"x above the inner container", [&] { outer->add(x, inner); }},
                             {"x back to the bottom", [&] { outer->add(x); }},
                             {"move the outer container under the slot above it",
                              [&] { outer->movePosition(40, 30); }},
                             {"remove z", [&] { inner->remove(z); }},
                         }));
}

TEST_P(RedrawCheck, TwoDistantChangesInOneTickWithASpriteBetween) {
    // Two small sprites at opposite corners and a larger one between them: a change at each corner
    // in one tick gives two marked areas far apart, and the middle sprite must come out right
    // whether or not it is redrawn.
    auto left = pictureSprite(edgedImage(20, 20, 0xF04040), 5, 5);
    auto right = pictureSprite(edgedImage(20, 20, 0x40F040), 200, 140);
    auto between = pictureSprite(edgedImage(60, 40, 0x4040F0), 90, 60);
    h.put(1, left);
    h.put(2, between);
    h.put(3, right);
    EXPECT_TRUE(runScene(h, scene("distant"),
                         {
                             {"both corners move",
                              [&] {
                                  left->movePosition(4, 3);
                                  right->movePosition(-4, -3);
                              }},
                             {"both corners change again, the middle one too",
                              [&] {
                                  // This tick mixes a re-image, a hide and a move, one in each of
                                  // the three places.
                                  left->setImage(edgedImage(25, 15, 0xF0F040));
                                  right->show(0);
                                  between->movePosition(1, 1);
                              }},
                         }));
}

TEST_P(RedrawCheck, APieceLikeSpriteWithItsShadowInsideItsBounds) {
    // The piece overlaps the other sprite so its shadow falls on it, and each drag must restore
    // the other sprite's pixels under the old shadow.
    auto piece = lang::adoptRef(new ShadowedSprite);
    piece->setImage(edgedImage(40, 30, 0xE0C080));
    piece->setPosition(50, 50);
    auto other = pictureSprite(edgedImage(50, 50, 0x8080E0), 70, 60);
    h.put(1, other);
    h.put(2, piece);
    EXPECT_TRUE(runScene(h, scene("shadow"),
                         {
                             {"drag the piece", [&] { piece->movePosition(7, 5); }},
                             {"drag the piece again", [&] { piece->movePosition(7, 5); }},
                             {"drop it over the other", [&] { piece->setPosition(75, 70); }},
                             {"the other moves under it", [&] { other->movePosition(-6, 4); }},
                         }));
}

TEST_P(RedrawCheck, CanvasMarksAndAResize) {
    auto a = pictureSprite(edgedImage(50, 40, 0xC0A030), 20, 20);
    h.put(1, a);
    std::vector<Step> steps{
        {"changed(rect)",
         [&] {
             // Marks an area where nothing has changed; the redraw there must still match.
             RectangleNM r(30, 30, 100, 20);
             h.canvas().changed(r);
         }},
        {"changed(null)", [&] { h.canvas().changed(nullptr); }},
        {"resize to the same size", [&] { h.resizeCanvas(h.width(), h.height()); }},
        {"resize smaller", [&] { h.resizeCanvas(h.width() - 40, h.height() - 30); }},
        {"move after the resize", [&] { a->movePosition(9, 9); }},
    };
    if (!GetParam()) // the background sprite keeps covering the smaller canvas
        steps.push_back({"nothing", [] {}});
    EXPECT_TRUE(runScene(h, scene("marks"), steps));
}

// A seeded script over sprites in slots and in containers: moves, visibility, alpha, frames,
// z order and removals, for hundreds of ticks.
TEST_P(RedrawCheck, ASeededRandomScript) {
    // Each parameter has its own fixed seed, so a failing script replays the same way every run.
    std::mt19937 random(GetParam() ? 20260 : 1213);
    // pick(n) gives 0 to n - 1 by taking the generator's output modulo n.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<Ref<Sprite>> sprites;
    std::vector<Ref<AnimateSprite>> animations;
    std::vector<Ref<FancyContainer>> containers;
    for (int i = 0; i < 3; ++i) {
        // Containers go in slots 5, 9 and 13, each 60 to 139 wide and 50 to 109 high.
        auto c = lang::adoptRef(new FancyContainer(60 + pick(80), 50 + pick(60)));
        c->setPosition(pick(h.width() - 40), pick(h.height() - 40));
        containers.push_back(c);
        h.put(5 + i * 4, c);
    }
    // Container 2 was put in slot 13 as well; clearing that slot leaves it only inside container
    // 0.
    containers[0]->add(containers[2]); // a container inside a container
    h.put(13, nullptr);
    for (int i = 0; i < 34; ++i) {
        Ref<Sprite> s;
        // Every third sprite is animated and is also kept in animations for frame steps; the rest
        // are pictures placed up to 10 pixels off the top and left edges.
        if (i % 3 == 0) {
            auto a = animated(1 + pick(3), 10 + pick(30), 10 + pick(30), pick(h.width()),
                              pick(h.height()));
            a->setFrameStep(1, 1);
            animations.push_back(a);
            s = a;
        } else {
            s = pictureSprite(edgedImage(8 + pick(40), 8 + pick(40), random() & 0xFFFFFF),
                              pick(h.width()) - 10, pick(h.height()) - 10);
        }
        sprites.push_back(s);
        if (i < 12)
            h.put(1 + i + (i >= 4) + (i >= 7) + (i >= 10), s); // slots around the containers
        else
            containers[pick(3)]->add(s);
    }
    std::vector<Step> steps;
    // Every random choice is made here while the 300 steps are built, so the script is fixed
    // before the first tick; the lambdas capture raw pointers that the Ref vectors keep alive.
    for (int t = 0; t < 300; ++t) {
        int const what = pick(8);
        Sprite* s = sprites[size_t(pick(int(sprites.size())))];
        switch (what) {
        case 0:
        // A move has two chances in eight, shifting each axis by -10 to 10.
        case 1: {
            int const dx = pick(21) - 10, dy = pick(21) - 10;
            steps.push_back({"move", [s, dx, dy] { s->movePosition(dx, dy); }});
            break;
        }
        case 2: {
            unsigned char const on = pick(2);
            steps.push_back({"visibility", [s, on] { s->show(on); }});
            break;
        }
        case 3: {
            int const alpha = pick(256);
            steps.push_back({"alpha", [s, alpha] { s->setAlpha(alpha); }});
            break;
        }
        case 4: {
            // animations is never empty, because sprites 0, 3, 6 and so on are animated.
            AnimateSprite* a = animations[size_t(pick(int(animations.size())))];
            int const frame = pick(3);
            steps.push_back({"frame", [a, frame] { a->setFrame(frame); }});
            break;
        }
        case 5: {
            FancyContainer* c = containers[size_t(pick(3))];
            steps.push_back({"z order in a container", [c] {
                                 // Re-adds the child at the last index to move it in the z order;
                                 // a container with fewer than two children is left as it is.
                                 if (c->getChildCount() > 1)
                                     c->add(c->elementAt(c->getChildCount() - 1));
                             }});
            break;
        }
        case 6: {
            FancyContainer* c = containers[size_t(pick(3))];
            int const dx = pick(11) - 5, dy = pick(11) - 5;
            steps.push_back({"move a container", [c, dx, dy] { c->movePosition(dx, dy); }});
            break;
        }
        default: {
            FancyContainer* c = containers[size_t(pick(3))];
            // Removed children are never added back, so containers can only shrink: a removal from
            // an empty one does nothing, and later steps may still move a removed sprite.
            steps.push_back({"removal from a container", [c] {
                                 if (c->getChildCount() > 0)
                                     c->remove(c->elementAt(0));
                             }});
            break;
        }
        }
    }
    EXPECT_TRUE(runScene(h, scene("random"), steps));
}

// Bool() runs each scene once with fillDirty and once over the background sprite, and names each
// run after its case.
INSTANTIATE_TEST_SUITE_P(BackgroundOrFill, RedrawCheck, ::testing::Bool(), [](auto const& param) {
    return std::string(param.param ? "FillDirty" : "BackgroundSprite");
});

} // namespace
