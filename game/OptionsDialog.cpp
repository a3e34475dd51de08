/*
 * Builds and runs the options panel from the game data: readGrid takes the layout numbers from the
 * integer table, and addPictures makes the children and sets the knob and both markers from the
 * stored options. show places the panel on the canvas each time it opens. mouseDown checks a press
 * against the close button, the volume track, a colour square, a pattern square and the hints
 * mark, in that order. mouseMove and mouseUp carry a knob drag; its volume is applied as it moves
 * but stored only on release. Options are written through storeOption: through the canvas when
 * there is one, else straight to the user.
 */
#include "game/OptionsDialog.h"

#include "core/IntArray.h"
#include "core/PlatformIndependent.h"
#include "game/GameTips.h"
#include "game/JigsawCanvas.h"
#include "sprite/ButtonSprite.h"
#include "sprite/TextSprite.h"
#include "sprite/User.h"
#include "window/AudioClip.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <cmath>

namespace jigsaw {

namespace {

constexpr char const* kVersion = "1.4.1";

lang::Ref<sprite::Sprite> picture(window::Image* image, int px, int py) {
    auto s = lang::adoptRef(new sprite::Sprite);
    s->setImage(image);
    s->setPosition(px, py);
    return s;
}

} // namespace

OptionsDialog::OptionsDialog(sprite::User* user, JigsawCanvas* canvas, window::ImageArray& images,
                             lang::IntArray& ints, window::AudioClip* sample)
    : user(user), canvas(canvas), sample(lang::retainRef(sample)) {
    // readGrid must run first: addPictures places the knob from trackLeft and trackRight and the
    // markers from the grid.
    readGrid(ints);
    addPictures(images, ints);
    show(0);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::readGrid(lang::IntArray& ints) {
    // Entries 68 and 69 are the panel's inner origin; most positions are offset by it, but the
    // knob's row (47) and the hints mark (70, 71) are not.
    int const ox = ints[68], oy = ints[69];
    trackLeft = ox + ints[46];
    trackRight = ox + ints[48];
    // The clamps keep the counts within the arrays, so the loop below writes at most kMaxPatterns
    // entries; pattern i's corner is the pair at 58+2i and 59+2i.
    colorRows = std::clamp(ints[49], 0, kMaxColorRowsOrColumns);
    colorCols = std::clamp(ints[50], 0, kMaxColorRowsOrColumns);
    colStep = ints[51];
    rowStep = ints[52];
    colorSize = ints[53];
    gridX = ox + ints[54];
    gridY = oy + ints[55];
    patternCount = std::clamp(ints[56], 0, kMaxPatterns);
    patternSize = ints[57];
    for (int i = 0; i < patternCount; ++i) {
        patternX[i] = ox + ints[58 + 2 * i];
        patternY[i] = oy + ints[59 + 2 * i];
    }
}

void OptionsDialog::addPictures(window::ImageArray& images, lang::IntArray& ints) {
    int const ox = ints[68], oy = ints[69];
    // The dialog takes the size of the background picture.
    auto panel = picture(images[81], 0, 0);
    setSize(panel->getWidth(), panel->getHeight());
    add(panel.get());
    add(picture(images[76], ox, oy).get());

    knob = picture(images[79], trackLeft, ints[47]);
    // The track covers every left edge the knob can take plus its width, so a press on the knob at
    // the right end still lands on the track.
    track.reshape(trackLeft, ints[47], trackRight - trackLeft + knob->getWidth(),
                  knob->getHeight());
    int const travel = trackRight - trackLeft;
    if (travel > 0) {
        int const volume = std::clamp(user ? user->getIntOption("VOLUMEFX", 255) : 255, 0, 255);
        // The knob is placed from the stored volume, e.g. travel 200 and volume 128 give
        // 200*128/255 = 100.39, so trackLeft+100; with no travel the knob stays at trackLeft.
        knob->setPosition(trackLeft + int(std::lround(double(travel) * volume / 255.0)), ints[47]);
    }
    add(knob.get());

    colorMarker = picture(images[77], 0, 0);
    add(colorMarker.get());
    // Markers stay hidden until a select call places them, so a stored value without a square
    // shows no marker.
    colorMarker->show(0);
    selectColor(user ? user->getIntOption("BACKGROUND", 4) : 4);
    patternMarker = picture(images[80], 0, 0);
    add(patternMarker.get());
    patternMarker->show(0);
    selectPattern(user ? user->getIntOption("BACKGROUNDPATTERN", 1) : 1);

    closeButton = lang::adoptRef(new sprite::ButtonSprite(images[78], 1, 2, 1, 0, -1, -1, -1));
    closeButton->setPosition(ox + ints[44], oy + ints[45]);
    closeButton->enable(1);
    add(closeButton.get());

    // The hints mark exists only when image 95 does.
    if (images.length() >= 96) {
        hintsMark = picture(images[95], ints[70], ints[71]);
        add(hintsMark.get());
    }

    auto font = lang::adoptRef(new window::Font(platform_independent::FontName(), 0, 12, 1, 0, 0));
    auto metrics = lang::adoptRef(font->getFontMetrics());
    versionLabel = lang::adoptRef(
        new sprite::TextSprite(font.get(), window::Color::white, window::Color::black, 0, 0));
    versionLabel->setText(kVersion);
    // The version label sits 435 to the right of the inner origin, one line height plus 10 below
    // it.
    versionLabel->setPosition(ox + 435, oy + metrics->getHeight() + 10);
    add(versionLabel.get());
}

bool OptionsDialog::holds(sprite::Sprite& s, int px, int py) {
    // hittest reads the bounds as last computed, so they are refreshed first.
    s.getBounding();
    return s.hittest(px, py);
}

// The markers are centred on their squares.
void OptionsDialog::centreOn(sprite::Sprite& marker, int left, int top, int size) {
    marker.setPosition(left + (size - marker.getWidth()) / 2,
                       top + (size - marker.getHeight()) / 2);
    marker.show(1);
}

void OptionsDialog::show(unsigned char on) {
    if (on && canvas) {
        placeOnCanvas();
        // On opening, the mark shows the hint panel's current choice, so a toggle that was never
        // closed with the button is dropped.
        if (GameTips* tips = canvas->getGameTips())
            hintsOn = tips->getUseTips();
        if (hintsMark)
            hintsMark->show(hintsOn ? 1 : 0);
    }
    FancyContainer::show(on);
}

void OptionsDialog::placeOnCanvas() {
    if (!canvas)
        return;
    util::Point const at = canvas->panelPlace(getWidth(), getHeight(), false);
    setPosition(at.x, at.y);
}

int OptionsDialog::colorSquare(int px, int py) const {
    // Squares are tried from 1 up, and the first one holding the point wins, so a point on a
    // shared edge goes to the lower number. With no columns the loop runs zero times, so squareX
    // never divides by zero. Example: with 3 columns, square 5 is column 1, row 1.
    for (int n = 1; n <= colorRows * colorCols; ++n) {
        int const left = squareX(n), top = squareY(n);
        if (px >= left && px <= left + colorSize && py >= top && py <= top + colorSize)
            return n;
    }
    return 0;
}

int OptionsDialog::patternSquare(int px, int py) const {
    for (int n = 1; n <= patternCount; ++n) {
        int const left = patternX[n - 1], top = patternY[n - 1];
        if (px >= left && px <= left + patternSize && py >= top && py <= top + patternSize)
            return n;
    }
    return 0;
}

// A number without a square (a stored value out of range) leaves the marker hidden.
void OptionsDialog::selectColor(int n) {
    if (n < 1 || n > colorRows * colorCols)
        return;
    centreOn(*colorMarker, squareX(n), squareY(n), colorSize);
}

void OptionsDialog::storeOption(char const* key, int value) {
    // With a canvas the write is handed to it; without one, it goes straight to the user's
    // options.
    if (canvas)
        canvas->storeIntOption(user, key, value);
    else if (user)
        user->setIntOption(key, value);
}

void OptionsDialog::selectPattern(int n) {
    if (n < 1 || n > patternCount)
        return;
    centreOn(*patternMarker, patternX[n - 1], patternY[n - 1], patternSize);
}

void OptionsDialog::setAudioVolume(bool store) {
    int const travel = trackRight - trackLeft;
    if (travel <= 0)
        return;
    // Read back exactly as the knob is placed, so that both ends and reopening agree.
    int const volume = std::clamp(
        int(std::lround(double(knob->getX() - trackLeft) * 255.0 / double(travel))), 0, 255);
    if (store)
        storeOption("VOLUMEFX", volume);
    // The volume is applied on every call, whether or not it is stored.
    window::AudioClip::setMasterVolume(volume);
}

void OptionsDialog::playSample() {
    if (sample)
        sample->postPlay();
}

void OptionsDialog::dragKnobTo(int kx, bool store) {
    // With no travel the knob stays where it is, but the volume is still applied.
    if (trackRight > trackLeft)
        knob->setPosition(std::clamp(kx, trackLeft, trackRight), knob->getY());
    setAudioVolume(store);
    playSample();
}

int OptionsDialog::mouseDown(window::Event& e) {
    // Event coordinates are made relative to the panel, as all child positions are.
    int const px = e.x - x, py = e.y - y;
    // The close button answers at once: the hints choice is applied and stored only here, and
    // nothing else is checked.
    if (holds(*closeButton, px, py)) {
        JigsawCanvas::playClick();
        if (GameTips* tips = canvas ? canvas->getGameTips() : nullptr)
            tips->setUseTips(hintsOn);
        storeOption("SHOWTIPS", hintsOn ? 1 : 0);
        return kOptionsClose;
    }
    int result = 0;
    if (track.inside(px, py)) {
        JigsawCanvas::playClick();
        // A press on the knob starts a drag and keeps the grab offset so the knob does not jump; a
        // press elsewhere on the track centres the knob on the pointer and stores the volume.
        if (holds(*knob, px, py)) {
            draggedKnob = knob.get();
            grabOffset = px - knob->getX();
            setAudioVolume(false);
            playSample();
        } else {
            dragKnobTo(px - knob->getWidth() / 2, true);
        }
    } else if (int const n = colorSquare(px, py)) {
        JigsawCanvas::playClick();
        selectColor(n);
        result = n;
    }
    // A track press leaves result at 0, so the pattern squares are still tried after it.
    if (result == 0) {
        if (int const n = patternSquare(px, py)) {
            JigsawCanvas::playClick();
            selectPattern(n);
            result = -n;
        }
    }
    // The hints mark is checked whatever came before; its toggle is shown but not stored until
    // close.
    if (hintsMark && holds(*hintsMark, px, py)) {
        JigsawCanvas::playClick();
        hintsOn = !hintsOn;
        hintsMark->show(hintsOn ? 1 : 0);
    }
    return result;
}

bool OptionsDialog::mouseMove(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    if (draggedKnob) {
        // The volume is stored once, when the knob is let go.
        dragKnobTo(px - grabOffset, false);
        return true;
    }
    // The close button's hover look is updated before the chain below, which might stop early.
    bool const overClose = closeButton->onMouseMove(px, py);
    return holds(*knob, px, py) || colorSquare(px, py) != 0 || patternSquare(px, py) != 0 ||
           (hintsMark && holds(*hintsMark, px, py)) || overClose;
}

int OptionsDialog::mouseUp(window::Event& e) {
    if (!draggedKnob)
        return 0;
    // Release stores the final position and ends the drag; the answer is always 0.
    dragKnobTo(e.x - x - grabOffset, true);
    draggedKnob = nullptr;
    return 0;
}

} // namespace jigsaw
