/*
 * Tests for the jigsaw board's sprites: the canvas's click sound, the cut preview, the push ring,
 * the magnifier, the board's stacking of a carried group, and the picture preview's size button.
 * Each test draws sprites onto images made by picture() and compares the pixels it reads back
 * through pixelsOf or pixelAt. The tests change static PieceSprite state such as the puzzle size,
 * image and pieces. For that reason both fixtures hold a PieceStaticsGuard for the whole of each
 * test. The PicturePreview fixture also builds a canvas with eight counted clips, so that a test
 * can count clicks as the plays of clip 7.
 */
#include "core/ObjectArray.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "game/BackgroundSprite.h"
#include "game/CircleSprite.h"
#include "game/JigsawCanvas.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/PreviewSprite.h"
#include "game/ZoomSprite.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/PixelCheck.h"
#include "window/AudioClip.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/GraphicsW.h"
#include "window/Image.h"
#include "window/ImageArray.h"
#include "window/OffsetScope.h"
#include "window/ShadowBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using jigsaw::PieceSprite;
using piece_testing::picture;
using piece_testing::pixelAt;

namespace {

// Base fixture for every test here; PicturePreview derives from it, so it gets the same guard.
class BoardSprites : public ::testing::Test {
protected:
    // Constructed before each test body and destroyed after it, so it spans all the static piece
    // state the test sets.
    piece_testing::PieceStaticsGuard guard;
};

// Reads the image row by row, so pixel (x, y) lands at index y * width + x, the indexing the tests
// use to build their expected vectors.
std::vector<uint32_t> pixelsOf(window::Image& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            out.push_back(pixelAt(image, x, y));
    return out;
}

// Draws with a context on the image and disposes of it.
void drawOn(window::Image& image, std::function<void(window::Graphics&)> const& draw) {
    // The context is adopted for the duration of the draw and disposed of straight after it,
    // before the image is read.
    auto g = lang::adoptRef(image.getGraphics());
    draw(*g);
    g->dispose();
}

// ---- the click ----

class CountingClip : public window::AudioClip {
public:
    // Both play paths count, so the test sees a click whichever of them playClick uses.
    void play() override { ++plays; }
    void postPlay() override { ++plays; }
    int plays = 0;
};

TEST_F(BoardSprites, TheClickIsSoundSevenOfTheCanvasWhenItHasOne) {
    // No canvas may exist at the start: constructing a JigsawCanvas sets g_canvas, and destroy
    // clears it again.
    ASSERT_EQ(jigsaw::JigsawCanvas::g_canvas.load(), nullptr);
    jigsaw::JigsawCanvas::playClick(); // no canvas: nothing
    // The vector keeps its own reference to each clip, so the counts can still be read after the
    // canvas and its arrays are gone.
    std::vector<lang::Ref<CountingClip>> clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back(lang::adoptRef(new CountingClip));
    {
        auto canvas = lang::adoptRef(new jigsaw::JigsawCanvas);
        EXPECT_EQ(jigsaw::JigsawCanvas::g_canvas.load(), canvas.get());
        jigsaw::JigsawCanvas::playClick(); // no sounds yet
        window::ImageArray images(0);
        lang::ObjectArray seven(7);
        for (int i = 0; i < 7; ++i)
            seven[i] = lang::retainRef(clips[size_t(i)].get()).detach();
        canvas->sprite::GameCanvas::setImages(images, seven);
        // Seven sounds hold indices 0 to 6 only, so there is no clip 7 and nothing plays.
        jigsaw::JigsawCanvas::playClick(); // seven sounds: no sound 7
        lang::ObjectArray eight(8);
        for (int i = 0; i < 8; ++i)
            eight[i] = lang::retainRef(clips[size_t(i)].get()).detach();
        canvas->sprite::GameCanvas::setImages(images, eight);
        // This is the only call with clip 7 present and sound on, so at the end clip 7 has one
        // play and every other clip has none.
        jigsaw::JigsawCanvas::playClick();
        // The player's sound switch silences the buttons' clicks too.
        canvas->enableSound(0);
        jigsaw::JigsawCanvas::playClick();
        canvas->destroy();
    }
    EXPECT_EQ(jigsaw::JigsawCanvas::g_canvas.load(), nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(clips[size_t(i)]->plays, i == 7 ? 1 : 0) << i;
}

// ---- the cut preview ----

TEST_F(BoardSprites, ThePreviewDrawsThePictureThenTheCutLinesCentred) {
    uint32_t const background = 0xFF102030u, colour = 0xFFC0D0E0u, grey = 0xFF5F5F5Fu;
    // Every pixel of the picture has the same colour, so the preview's picture shows as one plain
    // rectangle at its position.
    auto pictureImage = picture(100, 80, [&](int, int) { return colour; });
    auto preview = lang::adoptRef(new jigsaw::PreviewSprite);
    preview->setImage(pictureImage.get());
    preview->setPosition(10, 5);
    auto target = picture(130, 100, [&](int, int) { return background; });
    auto draw = [&] {
        auto fresh = picture(130, 100, [&](int, int) { return background; });
        drawOn(*fresh, [&](window::Graphics& g) { preview->drawSprite(g); });
        return pixelsOf(*fresh);
    };
    // The expected picture alone: the background, with the 100 x 80 picture at (10, 5) filled in.
    std::vector<uint32_t> pictureOnly = pixelsOf(*target);
    for (int y = 5; y < 85; ++y)
        for (int x = 10; x < 110; ++x)
            pictureOnly[size_t(y) * 130 + size_t(x)] = colour;
    EXPECT_EQ(draw(), pictureOnly) << "before copyPieces: the picture alone";
    // Before any copy the preview holds no pieces, even for cell (1, 1).
    EXPECT_EQ(preview->getPiece(1, 1), nullptr);

    // A straight cut without skew: 2 x 3 cells of 20 x 20, centred in the picture.
    cut_testing::CutCase const cut{"", 20, 20, 2, 3, jigsaw::kCutStraight, 0, 1};
    cut_testing::cutGrid(cut);
    // The cells are centred in the picture. The x offset is (100 - 60) / 2 = 20 and the y offset
    // is (80 - 40) / 2 = 20. With the preview at (10, 5), the grid therefore spans x 30 to 90 and
    // y 25 to 65 on the target.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            PieceSprite::getPiece(r, c)->setPosition((100 - 60) / 2 + 20 * (c - 1),
                                                     (80 - 40) / 2 + 20 * (r - 1));
    // A value is set here so that the check after drawing can show that the preview leaves the
    // shared smoothness as it found it.
    window::Graphics::setBezierSmoothness(33);
    preview->copyPieces(41);
    // After the copy, the preview's piece is the very object held in PieceSprite's grid.
    EXPECT_EQ(preview->getPiece(2, 3), PieceSprite::getPiece(2, 3));
    std::vector<uint32_t> lines = pictureOnly;
    // The horizontal cut lines lie at rows 25, 45 and 65, the cell edges of the two rows. The
    // columns below lie at 30, 50, 70 and 90, the edges of the three columns.
    for (int x = 30; x <= 90; ++x)
        for (int y : {25, 45, 65})
            lines[size_t(y) * 130 + size_t(x)] = grey;
    for (int y = 25; y <= 65; ++y)
        for (int x : {30, 50, 70, 90})
            lines[size_t(y) * 130 + size_t(x)] = grey;
    std::vector<uint32_t> const drawn = draw();
    EXPECT_TRUE(tess_test::pixelsMatch("preview-lines", drawn.data(), 130, lines, 130, 100));
    EXPECT_EQ(window::Graphics::getBezierSmoothness(), 33) << "the shared value is restored";

    // A new grid changes nothing until the next copy.
    PieceSprite::setPuzzleSize(1, 1);
    auto other = lang::adoptRef(new PieceSprite(1, 1, false));
    EXPECT_EQ(draw(), drawn);
    preview->copyPieces(41);
    EXPECT_NE(draw(), drawn);
    preview->releasePieces();
    EXPECT_EQ(draw(), pictureOnly);
}

// A redraw of part of the preview (the progress bar of a cut lies over it) draws inside that
// part exactly what a whole redraw draws there, and nothing outside it.
TEST_F(BoardSprites, APartOfThePreviewRedrawsAsTheWholeDoes) {
    uint32_t const background = 0xFF102030u, colour = 0xFFC0D0E0u, grey = 0xFF5F5F5Fu;
    int const w = 150, h = 120;
    auto pictureImage = picture(80, 64, [&](int x, int y) { return colour ^ uint32_t(x * y); });
    auto preview = lang::adoptRef(new jigsaw::PreviewSprite);
    preview->setImage(pictureImage.get());
    // With cells of 16, the 4 x 5 grid spans 80 x 64, the picture's size. It lies from (50, 40) to
    // (130, 104) in the context.
    preview->setPosition(50, 40); // several cells away from the context's origin
    // Curved, very skewed cells of 16 x 16 whose lobes reach into their neighbours' cells.
    cut_testing::CutCase const cut{"", 16, 16, 4, 5, jigsaw::kCutSmooth, 2, 7};
    cut_testing::cutGrid(cut);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 5; ++c)
            PieceSprite::getPiece(r, c)->setPosition(16 * (c - 1), 16 * (r - 1));
    preview->copyPieces(41);

