/*
 * Builds a headless scene around a TestCanvas and checks what it shows. CanvasHarness creates a
 * frame, lays the canvas over all of it and runs one idle pass, so the back buffer exists before
 * any test uses it. Tests then fill slots with put, advance with tick, and call showsScene.
 * showsScene redraws the background and every slot sprite that meets the canvas into a fresh
 * image, then compares that image with the canvas's back buffer and with the frame's window
 * pixels. edgedImage and pictureSprite build sprites whose rim alpha differs from their inside.
 */
#include "tests/sprite/CanvasFixtures.h"

#include "sprite/Sprite.h"
#include "tests/sprite/SpriteFixtures.h"
#include "tests/support/PixelCheck.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ShadowBuffer.h"

namespace canvas_test {

CanvasHarness::CanvasHarness(int width, int height)
    : m_width(width), m_height(height), m_frame(new window::Frame),
      m_canvas(lang::adoptRef(new TestCanvas)) {
    m_frame->create(nullptr, util::RectangleNM(0, 0, width, height));
    m_frame->show(1);
    m_canvas->create(m_frame.get(), util::RectangleNM(0, 0, width, height));
    m_canvas->setBackground(window::Color(0x30, 0x40, 0x50));
    m_canvas->show(1);
    // Twenty empty slots, so put takes slot numbers 0 to 19.
    m_canvas->slotArray().setSize(20);
    m_frame->idle(); // the first draw: the window context and the back buffer
}

CanvasHarness::~CanvasHarness() {
    // The canvas is destroyed and dropped while its frame still exists; m_frame is released only
    // after this body.
    m_canvas->destroy();
    m_canvas = nullptr;
}

void CanvasHarness::put(int slot, sprite::SpriteBase* s) {
    // putInSlot keeps the reference it is handed, so a fresh one is retained and detached for it,
    // and the caller's own Ref stays valid.
    m_canvas->putInSlot(slot, lang::retainRef(s).detach());
}

void CanvasHarness::resizeCanvas(int w, int h) {
    m_canvas->resize(w, h);
    // Only the recorded size changes with the canvas; sceneFromScratch and showsScene then build
    // and compare images at the new size, while the frame keeps its size.
    m_width = w;
    m_height = h;
}

void CanvasHarness::tick() {
    // Same order as the render loop: advance the animation state, then redraw.
    m_canvas->nextFrame();
    m_canvas->doUpdate();
}

std::vector<uint32_t> CanvasHarness::sceneFromScratch() {
    auto image = lang::adoptRef(new window::Image(m_width, m_height, 2, 1));
    // The graphics is adopted here and disposed before the pixels are read.
    auto g = lang::adoptRef(image->getGraphics());
    g->setColor(m_canvas->getBackground());
    g->fillRect(0, 0, m_width, m_height);
    util::RectangleNM const all(0, 0, m_width, m_height);
    sprite::SpriteArray& slots = m_canvas->slotArray();
    for (int i = 0; i < slots.length(); ++i) {
        sprite::SpriteBase* s = slots[i];
        // Empty slots are skipped, as are sprites wholly off the canvas, e.g. one bounded by (250,
        // 0, 260, 10) on a 240-wide canvas.
        if (s && !s->getBounding()->intersection(all).isEmpty())
            s->drawSprite(*g);
    }
    g->dispose();
    return sprite_test::pixelsOf(*image);
}

::testing::AssertionResult CanvasHarness::showsScene(std::string const& name) {
    std::vector<uint32_t> const expected = sceneFromScratch();
    // Null until the canvas has drawn once.
    window::Image* back = m_canvas->getBackImage();
    if (!back)
        return ::testing::AssertionFailure() << name << ": no back buffer";
    // The row width divided by 4 is passed as the stride in 32-bit pixels, since the buffer's rows
    // may be wider than m_width.
    auto result =
        tess_test::pixelsMatch(name + ".back", back->getImageBuffer(),
                               back->getImageBufferWidth() / 4, expected, m_width, m_height);
    // A back-buffer mismatch is reported alone; the window is compared only when the back buffer
    // is right.
    if (!result)
        return result;
    // The window's pixels carry no meaning in their alpha bytes: colours only.
    window::ShadowBuffer* window = m_frame->topLevelWindow();
    std::vector<uint32_t> shown, colours;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            shown.push_back(window->getPixels()[y * window->getRowWords() + x] | 0xFF000000u);
    for (uint32_t p : expected)
        colours.push_back(p | 0xFF000000u);
    return tess_test::pixelsMatch(name + ".window", shown.data(), m_width, colours, m_width,
                                  m_height);
}

lang::Ref<window::Image> edgedImage(int w, int h, uint32_t rgb) {
    auto image = sprite_test::makeImage(w, h, [=](int x, int y) {
        bool const rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        // For w = 30, columns 0 and 29 get alpha 0x80, inner pixels 0xFF; only the low 24 bits of
        // rgb are kept.
        return (rim ? 0x80000000u : 0xFF000000u) | (rgb & 0xFFFFFFu);
    });
    // Marks the image as carrying alpha, so its rim alpha is taken into account when it is drawn.
    image->setHasAlpha(1);
    return image;
}

lang::Ref<sprite::Sprite> pictureSprite(window::Image* image, int x, int y) {
    auto s = lang::adoptRef(new sprite::Sprite());
    s->setImage(image);
    s->setPosition(x, y);
    return s;
}

} // namespace canvas_test
