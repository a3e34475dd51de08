#include "game/PreviewSprite.h"

#include "game/PieceSprite.h"
#include "window/Graphics.h"
#include "window/OffsetScope.h"

namespace jigsaw {

namespace {

// Sets the shared curve smoothness for a scope and puts the old value back.
class SmoothnessScope {
public:
    explicit SmoothnessScope(int steps) : m_saved(window::Graphics::getBezierSmoothness()) {
        window::Graphics::setBezierSmoothness(steps);
    }
    ~SmoothnessScope() { window::Graphics::setBezierSmoothness(m_saved); }
    SmoothnessScope(SmoothnessScope const&) = delete;
    SmoothnessScope& operator=(SmoothnessScope const&) = delete;

private:
    int m_saved;
};

} // namespace

PreviewSprite::~PreviewSprite() {
    releasePieces();
}

void PreviewSprite::copyPieces(int steps) {
    smoothness = steps;
    releasePieces();
    int const r = PieceSprite::getRows(), c = PieceSprite::getCols();
    auto copy = lang::adoptRef(new sprite::SpriteArray(r * c));
    for (int row = 1; row <= r; ++row)
        for (int column = 1; column <= c; ++column) {
            PieceSprite* piece = PieceSprite::getPiece(row, column);
            if (piece)
                piece->addRef(); // the copy's own reference, given back by releasePieces
            (*copy)[row + (column - 1) * r - 1] = piece;
        }
    pieces = std::move(copy);
    rows = r;
    columns = c;
}

PieceSprite* PreviewSprite::getPiece(int row, int column) const {
    if (!pieces || row < 1 || row > rows || column < 1 || column > columns)
        return nullptr;
    sprite::SpriteArray const& copy = *pieces;
    return static_cast<PieceSprite*>(copy[row + (column - 1) * rows - 1]);
}

void PreviewSprite::releasePieces() {
    if (!pieces)
        return;
    auto copy = std::move(pieces);
    for (int i = 0; i < copy->length(); ++i) {
        auto piece = lang::Ref<sprite::SpriteBase>::adopt((*copy)[i]);
        (*copy)[i] = nullptr;
    }
    rows = 0;
    columns = 0;
}

void PreviewSprite::drawSprite(window::Graphics& g) {
    Sprite::drawSprite(g);
    if (!pieces || !shownNow)
        return;
    SmoothnessScope steps(smoothness);
    window::OffsetScope offset(g, x, y);
    // A redraw of a small area (the progress bar of a cut over the preview) would otherwise
    // trace every piece's curves: lines wholly outside the clip are skipped.
    util::RectangleNM const clip = g.getClipBounds();
    int dx = 0, dy = 0;
    g.getOffset(dx, dy);
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column)
            if (PieceSprite* piece = getPiece(row, column)) {
                util::RectangleNM lines = piece->getEdgeBounds();
                lines.move(dx, dy);
                if (!lines.intersection(clip).isEmpty())
                    piece->drawEdges(g);
            }
}

} // namespace jigsaw