    struct Case {
        char const* name;
        // shiftX and shiftY are an offset already applied to the context before the clip is set.
        int shiftX, shiftY; // an offset the context already has
        int x, y, cw, ch;   // the clip, in the shifted context's coordinates
        bool lines;         // whether the clip holds a cut line
    } const cases[] = {
        {"band across the middle", 0, 0, 0, 70, w, 6, true},
        {"the grid's top left corner", 0, 0, 49, 39, 3, 3, true},
        {"the grid's bottom right corner", 0, 0, 128, 102, 4, 4, true},
        {"an inner corner", 0, 0, 80, 70, 5, 5, true},
        {"an inner corner, in a shifted context", 7, -4, 80, 70, 5, 5, true},
        {"outside the preview", 0, 0, 0, 0, 10, 10, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = picture(w, h, [&](int, int) { return background; });
        drawOn(*whole, [&](window::Graphics& g) {
            window::OffsetScope shift(g, c.shiftX, c.shiftY);
            preview->drawSprite(g);
        });
        auto part = picture(w, h, [&](int, int) { return background; });
        drawOn(*part, [&](window::Graphics& g) {
            window::OffsetScope shift(g, c.shiftX, c.shiftY);
            g.clipRect(c.x, c.y, c.cw, c.ch);
            preview->drawSprite(g);
        });
        // The expected result is the whole drawing inside the clip and the background outside it.
        // lx and ly map an image pixel back into the shifted context's coordinates before the clip
        // test.
        std::vector<uint32_t> expected = pixelsOf(*whole);
        bool lines = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int const lx = x - c.shiftX, ly = y - c.shiftY;
                uint32_t& p = expected[size_t(y) * w + size_t(x)];
                if (lx >= c.x && lx < c.x + c.cw && ly >= c.y && ly < c.y + c.ch)
                    lines = lines || p == grey;
                else
                    p = background;
            }
        // Checks that each case's clip really does or does not hold a grey line pixel. Without
        // this check, a wrong clip could pass unnoticed.
        EXPECT_EQ(lines, c.lines) << "the case's clip as meant";
        EXPECT_TRUE(
            tess_test::pixelsMatch("preview-part", pixelsOf(*part).data(), w, expected, w, h));
    }
}

