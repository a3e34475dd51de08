// The board controller's road from a chosen picture to a cut puzzle: the picture is read and
// fitted into the picture box, the start or restart panel shows the cut preview, and the new cut
// lays the pieces out at random.
//
// Threads: the picture choice, the start panel and the preview's rebuild (an "UPDATECUT" action
// event) run on the input thread; zoomToImage and needsUpdate also on the main thread, when a
// resize lays the shown panel out again; newPuzzle on the piece thread.
// Lock: each step takes the canvas lock for what it changes; the chosen puzzle is taken under it
// in the press's own hold and read under it after; zoomToImage reads the pack's picture
// with it let go, and lets it go before it tells the player that a picture cannot be read;
// newPuzzle takes it once for each batch of pieces, so that the render thread draws the progress
// between them without the cut queueing behind every frame's drawing. Owns: the cut preview is the
// slot's; the new pieces go to the canvas's piece list, one reference each.

#include "game/JigsawCanvas.h"

#include "core/Exception.h"
#include "core/HostUtil.h"
#include "core/System.h"
#include "core/TRelease.h"
#include "game/BackgroundSprite.h"
#include "game/GallerySprite.h"
#include "game/PieceSprite.h"
#include "game/PreviewSprite.h"
#include "game/RestartDialog.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/TextSprite.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace jigsaw {

namespace {
// Pieces cut under one hold of the canvas lock: a frame waits for a few pieces at most, and a
// large cut does not wait for the lock (behind the drawing of its preview) once per piece.
constexpr int kPiecesPerLock = 16;
} // namespace

void JigsawCanvas::needsUpdate() {
    if (auto* text = slotAs<sprite::TextSprite>(kSlotPieceCount)) {
        char line[160];
        lang::String word = lang::String::getResourceString(1009u);
        std::snprintf(line, sizeof line, "%ld %s",
                      long(PieceSprite::getRows()) * long(PieceSprite::getCols()),
                      static_cast<char const*>(word));
        text->setText(line);
    }
    clearEvents(window::Event::kAction);
    auto what = lang::adoptRef(new lang::String("UPDATECUT"));
    // No source: a queued event holding the canvas would keep it alive through its own queue.
    auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kAction, what.get()));
    setEvent(e.get());
}

void JigsawCanvas::removePreview() {
    sprite::CanvasLock lock(*this);
    putSlot(kSlotCutPreview, nullptr);
}

void JigsawCanvas::practicalSize(int w, int h, int& pw, int& ph) {
    if (w >= kPictureWidth && h >= kPictureHeight) {
        pw = kPictureWidth;
        ph = kPictureHeight;
        return;
    }
    float f = std::min(float(h) / 480.0f, float(w) / 640.0f);
    pw = int(640 * f + 0.5f);
    ph = int(480 * f + 0.5f);
}

int JigsawCanvas::previewSmoothness(int s, int n) {
    if (s < 21)
        return s;
    int drop = n <= 63 ? 0 : n <= 125 ? 1 : n <= 250 ? 5 : n <= 500 ? 7 : n <= 1000 ? 16 : 20;
    return s - drop;
}

void JigsawCanvas::shuffleOrder(util::Random& r, int* order, int n) {
    for (int k = 0; k < 3 * n; ++k) {
        int i = r.getInt(n - 1);
        int j = r.getInt(n - 1);
        if (i != j)
            std::swap(order[i], order[j]);
    }
}

void JigsawCanvas::chooseCurrentThumbnail() {
    ThumbnailSprite* thumb = gallery ? gallery->getCurThumbnail() : nullptr;
    chosen = thumb ? lang::retainRef(thumb) : nullptr;
    // The thumbnail's own pack: it knows the category it was read from, which need not be the
    // one the gallery shows by the time the puzzle starts.
    if (chosen)
        packPath = chosen->getPath();
}

void JigsawCanvas::checkAndStart(int x, int y) {
    setFillDirty(true);
    if (!zoomToImage(x, y)) {
        setFillDirty(false);
        return;
    }
    sprite::CanvasLock lock(*this);
    if (gallery)
        gallery->show(0);
    // The choice as taken at the press: the gallery may show another page by now.
    if (chosen && chosen->getState() == 1) {
        // A game saved on a pack remade since is told before anything else, and not resumed.
        if (auto* restart = slotAs<RestartDialog>(kSlotRestartDialog))
            restart->setPackChanged(chosen->isPackChanged());
        showSlot(kSlotRestartDialog, true);
    } else
        showStartDialog();
}

bool JigsawCanvas::zoomToImage(int x, int y) {
    lang::String path;
    bool const readable = preparePicture(x, y, path);
    if (!readable)
        MessageBox(nullptr, pictureUnreadable(path), "Tessaloon", MB_OK);
    return readable;
}

lang::String JigsawCanvas::pictureUnreadable(lang::String const& path) {
    // The player learns which file to mend or replace.
    lang::String text(kPictureUnreadable);
    text += " Its pack is ";
    text += path;
    text += ".";
    return text;
}

