// One drag frame on a full board: a 1024 x 768 back buffer, the board with a colour layer and
// a pattern layer and the 910 pieces of the largest puzzle scattered over it; the carried group
// (one piece, or a block of 100) moves a few pixels, then the board's tick collects what
// changed and the board redraws its children over that region. Target: 2 ms for either group.
#include "core/Random.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "game/BackgroundSprite.h"
#include "game/PieceSprite.h"
#include "game/Side.h"
#include "sprite/TiledSprite.h"
#include "window/Color.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using jigsaw::PieceSprite;
using jigsaw::Side;

constexpr int kRows = 26;
constexpr int kColumns = 35;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Every pixel gets the given alpha, with red x*4, green y*3 and blue x^y, each wrapping at 256;
// the image is marked as having alpha only when alpha is not 255, so the 640 x 480 puzzle picture
// is opaque and the 64 x 64 tile is translucent.
lang::Ref<window::Image> pattern(int w, int h, uint32_t alpha) {
    auto image = lang::adoptRef(new window::Image(w, h, 1, 1));
    uint32_t* p = image->getImageBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = alpha << 24 | uint32_t(x * 4 & 255) << 16 | uint32_t(y * 3 & 255) << 8 |
                           uint32_t((x ^ y) & 255);
    image->setHasAlpha(alpha != 255);
    return image;
}

// Sets PieceSprite's shared picture, piece size and puzzle size, which the destructor clears, so
// only one Board should exist at a time.
struct Board {
    lang::Ref<jigsaw::BackgroundSprite> board;
    lang::Ref<window::Image> back;
    int group = 0;

    explicit Board(int groupPieces) {
        // 35 columns x 18 = 630 and 26 rows x 18 = 468, so the grid of 18 x 18 pieces fits inside
        // this 640 x 480 picture.
        auto picture = pattern(640, 480, 255);
        PieceSprite::setPuzzleImage(picture.get());
        PieceSprite::setPieceSize(18, 18);
        Side::setStyle(jigsaw::kCutSmooth);
        Side::gCornerVariability = Side::skewVariability(2, jigsaw::kCutSmooth, 18);
        PieceSprite::setRotationAllowed(true);
        util::Random random(31);
        PieceSprite::setPuzzleSize(kRows, kColumns);
        board = lang::adoptRef(new jigsaw::BackgroundSprite(kWidth, kHeight));
        auto colour = lang::adoptRef(new sprite::TiledSprite(kWidth, kHeight, nullptr, 0, 0, 0, 0));
        colour->setColor(window::Color(40, 90, 60));
        auto tile = pattern(64, 64, 96);
        auto layer =
            lang::adoptRef(new sprite::TiledSprite(kWidth, kHeight, tile.get(), 0, 0, 0, 0));
        board->add(colour.get());
        board->add(layer.get());
        // A fixed linear congruential sequence keeps the scatter the same on every run; next(n)
        // drops the low 8 bits and takes the rest modulo n.
        uint32_t scatter = 12345;
        auto next = [&scatter](int n) {
            scatter = scatter * 1103515245u + 12345u;
            return int((scatter >> 8) % uint32_t(n));
        };
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c) {
                auto piece = lang::adoptRef(new PieceSprite(r, c, true));
                // Positions fall in 0..983 across and 0..727 down.
                piece->setPosition(next(kWidth - 40), next(kHeight - 40));
                board->add(piece.get());
            }
        // The carried group: a block of pieces around (1, 1), gathered near the centre.
        PieceSprite& first = *PieceSprite::getPiece(1, 1);
        // Read before the others are joined; moveGroupBy, setGroupShadow and bringGroupToFront all
        // address the block by this value.
        group = first.getGroup();
        // Counts (1, 1) itself: with 1 the loops add nothing, and with 100 they fill columns 1..10
        // of rows 1..10.
        int joined = 1;
        for (int r = 1; r <= kRows && joined < groupPieces; ++r)
            for (int c = 1; c <= 10 && joined < groupPieces; ++c) {
                PieceSprite& p = *PieceSprite::getPiece(r, c);
                if (&p == &first)
                    continue;
                p.add(first);
                // Spaced one piece size apart: for example, (2, 3) goes to (354, 236).
                p.setPosition(300 + 18 * c, 200 + 18 * r);
                ++joined;
            }
        PieceSprite::setGroupShadow(group, true);
        PieceSprite::bringGroupToFront(group, *board);
        back = lang::adoptRef(new window::Image(kWidth, kHeight, 1, 1));
        // A first tick at 0 and a full draw, so the timed frames start from a drawn back buffer.
        util::RectangleNM rect;
        util::Region region;
        board->nextFrame(0, rect, region);
        auto g = lang::adoptRef(back->getGraphics());
        board->drawSprite(*g);
        g->dispose();
    }
    ~Board() {
        board = nullptr;
        PieceSprite::setPuzzleSize(0, 0);
        PieceSprite::setPuzzleImage(nullptr);
    }
};

void dragFrames(benchmark::State& state) {
    Board b(int(state.range(0)));
    // dx flips every frame, moving by (3, 2) then (-3, -2), so the group swings back and forth in
    // place.
    int tick = 1, dx = 3;
    for (auto _ : state) {
        PieceSprite::moveGroupBy(b.group, dx, 2 * dx / 3);
        dx = -dx;
        util::RectangleNM rect;
        util::Region region;
        // The region collects what changed on this tick; clipping to it makes the redraw cover
        // only that area.
        b.board->nextFrame(tick++, rect, region);
        auto g = lang::adoptRef(b.back->getGraphics());
        g->clipRgn(region);
        b.board->drawSprite(*g);
        g->dispose();
    }
    state.counters["pieces"] = double(state.range(0));
}
BENCHMARK(dragFrames)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