// ---- the push ring ----

TEST_F(BoardSprites, TheRingIsALightLineBetweenDarkOutlinesThatFade) {
    uint32_t const grey = 0xFF808080u;
    auto ring = lang::adoptRef(new CircleSprite);
    ring->setPosition(20, 20);
    // At size 10 the ring's light line lies at distance 9 from the centre, the radius the bands
    // below measure from.
    ring->setSize(10);
    auto image = picture(41, 41, [&](int, int) { return grey; });
    drawOn(*image, [&](window::Graphics& g) { ring->drawSprite(g); });
    // By the distance e of a pixel from the radius 9: the light line where e < 1, the outline
    // where e < 2, its fade where e < 3, the ground elsewhere.
    uint32_t outline = 0, fade = 0;
    int counts[4] = {0, 0, 0, 0};
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) {
            double const e = std::abs(std::hypot(x - 20, y - 20) - 9);
            uint32_t const p = pixelAt(*image, x, y);
            int const band = e < 1 ? 0 : e < 2 ? 1 : e < 3 ? 2 : 3;
            ++counts[band];
            if (band == 0) {
                EXPECT_EQ(p, 0xFF9999FFu) << x << "," << y;
            } else if (band == 1) {
                // The first pixel seen in a band fixes that band's colour. Every later pixel in
                // the band must then equal it.
                outline = outline ? outline : p;
                EXPECT_EQ(p, outline) << x << "," << y;
            } else if (band == 2) {
                fade = fade ? fade : p;
                EXPECT_EQ(p, fade) << x << "," << y;
            } else {
                EXPECT_EQ(p, grey) << x << "," << y;
            }
        }
    // More than 40 pixels in each band shows that the band runs all the way round the circle, not
    // just along one arc.
    for (int band = 0; band < 3; ++band)
        EXPECT_GT(counts[band], 40) << "band " << band << " goes all round";
    EXPECT_EQ(pixelAt(*image, 29, 20), 0xFF9999FFu) << "distance 9";
    // The comparisons use the lowest byte, the blue channel, of each colour.
    EXPECT_LT(outline & 0xFF, fade & 0xFF) << "the outline darker than its fade";
    EXPECT_LT(fade & 0xFF, grey & 0xFF) << "the fade darker than the ground";

    // Nothing outside the clip, nothing for size 1.
    uint32_t const black = 0xFF000000u;
    auto clipped = picture(41, 41, [&](int, int) { return black; });
    drawOn(*clipped, [&](window::Graphics& g) {
        // The clip keeps only x < 20. The pixel at (11, 20), distance 9 on the left, must still be
        // drawn, and nothing at x >= 20.
        g.clipRect(0, 0, 20, 41);
        ring->drawSprite(g);
    });
    for (int y = 0; y < 41; ++y)
        for (int x = 20; x < 41; ++x)
            ASSERT_EQ(pixelAt(*clipped, x, y), black) << x << "," << y;
    EXPECT_EQ(pixelAt(*clipped, 11, 20), 0xFF9999FFu);
    // At size 1 the ring draws nothing at all.
    ring->setSize(1);
    auto none = picture(41, 41, [&](int, int) { return black; });
    drawOn(*none, [&](window::Graphics& g) { ring->drawSprite(g); });
    EXPECT_EQ(pixelsOf(*none), std::vector<uint32_t>(41 * 41, black));
}

