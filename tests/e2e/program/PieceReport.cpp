#include "tests/e2e/program/PieceReport.h"

#include "game/BackgroundSprite.h"
#include "game/GallerySprite.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "host/EventLoop.h"
#include "host/RegularFile.h"
#include "sprite/CanvasLookLock.h"

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace e2e {
namespace {

constexpr int kTimerMs = 100;

struct Report {
    std::mutex mutex;
    std::string path;
    std::string last;      // guarded by mutex
    long drops = 0;        // guarded by mutex
    bool restSeen = false; // at rest at the last tick, with no drop since; guarded by mutex
};

Report& report() {
    static Report r;
    return r;
}

// Called with the report's mutex held.
void writeFile(std::string const& text) {
    Report& r = report();
    if (text == r.last)
        return;
    if (host::RegularFile::replaceAll(r.path.c_str(), text.data(), text.size()))
        r.last = text;
}

void afterDrop(jigsaw::JigsawCanvas& canvas) {
    Report& r = report();
    std::lock_guard<std::mutex> guard(r.mutex);
    ++r.drops;
    r.restSeen = false;
    writeFile(PieceReport::describe(canvas, r.drops, false));
}

void onTimer() {
    jigsaw::JigsawCanvas* canvas = jigsaw::JigsawCanvas::g_canvas.load();
    if (canvas == nullptr)
        return;
    Report& r = report();
    std::lock_guard<std::mutex> guard(r.mutex);
    bool const atRest = canvas->isAtRest();
    bool const rest = atRest && r.restSeen;
    r.restSeen = atRest;
    writeFile(PieceReport::describe(*canvas, r.drops, rest));
}

} // namespace

std::string PieceReport::describe(jigsaw::JigsawCanvas& canvas, long drops, bool rest) {
    using jigsaw::PieceSprite;
    std::ostringstream out;
    sprite::CanvasLookLock lock(canvas);
    out << "state " << int(canvas.getState()) << " drops " << drops << " rows "
        << PieceSprite::getRows() << " columns " << PieceSprite::getCols() << " cell "
        << PieceSprite::getPieceWidth() << ' ' << PieceSprite::getPieceHeight() << " margin "
        << PieceSprite::getMaxLobe() << " rest " << int(rest);
    // The gallery's own word on the category it shows, and on one asked for and not yet read.
    jigsaw::GallerySprite* gallery = canvas.getGallery();
    out << " category " << (gallery ? gallery->getCurCategory() : -1) << " pending "
        << int(gallery && gallery->isCategoryPending()) << '\n';
    jigsaw::BackgroundSprite* board = canvas.getBoard();
    // Only the pieces of a puzzle in play: the cut preview's pieces are not on the board.
    if (board == nullptr || !board->visible())
        return out.str();
    for (int i = 0; i < board->getChildCount(); ++i) {
        sprite::SpriteBase* child = board->elementAt(i);
        if (child == nullptr || !child->typeof("PieceSprite"))
            continue;
        auto* piece = static_cast<PieceSprite*>(child);
        out << "piece " << piece->getRow() << ' ' << piece->getColumn() << ' ' << piece->getX()
            << ' ' << piece->getY() << ' ' << piece->getGroup() << ' ' << piece->getRotation() / 90
            << '\n';
    }
    return out.str();
}

void PieceReport::install() {
    char const* path = std::getenv("TESSALOON_PIECE_REPORT");
    if (path == nullptr || *path == '\0')
        return;
    report().path = path;
    jigsaw::JigsawCanvas::setDropObserver(afterDrop);
    host::EventLoop::addTimer(kTimerMs, onTimer);
}

} // namespace e2e