bool JigsawCanvas::preparePicture(int x, int y, lang::String& path) {
    int boxWidth = 0, boxHeight = 0;
    sprite::underCanvasLock(*this, [&] { takePictureBox(path, boxWidth, boxHeight); });
    std::optional<PieceSprite::LoadedPicture> const loaded =
        readPackPicture(path, boxWidth, boxHeight);
    return sprite::underCanvasLock(*this, [&] { return showCutPreview(loaded, x, y); });
}

void JigsawCanvas::takePictureBox(lang::String& path, int& boxWidth, int& boxHeight) {
    removePreview();
    practicalSize(size().width, size().height, practicalWidth, practicalHeight);
    path = packPath;
    boxWidth = practicalWidth;
    boxHeight = practicalHeight;
}

std::optional<PieceSprite::LoadedPicture>
JigsawCanvas::readPackPicture(lang::String const& path, int boxWidth, int boxHeight) {
    try {
        return PieceSprite::readPicture(path, boxWidth, boxHeight);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        return std::nullopt;
    }
}

bool JigsawCanvas::showCutPreview(std::optional<PieceSprite::LoadedPicture> const& loaded, int x,
                                  int y) {
    if (!loaded)
        return false;
    PieceSprite::usePicture(*loaded);
    window::Image* picture = PieceSprite::getPuzzleImage();
    if (picture == nullptr || !picture->valid())
        return false;
    int const W = size().width, H = size().height;
    auto preview = lang::adoptRef(new PreviewSprite);
    preview->setImage(picture);
    sprite::Sprite* restart = slotSprite(kSlotRestartDialog);
    int rh = restart ? restart->getHeight() : 0;
    preview->setPosition((W - picture->getWidth()) / 2,
                         std::max(0, (H - rh - picture->getHeight()) / 2));
    putSlot(kSlotCutPreview, preview.detach());
    thumbX = x;
    thumbY = y;
    return true;
}

void JigsawCanvas::showStartDialog() {
    sprite::CanvasLock lock(*this);
    if (gallery)
        gallery->showThumbnails(0);
    auto* start = slotAs<StartDialog>(kSlotStartDialog);
    if (start == nullptr)
        return;
    start->setThumbnail(chosen.get());
    start->show(1);
    if (sprite::SpriteBase* count = slotAs<sprite::SpriteBase>(kSlotPieceCount)) {
        count->setPosition(size().width / 2, size().height - start->getHeight() - 12);
        count->show(1);
    }
    needsUpdate();
}

void JigsawCanvas::updateCut() {
    sprite::CanvasLock lock(*this);
    // Only while a panel shows the preview: a late request must not rebuild a cut's grid.
    if (!slotVisible(kSlotStartDialog) && !slotVisible(kSlotRestartDialog))
        return;
    PieceSprite::releasePieces();
    auto* preview = slotAs<PreviewSprite>(kSlotCutPreview);
    int rows = PieceSprite::getRows();
    int cols = PieceSprite::getCols();
    int cw = PieceSprite::getPieceWidth();
    int ch = PieceSprite::getPieceHeight();
    int dx = preview ? (preview->getWidth() - cw * cols) / 2 : 0;
    int dy = preview ? (preview->getHeight() - ch * rows) / 2 : 0;
    int s = previewSmoothness(window::Graphics::getBezierSmoothness(), rows * cols);
    random.seed(kPreviewSeed);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            auto piece = lang::adoptRef(new PieceSprite(r, c, false));
            piece->setPosition(dx + cw * (c - 1), dy + ch * (r - 1));
        }
    if (preview) {
        preview->copyPieces(s);
        preview->show(0);
        preview->show(1);
    }
}

void JigsawCanvas::failedCut() {
    giveUpPuzzle("This puzzle could not be cut.");
}

void JigsawCanvas::newPuzzle() {
    {
        // The save reads the seed under the canvas lock.
        sprite::CanvasLock lock(*this);
        seed = uint32_t(lang::System::currentTimeMillis());
        random.seed(long(seed));
    }
    int const W = size().width;
    int const H = size().height;
    int rows = PieceSprite::getRows();
    int cols = PieceSprite::getCols();
    int n = rows * cols;
    int made = 0;
    while (made < n) {
        sprite::CanvasLock lock(*this);
        for (int const end = std::min(n, made + kPiecesPerLock); made < end;) {
            if (stopRequested.load())
                return;
            // Row by row, as the seed's draws run.
            int const r = made / cols + 1, c = made % cols + 1;
            auto piece = lang::adoptRef(new PieceSprite(r, c, true));
            // The whole sprite on the board and off the gadgets: a turnable piece's sprite is
            // square, wider or taller than the cell and its lobes.
            util::RectangleNM box(0, 0, piece->getWidth(), piece->getHeight());
            box.y = random.getInt(H - box.height);
            box.x = random.getInt(W - box.width);
            placeOnBoard(box, box.height / 2);
            piece->setPosition(box.x, box.y);
            pieces.addElement(piece.detach());
            ++made;
            percent.store(100 * made / std::max(1, n));
        }
    }
    std::vector<int> order(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    if (n > 0)
        shuffleOrder(random, order.data(), n);
    sprite::CanvasLock lock(*this);
    for (int i = 0; i < n; ++i)
        if (board)
            board->add(static_cast<PieceSprite*>(pieces.elementAt(order[size_t(i)])));
    piecesPlacedFor = {W, H};
    percent.store(100);
}

} // namespace jigsaw