// ---- the magnifier ----

uint32_t scene(int x, int y) {
    // Red is 3x, green is 5y and blue is x + y, each masked to 8 bits. Any shift in where the
    // magnifier reads from therefore shows up as a wrong colour.
    return 0xFF000000u | uint32_t(x * 3 & 255) << 16 | uint32_t(y * 5 & 255) << 8 |
           uint32_t((x + y) & 255);
}

TEST_F(BoardSprites, TheMagnifierCutsItsSquareToTheImageAndFramesTheEnlargement) {
    auto zoom = lang::adoptRef(new ZoomSprite);
    zoom->setPosition(5, 5);
    // A size of 40 and a factor of 3 give a source square of 45 x 45 from (0, 0), enlarged to 135
    // x 135.
    zoom->setSize(40, 3);
    auto back = picture(200, 200, scene);
    drawOn(*back, [&](window::Graphics& g) { zoom->drawSprite(g); });
    window::Image* zoomed = zoom->getZoomedImage();
    ASSERT_NE(zoomed, nullptr);
    EXPECT_EQ(zoomed->getWidth(), 135) << "source (0, 0, 45, 45)";
    EXPECT_EQ(zoomed->getHeight(), 135);
    // Drawn at (-10, -10), nearest pixel with the scaler's 16.16 step (45 / 135, truncated).
    int const step = (45 * 65536) / 135;
    // The enlargement is drawn from -10 and is 135 wide, so it covers image pixels 0 to 124.
    for (int y = 0; y < 125; ++y)
        for (int x = 0; x < 125; ++x)
            ASSERT_EQ(pixelAt(*back, x, y), scene(((x + 10) * step) >> 16, ((y + 10) * step) >> 16))
                << x << "," << y;
    // The frame from (-12, -12), 139 wide: columns and rows 125 and 126 are black.
    for (int i = 0; i < 127; ++i)
        for (int edge : {125, 126}) {
            EXPECT_EQ(pixelAt(*back, edge, i), 0xFF000000u) << edge << "," << i;
            EXPECT_EQ(pixelAt(*back, i, edge), 0xFF000000u) << i << "," << edge;
        }
    // Column 127 lies past the frame and keeps the scene unchanged.
    EXPECT_EQ(pixelAt(*back, 127, 50), scene(127, 50));

    // A window context is no source: nothing is drawn on it.
    auto window = lang::adoptRef(new window::ShadowBuffer(200, 200));
    // The window's pixels are saved so that they can be compared after the magnifier draws on a
    // GraphicsW context.
    std::vector<uint32_t> const before(window->getPixels(), window->getPixels() + 200 * 200);
    auto onWindow = lang::adoptRef(new window::GraphicsW(window.get()));
    zoom->drawSprite(*onWindow);
    onWindow->dispose();
    EXPECT_EQ(std::vector<uint32_t>(window->getPixels(), window->getPixels() + 200 * 200), before);

    // At size 1 the magnifier draws nothing, so the scene is unchanged.
    zoom->setSize(1, 3);
    auto untouched = picture(200, 200, scene);
    drawOn(*untouched, [&](window::Graphics& g) { zoom->drawSprite(g); });
    EXPECT_EQ(pixelsOf(*untouched), pixelsOf(*picture(200, 200, scene)));
}

