/*
 * Builds the start panel from an image array and an int table by index, and turns its choices into
 * the shared cut statics of Side and PieceSprite. Each press or release that changes a choice
 * applies it and then stores it in the user's options; a drag only applies until the release. The
 * slider's knob position is mapped to a grid of rows and columns by gridFor, using limits that
 * setThumbnail derives from the picture. Once shown, the panel rises over kSlideSteps frames in
 * nextFrame.
 */
#include "game/StartDialog.h"

#include "core/IntArray.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/Side.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/MoreFrames.h"
#include "sprite/User.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <cstdint>

namespace jigsaw {

namespace {

// An index outside the array gives null, so a short array leaves that child without an image.
window::Image* imageAt(window::ImageArray const& images, int n) {
    return n >= 0 && n < images.length() ? images[n] : nullptr;
}

// An index outside the table reads as 0, which places a child at 0.
int intAt(lang::IntArray const& ints, int n) {
    return n >= 0 && n < ints.length() ? ints[n] : 0;
}

// Frame 0 normal, 1 hover, nothing selected.
lang::Ref<sprite::ButtonSprite> twoRowButton(window::Image* sheet) {
    return lang::adoptRef(new sprite::ButtonSprite(sheet, 1, 2, 1, 0, -1, -1, -1));
}

// Frame 0 normal, 1 hover, 2 selected.
lang::Ref<sprite::ButtonSprite> threeRowButton(window::Image* sheet) {
    return lang::adoptRef(new sprite::ButtonSprite(sheet, 1, 3, 1, 0, -1, 2, 2));
}

// The side of the outline mask of a cell side, with the lobes of a cell of height h.
int64_t outline(int side, int h) {
    // Kept in 64 bits so huge cells cannot overflow. Example: side 40, h 40 gives 3 * (40 + 2 *
    // 21) = 246.
    return 3 * (int64_t(side) + 2 * (int64_t(h) / 2 + 1));
}

bool hits(sprite::Sprite& s, int px, int py) {
    s.getBounding();
    // An invisible sprite never hits, even under the pointer.
    return s.visible() && s.hittest(px, py);
}

} // namespace

StartDialog::StartDialog(JigsawCanvas* owner, window::ImageArray& images, lang::IntArray& ints)
    : canvas(owner) {
    window::Image* panel = imageAt(images, 57);
    FancyContainer::setSize(panel ? panel->getWidth() : 0, panel ? panel->getHeight() : 0);
    knobMin = intAt(ints, 20);
    // knobMax is never below knobMin, so the track's span is never negative.
    knobMax = std::max(knobMin, intAt(ints, 22));
    // The x position comes from ints[xi] and the y from ints[xi + 1].
    auto place = [&](sprite::Sprite& s, int xi) {
        s.setPosition(intAt(ints, xi), intAt(ints, xi + 1));
        add(&s);
    };
    auto background = lang::adoptRef(new sprite::Sprite);
    background->setImage(panel);
    add(background.get());
    auto decoration = lang::adoptRef(new sprite::AnimateSprite(imageAt(images, 68), 1, 2));
    place(*decoration, 26);
    startButton = twoRowButton(imageAt(images, 58));
    place(*startButton, 10);
    startButton->enable(1);
    backButton = twoRowButton(imageAt(images, 59));
    place(*backButton, 12);
    backButton->enable(1);
    smoothButton = threeRowButton(imageAt(images, 60));
    place(*smoothButton, 14);
    straightButton = threeRowButton(imageAt(images, 61));
    place(*straightButton, 18);
    track = twoRowButton(imageAt(images, 63));
    place(*track, 30);
    track->enable(1);
    knob = lang::adoptRef(new sprite::Sprite);
    knob->setImage(imageAt(images, 62));
    // The knob starts in the middle of the track; once the skew is set it moves to the stored
    // position.
    knob->setPosition((knobMin + knobMax) / 2, intAt(ints, 21));
    add(knob.get());
    // The track area runs from knobMin to the knob's right edge at knobMax, and is as tall as the
    // knob.
    trackRect = util::RectangleNM(knobMin, knob->getY(), knobMax + knob->getWidth() - knobMin,
                                  knob->getHeight());
    rotationButton = twoRowButton(imageAt(images, 64));
    place(*rotationButton, 28);
    rotationButton->enable(1);
    checkMark = lang::adoptRef(new sprite::Sprite);
    checkMark->setImage(imageAt(images, 43));
    place(*checkMark, 16);
    for (int i = 0; i < 3; ++i) {
        skewButtons[i] = threeRowButton(imageAt(images, 65 + i));
        place(*skewButtons[i], 32 + 2 * i);
        skewButtons[i]->enable(1);
    }
    int const stored = user() ? user()->getIntOption(kSkewKey, 1) : 1;
    // A stored skew outside 0 to 2 falls back to 1.
    applySkew(stored >= 0 && stored <= 2 ? stored : 1);
    knob->setPosition(storedPieces(), knob->getY());
    // The panel offers no jagged cut: anything but straight cuts stored gives curved tabs.
    cutStyle = user() && user()->getIntOption(kStyleKey, kCutSmooth) == kCutStraight ? kCutStraight
                                                                                     : kCutSmooth;
    rotation = user() && user()->getIntOption(kRotationKey, 0) != 0;
    // This applies the style, which applies the skew again with the style now in place.
    applyChoices();
}

StartDialog::~StartDialog() = default;

sprite::User* StartDialog::user() const {
    return canvas ? canvas->GetUser() : nullptr;
}

// Presses run under the canvas lock: the store is written once the canvas lets go of it.
void StartDialog::storeOption(char const* key, int value) {
    if (canvas)
        canvas->storeIntOption(user(), key, value);
}

int StartDialog::clampToTrack(int x) const {
    return std::max(knobMin, std::min(x, knobMax));
}

int StartDialog::storedPieces() const {
    int const middle = (knobMin + knobMax) / 2;
    // Without a stored value the knob sits in the middle: knobMin 100 and knobMax 300 give 200,
    // clamped to the track.
    return clampToTrack(user() ? user()->getIntOption(kPiecesKey, middle) : middle);
}

// ---- the slider ----

void StartDialog::setThumbnail(lang::Object*) {
    int w = PieceSprite::getOrigWidth(), h = PieceSprite::getOrigHeight();
    int const pw = canvas ? canvas->getPracticalWidth() : 640;
    int const ph = canvas ? canvas->getPracticalHeight() : 480;
    // Example: a 2000 x 1000 picture in a 640 x 480 box gives r = min(0.48, 0.32) = 0.32, so 640 x
    // 320.
    if (PieceSprite::exceedsBox(w, h, pw, ph)) {
        // The size that fitting the picture to the box gives it, in single precision.
        float const r = std::min(float(ph) / float(h), float(pw) / float(w));
        float const sw = float(w) * r, sh = float(h) * r;
        w = std::max(1, int(double(sw) + 0.5));
        h = std::max(1, int(double(sh) + 0.5));
    }
    pictureWidth = w;
    pictureHeight = h;
    // Cells are at least 24 wide and 18 high: 640 x 320 allows 26 columns and 17 rows, or 442
    // pieces.
    maxColumns = w / 24;
    maxRows = h / 18;
    // Each count is scaled by p, so the product falls well below 1000. Example: 1600 x 1200 gives
    // 66 x 66 = 4356, p is about 0.23, and the result is 15 x 15.
    if (maxColumns * maxRows > 1000) {
        float const p = 1000.0f / float(maxColumns * maxRows);
        float const columns = p * float(w) / 24.0f, rowCount = p * float(h) / 18.0f;
        maxColumns = int(double(columns) + 0.5);
        maxRows = int(double(rowCount) + 0.5);
    }
    applyChoices();
    // Clearing the size makes the grid check in applySlider see a change, so the grid is always
    // rebuilt for the new picture.
    PieceSprite::setPuzzleSize(0, 0);
    piecesFromSlider(storedPieces());
}

void StartDialog::applyChoices() {
    // A resumed puzzle sets the style and the rotation of the cut statics; the next new puzzle
    // takes the panel's own choices again.
    applyStyle(cutStyle);
    PieceSprite::setRotationAllowed(rotation);
    checkMark->show(rotation ? 1 : 0);
}

void StartDialog::gridFor(int x, int& rows, int& columns) const {
    int const w = std::max(1, pictureWidth), h = std::max(1, pictureHeight);
    // A short track or a small picture still gives a step of at least one pixel.
    int const step =
        std::max(1, (knobMax - knobMin) / std::max(1, std::max(maxColumns, maxRows) - 2));
    // Position knobMin gives 2 along the axis with more possible cells. Example: track 100 to 300
    // with 26 columns and 17 rows gives a step of 200 / 24 = 8; x = 300 gives n = 27.
    int const n = (clampToTrack(x) - knobMin) / step + 2;
    int cell;
    if (maxRows >= maxColumns) {
        rows = n;
        cell = std::max(1, h / rows);
        // The count is rounded up so the cells cover the picture. With 27 columns over 640 x 320,
        // the cell is 23 and the rows become 13 + 1 = 14.
        columns = w / cell + (w / cell * cell < w ? 1 : 0);
    } else {
        columns = n;
        cell = std::max(1, w / columns);
        rows = h / cell + (h / cell * cell < h ? 1 : 0);
    }
    int cellWidth = cell, cellHeight = cell;
    // When rounding up overshoots by more than a pixel per cell, the cell is shrunk to fit
    // instead.
    if (cellWidth * columns - w > columns)
        cellWidth = w / columns;
    if (cellHeight * rows - h > rows)
        cellHeight = h / rows;
    if (cellWidth * columns > w && columns > 1)
        --columns;
    // In the example, 23 * 14 = 322 is more than 320, so rows go back to 13.
    if (cellHeight * rows > h && rows > 1)
        --rows;
    // Every cell at least a pixel a side, counts that fit a byte, and masks within their
    // limit: the fewest more cells that fit.
    rows = std::max(1, std::min({rows, h, kMaxCount}));
    columns = std::max(1, std::min({columns, w, kMaxCount}));
    // The loop first adds rows, judging square cells of the row height, then adds columns; it ends
    // because each count is capped at min(side, kMaxCount).
    while (true) {
        int const cw = w / columns, ch = h / rows;
        if (outline(ch, ch) > PieceSprite::kMaxMaskSide && rows < std::min(h, kMaxCount))
            ++rows;
        else if (outline(cw, ch) > PieceSprite::kMaxMaskSide && columns < std::min(w, kMaxCount))
            ++columns;
        else
            break;
    }
}

void StartDialog::piecesFromSlider(int x) {
    applySlider(x);
    // The stored value is the clamped position, not the raw pointer x.
    storeOption(kPiecesKey, clampToTrack(x));
}

void StartDialog::applySlider(int x) {
    x = clampToTrack(x);
    int rows = 0, columns = 0;
    gridFor(x, rows, columns);
    // An unchanged grid does nothing, so moving the knob within one step asks for no rebuild.
    if (rows == PieceSprite::getRows() && columns == PieceSprite::getCols())
        return;
    PieceSprite::setPuzzleSize(rows, columns);
    PieceSprite::setPieceSize(std::max(1, pictureWidth) / columns,
                              std::max(1, pictureHeight) / rows);
    // The corner variability depends on the piece height, so the skew is applied again after the
    // resize.
    applySkew(skew);
    if (canvas)
        canvas->needsUpdate();
}

// ---- cut style and skew ----

void StartDialog::applyStyle(int style) {
    auto look = [style](int of) {
        return style == of ? sprite::ButtonSprite::kButtonSelected
                           : sprite::ButtonSprite::kButtonNormal;
    };
    cutStyle = style;
    smoothButton->setState(look(kCutSmooth));
    if (jaggedButton)
        jaggedButton->setState(look(kCutJagged));
    straightButton->setState(look(kCutStraight));
    // The jagged style draws its curves with fewer steps than the smooth and straight styles.
    window::Graphics::setBezierSmoothness(style == kCutJagged ? kJaggedSmoothness
                                                              : kCurveSmoothness);
    Side::setStyle(CutStyleT(style));
    // The skew depends on the style, so it is worked out again for the new one.
    applySkew(skew);
    if (canvas)
        canvas->needsUpdate();
}

void StartDialog::setStyle(int style) {
    applyStyle(style);
    storeOption(kStyleKey, style);
}

void StartDialog::setSmooth() {
    setStyle(kCutSmooth);
}

void StartDialog::setStraight() {
    setStyle(kCutStraight);
}

void StartDialog::setJagged() {
    setStyle(kCutJagged);
}

void StartDialog::setSkew(int s) {
    applySkew(s);
    storeOption(kSkewKey, s);
}

void StartDialog::applySkew(int s) {
    // Only button s looks selected; a value outside 0 to 2 selects none of them.
    for (int i = 0; i < 3; ++i)
        skewButtons[i]->setState(i == s ? sprite::ButtonSprite::kButtonSelected
                                        : sprite::ButtonSprite::kButtonNormal);
    skew = s;
    // The result is read from Side::gStyle and the current piece height, so it must follow any
    // change to either.
    Side::gCornerVariability =
        Side::skewVariability(s, Side::gStyle, PieceSprite::getPieceHeight());
    if (canvas)
        canvas->needsUpdate();
}

// ---- pointer ----

void StartDialog::moveKnob(int kx) {
    knob->setPosition(clampToTrack(kx), knob->getY());
}

int StartDialog::mouseDown(window::Event* event) {
    // Children are positioned inside the panel, so the pointer is moved into the panel's frame.
    int const px = event->x - x, py = event->y - y;
    // The tests run in a fixed order and the first hit wins; only Start, Back and rotation return
    // a code other than 0.
    if (hits(*startButton, px, py)) {
        JigsawCanvas::playClick();
        return kStartPlay;
    }
    if (hits(*backButton, px, py)) {
        JigsawCanvas::playClick();
        return kStartBack;
    }
    if (hits(*smoothButton, px, py)) {
        JigsawCanvas::playClick();
        setSmooth();
        return 0;
    }
    if (jaggedButton && hits(*jaggedButton, px, py)) {
        JigsawCanvas::playClick();
        setJagged();
        return 0;
    }
    if (hits(*straightButton, px, py)) {
        JigsawCanvas::playClick();
        setStraight();
        return 0;
    }
    // A press on the knob starts a drag that keeps the grab offset; a press elsewhere on the track
    // centres the knob on the pointer and applies and stores the new grid at once.
    if (trackRect.inside(px, py)) {
        JigsawCanvas::playClick();
        if (hits(*knob, px, py)) {
            dragged = knob.get();
            grabOffset = px - knob->getX();
        } else {
            moveKnob(px - knob->getWidth() / 2);
            piecesFromSlider(knob->getX());
        }
        return 0;
    }
    if (hits(*rotationButton, px, py)) {
        JigsawCanvas::playClick();
        rotation = !rotation;
        PieceSprite::setRotationAllowed(rotation);
        checkMark->show(rotation ? 1 : 0);
        storeOption(kRotationKey, rotation ? 1 : 0);
        // The rotation is stored and applied here, and the code is returned as well.
        return kStartRotation;
    }
    for (int i = 0; i < 3; ++i)
        if (hits(*skewButtons[i], px, py)) {
            JigsawCanvas::playClick();
            setSkew(i);
            return 0;
        }
    return 0;
}

int StartDialog::mouseMove(window::Event* event) {
    int const px = event->x - x, py = event->y - y;
    if (dragged) {
        // The position is stored once, when the knob is let go.
        moveKnob(px - grabOffset);
        // A drag applies the grid on each move without storing it, and reports 1.
        applySlider(knob->getX());
        return 1;
    }
    bool over = hits(*knob, px, py);
    // Every button gets its move, so hover looks update even after one has already been found
    // under the pointer.
    for (sprite::ButtonSprite* b :
         {startButton.get(), backButton.get(), track.get(), skewButtons[0].get(),
          skewButtons[1].get(), skewButtons[2].get(), rotationButton.get(), smoothButton.get(),
          straightButton.get()}) {
        b->getBounding();
        over = b->onMouseMove(px, py) || over;
    }
    return over ? 1 : 0;
}

int StartDialog::mouseUp(window::Event* event) {
    if (!dragged)
        return 0;
    // The release position sets the final grid and stores it, and only then does the drag end.
    moveKnob(event->x - x - grabOffset);
    piecesFromSlider(knob->getX());
    dragged = nullptr;
    return 0;
}

// ---- slide-in ----

void StartDialog::show(unsigned char on) {
    if (on && canvas) {
        // It rises from below the bottom edge to its place there.
        util::Point const at = canvas->panelPlace(width, height, true);
        // The panel starts at the canvas height, which is below the visible area, at its final x.
        setPosition(at.x, canvas->getCanvasHeight());
        setDestination(at.x, at.y, kSlideSteps);
    }
    FancyContainer::show(on);
}

void StartDialog::setDestination(int dx, int dy, int steps) {
    slideX = dx;
    slideY = dy;
    slideSteps = steps;
}

bool StartDialog::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    if (slideSteps > 0) {
        addToBounding();
        // Each frame covers 1 / slideSteps of the remaining distance, so the step where slideSteps
        // is 1 lands exactly. Example: from 600 toward 500, the first step moves 100 / 8 = 12.
        x += (slideX - x) / slideSteps;
        y += (slideY - y) / slideSteps;
        --slideSteps;
        addToBounding();
        // Another frame is asked for only while steps remain, not after the one that lands.
        if (slideSteps > 0)
            sprite::MoreFrames::ask();
    }
    return FancyContainer::nextFrame(tick, rect, region);
}

} // namespace jigsaw
