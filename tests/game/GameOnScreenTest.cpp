// The game's own window on a virtual X server (run by the test program's ".onscreen" CTest
// test), made as main makes it and driven by xdotool: the splash, the gallery, the start panel
// and a cut board reach the screen. Each screen is kept as a PNG in the build folder.
#include "core/ResourceFile.h"
#include "core/String.h"
#include "game/GallerySprite.h"
#include "game/JigsawCanvas.h"
#include "game/MyFrame.h"
#include "game/PieceSprite.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "host/EventLoop.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/LoopPump.h"
#include "tests/support/OnScreenFixture.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/ScreenCapture.h"
#include "tests/support/TempFolder.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using host::EventLoop;
using jigsaw::JigsawCanvas;
using tess_test::pumpUntil;
using tess_test::xdotool;

namespace {

constexpr int kScreenWidth = 1024; // the virtual server's screen (tests/support/onscreen.sh)
constexpr int kScreenHeight = 768;

// Channels within `tolerance` of each other, alpha left out.
bool near(uint32_t a, uint32_t b, int tolerance) {
    return tess_test::rgbDistance(a, b) <= tolerance;
}

class GameOnScreen : public tess_test::OnScreenFixture {
protected:
    void SetUp() override {
        OnScreenFixture::SetUp();
        if (IsSkipped())
            return;
        lang::setResourceDLL("Jigsaw.dll");
    }
    void TearDown() override {
        if (frame) {
            frame->quit();
            pumpUntil([] { return EventLoop::quitRequested(); });
            frame = nullptr;
        }
        OnScreenFixture::TearDown();
    }

    // Where the window's content lies on the screen: the window is centred and has no frame.
    int left() { return (kScreenWidth - frame->getSize().width) / 2; }
    int top() { return (kScreenHeight - frame->getSize().height) / 2; }

    bool screen(std::vector<uint32_t>& out) {
        return tess_test::readScreen(left(), top(), frame->getSize().width, frame->getSize().height,
                                     out);
    }
    void keep(std::string const& name, std::vector<uint32_t> const& shown) {
        EXPECT_TRUE(tess_test::writeArgbPng("game-onscreen-" + name + ".png", shown.data(),
                                            frame->getSize().width, frame->getSize().height,
                                            frame->getSize().width));
    }

    // Runs the loop until the screen shows what the canvas composed in its back buffer, and
    // keeps that screen.
    bool showsTheCanvas(std::string const& name) {
        std::vector<uint32_t> shown;
        bool const same = pumpUntil([&] {
            window::Image* back = canvas->getBackImage();
            if (back == nullptr || !screen(shown))
                return false;
            int const w = frame->getSize().width, h = frame->getSize().height;
            uint32_t const* pixels = back->getImageBuffer();
            int const stride = back->getImageBufferWidth() / 4;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!underThePointer(x, y) &&
                        !near(shown[size_t(y) * size_t(w) + size_t(x)],
                              pixels[size_t(y) * size_t(stride) + size_t(x)], 2))
                        return false;
            return true;
        });
        keep(name, shown);
        return same;
    }

    // What the game shows, read under the canvas lock.
    bool until(std::function<bool()> const& done) {
        return pumpUntil([&] { return sprite::underCanvasLock(*canvas, done); });
    }
    template <class F>
    auto read(F f) {
        return sprite::underCanvasLock(*canvas, f);
    }

    // The server draws the pointer into its screen: the box it may cover is left out.
    bool underThePointer(int x, int y) const {
        return x >= pointerX - 4 && x < pointerX + 36 && y >= pointerY - 4 && y < pointerY + 36;
    }
    bool click(int x, int y) {
        pointerX = x;
        pointerY = y;
        return xdotool({"mousemove", "--sync", std::to_string(left() + x),
                        std::to_string(top() + y), "click", "1"});
    }