TEST_F(BoardSprites, AVisibleMagnifierMarksItsWholeAreaEveryFrame) {
    auto zoom = lang::adoptRef(new ZoomSprite);
    zoom->setPosition(100, 80);
    zoom->setSize(10, 3);
    util::Region region;
    util::RectangleNM first;
    // The call at tick 0 takes up the position and size set before. Each later tick of a visible
    // magnifier must mark a 64 x 64 rectangle centred on (100, 80).
    zoom->nextFrame(0, first, region); // the moves before
    for (int tick = 1; tick < 4; ++tick) {
        util::RectangleNM rect;
        EXPECT_TRUE(zoom->nextFrame(tick, rect, region));
        EXPECT_EQ(rect.x, 100 - 32);
        EXPECT_EQ(rect.y, 80 - 32);
        EXPECT_EQ(rect.width, 64);
        EXPECT_EQ(rect.height, 64);
    }
    // After hiding, one frame at tick 3 takes up the change. An emptied rectangle at tick 4 then
    // yields false.
    zoom->show(0);
    util::RectangleNM rect;
    zoom->nextFrame(3, rect, region);
    rect.reshape(0, 0, 0, 0);
    EXPECT_FALSE(zoom->nextFrame(4, rect, region)) << "hidden: nothing to mark";
}

TEST_F(BoardSprites, ARedrawAfterAChangeUnderTheMagnifierEqualsAFullRedraw) {
    auto zoom = lang::adoptRef(new ZoomSprite);
    zoom->setPosition(60, 60);
    zoom->setSize(10, 3);
    int changedX = 62, changedY = 58;
    uint32_t changedValue = 0xFFFFFFFFu;
    bool changedYet = false;
    // Until changedYet is set the world is the plain scene; after it, one pixel under the
    // magnifier turns white.
    auto world = [&](int x, int y) {
        return changedYet && x == changedX && y == changedY ? changedValue : scene(x, y);
    };
    // The scene drawn through a clip, then the magnifier over it: one frame.
    auto frame = [&](window::Image& back, util::RectangleNM const* area) {
        drawOn(back, [&](window::Graphics& g) {
            if (area)
                g.clipRect(area->x, area->y, area->width, area->height);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 120; ++x)
                    if (!area || area->inside(x, y))
                        g.setPixel(x, y, world(x, y));
            zoom->drawSprite(g);
        });
    };
    util::Region region;
    util::RectangleNM rect;
    auto back = picture(120, 120, scene);
    zoom->nextFrame(0, rect, region);
    frame(*back, nullptr);

    // One pixel under the still magnifier changes: only it and what the sprites mark redraw.
    changedYet = true;
    // Only the changed pixel is marked before nextFrame. The test expects the rectangle coming
    // back to cover everything the magnifier redraws, so the partial frame equals a full one.
    rect.reshape(changedX, changedY, 1, 1);
    zoom->nextFrame(1, rect, region);
    frame(*back, &rect);
    auto full = picture(120, 120, scene);
    frame(*full, nullptr);
    EXPECT_EQ(pixelsOf(*back), pixelsOf(*full));
}

// ---- the board ----

TEST_F(BoardSprites, TheCarriedGroupDrawsAboveTheOtherChildrenOverItsShadow) {
    uint32_t const pieceColour = 0xFF20A040u, coverColour = 0xFFE0E0E0u;
    auto cellPicture = picture(20, 20, [&](int, int) { return pieceColour; });
    piece_testing::buildPuzzle(cut_testing::CutCase{"", 20, 20, 1, 1, jigsaw::kCutStraight, 0, 1},
                               *cellPicture, false);
    PieceSprite& piece = *PieceSprite::getPiece(1, 1);
    // The lobe margin offsets the cell inside the piece's image. With the piece at the board's
    // origin, the cell spans lobe to lobe + 20, and inside = lobe + 10 is its centre.
    int const lobe = PieceSprite::getMaxLobe();
    auto board = lang::adoptRef(new jigsaw::BackgroundSprite(100, 100));
    auto cover = lang::adoptRef(new sprite::Sprite);
    cover->setImage(picture(100, 100, [&](int, int) { return coverColour; }).get());
    board->add(&piece);
    board->add(cover.get()); // above the piece in the stacking order
    util::RectangleNM rect;
    util::Region region;
    // Tick 0 takes up the children added just before, ahead of any drawing.
    board->nextFrame(0, rect, region);

    auto drawBoard = [&] {
        auto back = picture(100, 100, [](int, int) { return 0xFF000000u; });
        drawOn(*back, [&](window::Graphics& g) { board->drawSprite(g); });
        return back;
    };
    int const inside = lobe + 10, shadowOnly = lobe + 22; // right of the cell, in the shadow
    auto resting = drawBoard();
    EXPECT_EQ(pixelAt(*resting, inside, inside), coverColour) << "covered at rest";

    // Marked as a carried group, the piece draws above the cover, which lies later in the stacking
    // order. The piece is drawn together with a shadow.
    piece.setGroupShadow(true);
    auto carried = drawBoard();
    // The piece sits at the board's origin, so a board pixel must equal the piece image's pixel at
    // the same coordinates.
    EXPECT_EQ(pixelAt(*carried, inside + 4, inside),
              pixelAt(*piece.getImage(), inside + 4, inside));
    uint32_t const shadowed = pixelAt(*carried, shadowOnly, inside);
    EXPECT_LT(shadowed & 0xFF, coverColour & 0xFF) << "the shadow darkens the cover";
    // lobe + 30 lies past both the cell and its shadow, so the cover shows there unchanged.
    EXPECT_EQ(pixelAt(*carried, lobe + 30, inside), coverColour) << "beyond the shadow";

    piece.setGroupShadow(false);
    EXPECT_EQ(pixelsOf(*drawBoard()), pixelsOf(*resting)) << "back in its place";

    // A hidden board draws none of its children.
    board->show(0);
    // The frame takes up the hide. drawChildSprites, given a region of the whole board, then draws
    // nothing.
    board->nextFrame(1, rect, region);
    auto hidden = picture(100, 100, [](int, int) { return 0xFF000000u; });
    drawOn(*hidden, [&](window::Graphics& g) {
        util::Region all;
        all.addRect(0, 0, 100, 100);
        board->drawChildSprites(&g, &all);
    });
    EXPECT_EQ(pixelsOf(*hidden), std::vector<uint32_t>(100 * 100, 0xFF000000u));
}

} // namespace

namespace {

class PicturePreview : public BoardSprites {
protected:
    // Builds a canvas holding eight counted clips, so that clip 7, the click, is present. Both
    // button images are the same 12 x 24 grey image.
    void SetUp() override {
        for (int i = 0; i < 8; ++i)
            clips.push_back(lang::adoptRef(new CountingClip));
        canvas = lang::adoptRef(new jigsaw::JigsawCanvas);
        window::ImageArray images(0);
        lang::ObjectArray sounds(8);
        for (int i = 0; i < 8; ++i)
            sounds[i] = lang::retainRef(clips[size_t(i)].get()).detach();
        canvas->sprite::GameCanvas::setImages(images, sounds);
        auto buttonImage = picture(12, 24, [](int, int) { return 0xFF808080u; });
        preview = lang::adoptRef(new jigsaw::PictureSprite(buttonImage.get(), buttonImage.get()));
    }
    void TearDown() override {
        // The preview is released before the canvas is destroyed and released.
        preview = nullptr;
        canvas->destroy();
        canvas = nullptr;
    }
    // Sends a mouse-down at (x, y) and returns the preview's result code: a resize, close or drag
    // code, or 0.
    int press(int x, int y) {
        auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
        e->x = x;
        e->y = y;
        return preview->mouseDown(*e);
    }
    int clicks() const { return clips[7]->plays; }
    // Returns the picture's width and height, then the sprite's. In the expected values below, the
    // sprite is 4 larger than the picture in each direction.
    std::array<int, 4> sizes() const {
        return {preview->getPicture().getWidth(), preview->getPicture().getHeight(),
                preview->getWidth(), preview->getHeight()};
    }