    TempFolder folder;
    ScopedEnv config{"XDG_CONFIG_HOME", folder.path("cfg").c_str()};
    ScopedResourceStore store{TESS_RESOURCES_DIR};
    piece_testing::PieceStaticsGuard guard;
    lang::Ref<jigsaw::MyFrame> frame;
    JigsawCanvas* canvas = nullptr;
    int pointerX = 0; // in the window; the server starts with it at the screen's centre
    int pointerY = 0;
};

TEST_F(GameOnScreen, TheSplashTheGalleryTheStartPanelAndACutBoard) {
    // The splash: its picture's top band, where neither the logo nor the overlay go, halfway
    // through the two seconds.
    frame = lang::adoptRef(new jigsaw::MyFrame);
    auto picture =
        lang::adoptRef(new window::Image(lang::String(TESS_RESOURCES_DIR) + "/loading.png"));
    ASSERT_TRUE(picture->valid());
    std::vector<uint32_t> splash;
    bool splashSeen = false;
    int const timer = EventLoop::addTimer(1000, [&] {
        if (splashSeen || !screen(splash))
            return;
        splashSeen = true;
    });
    ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, -1024, -768)));
    EventLoop::removeTimer(timer);
    ASSERT_TRUE(splashSeen);
    keep("splash", splash);
    int const w = frame->getSize().width, h = frame->getSize().height;
    int const sx = (w - picture->getWidth()) / 2, sy = (h - picture->getHeight()) / 2;
    uint32_t const* expected = picture->getImageBuffer();
    int const stride = picture->getImageBufferWidth() / 4;
    int differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < picture->getWidth(); ++x)
            differ += near(splash[size_t(sy + y) * size_t(w) + size_t(sx + x)],
                           expected[size_t(y) * size_t(stride) + size_t(x)], 8)
                          ? 0
                          : 1;
    EXPECT_EQ(differ, 0) << "pixels of the splash's top band that differ";
    canvas = static_cast<JigsawCanvas*>(frame->getCanvas());
    ASSERT_NE(canvas, nullptr);
    pointerX = kScreenWidth / 2 - left();
    pointerY = kScreenHeight / 2 - top();

    // The gallery, once its first thumbnail is on the page.
    jigsaw::GallerySprite* gallery = nullptr;
    ASSERT_TRUE(until([&] {
        gallery = canvas->getGallery();
        return canvas->isStarted() && gallery != nullptr && gallery->visible() &&
               gallery->getThumbnail(0) != nullptr && gallery->getThumbnail(0)->visible();
    }));
    EXPECT_TRUE(showsTheCanvas("gallery"));

    // A click on the first thumbnail: the start panel with the cut preview.
    auto [thumbX, thumbY] = read([&] {
        jigsaw::ThumbnailSprite* first = gallery->getThumbnail(0);
        return std::pair{gallery->getX() + first->getX() + 8, gallery->getY() + first->getY() + 8};
    });
    ASSERT_TRUE(click(thumbX, thumbY));
    jigsaw::StartDialog* start = nullptr;
    ASSERT_TRUE(until([&] {
        start = static_cast<jigsaw::StartDialog*>(canvas->getSlot(JigsawCanvas::kSlotStartDialog));
        return start->visible() && start->getY() == h - start->getHeight() &&
               canvas->getSlot(JigsawCanvas::kSlotCutPreview) != nullptr;
    }));
    EXPECT_TRUE(showsTheCanvas("start-panel"));

    // Start: the pieces cut and scattered on the board.
    auto [startX, startY] = read([&] {
        sprite::ButtonSprite* button = start->getStartButton();
        return std::pair{start->getX() + button->getX() + button->getWidth() / 2,
                         start->getY() + button->getY() + button->getHeight() / 2};
    });
    ASSERT_TRUE(click(startX, startY));
    ASSERT_TRUE(until([&] {
        return canvas->getState() == JigsawCanvas::kStatePlaying &&
               canvas->getPieceThread() == nullptr;
    }));
    EXPECT_EQ(read([&] { return canvas->getPieces().size(); }),
              read([] { return jigsaw::PieceSprite::getRows() * jigsaw::PieceSprite::getCols(); }));
    EXPECT_TRUE(showsTheCanvas("board"));
}

} // namespace