    std::vector<lang::Ref<CountingClip>> clips;
    lang::Ref<jigsaw::JigsawCanvas> canvas;
    lang::Ref<jigsaw::PictureSprite> preview;
};

TEST_F(PicturePreview, StartsHiddenAndDoesNothingWithoutAPicture) {
    PieceSprite::setPuzzleImage(nullptr);
    EXPECT_FALSE(preview->visible());
    // With no puzzle image, setupImage leaves a sprite 2 wide with an empty picture.
    preview->setupImage();
    EXPECT_EQ(preview->getWidth(), 2);
    EXPECT_EQ(preview->getPicture().getWidth(), 0);
}

TEST_F(PicturePreview, TheSizeButtonCyclesThroughThreeHeights) {
    auto image = picture(640, 480, [](int, int) { return 0xFF336699u; });
    PieceSprite::setPuzzleImage(image.get());
    preview->setPosition(100, 50);
    preview->show(1);
    preview->setupImage();
    // A 640 x 480 picture starts at size 2 as 245 x 184, keeping the 4:3 ratio, inside a sprite of
    // 249 x 188.
    EXPECT_EQ(sizes(), (std::array<int, 4>{245, 184, 249, 188}));
    EXPECT_EQ(preview->getCloseButton().getX(), 249 - 12);
    struct Step {
        int size;
        std::array<int, 4> dims;
    };
    int expectedClicks = 0;
    // Each press of the size button moves 2 to 3 to 1 and back to 2. The heights are 276, 92 and
    // 184, and each width follows the picture's ratio.
    for (Step s : {Step{3, {368, 276, 372, 280}}, Step{1, {123, 92, 127, 96}},
                   Step{2, {245, 184, 249, 188}}}) {
        // (103, 53) is 3 pixels into the sprite placed at (100, 50), on the size button.
        EXPECT_EQ(press(103, 53), jigsaw::PictureSprite::kPictureResize);
        EXPECT_EQ(clicks(), ++expectedClicks);
        EXPECT_EQ(preview->getSize(), s.size);
        EXPECT_EQ(sizes(), s.dims);
    }
    // The close button sits at the sprite's right edge, 12 wide, so 5 in from the right lies on
    // it.
    EXPECT_EQ(press(100 + 249 - 5, 53), jigsaw::PictureSprite::kPictureClose);
    EXPECT_EQ(press(100 + 1, 50 + 100), jigsaw::PictureSprite::kPictureDrag) << "the frame";
    EXPECT_EQ(press(100 + 120, 50 + 90), jigsaw::PictureSprite::kPictureDrag) << "the picture";
    // The close and both drag presses each play a click as well.
    expectedClicks += 3;
    EXPECT_EQ(clicks(), expectedClicks);
    // (99, 50) lies just left of the sprite and 100 + 249 just past its right edge. Both return 0
    // with no click.
    EXPECT_EQ(press(99, 50), 0);
    EXPECT_EQ(press(100 + 249, 60), 0);
    EXPECT_EQ(clicks(), expectedClicks) << "silent elsewhere";
}

TEST_F(PicturePreview, ALowPictureKeepsItsOwnSize) {
    auto image = picture(200, 80, [](int, int) { return 0xFF336699u; });
    PieceSprite::setPuzzleImage(image.get());
    preview->show(1);
    // The preview is at the origin, so (1, 1) lies on the size button and each press cycles the
    // size. A picture this low stays 200 x 80 at every size.
    for (int i = 0; i < 3; ++i) {
        preview->setupImage();
        EXPECT_EQ(sizes(), (std::array<int, 4>{200, 80, 204, 84}));
        press(1, 1);
    }
}

} // namespace
