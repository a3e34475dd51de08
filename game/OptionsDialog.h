#pragma once

#include "core/ClassDecl.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "sprite/FancyContainer.h"

#include <cstdint>

namespace lang {
class IntArray;
}

namespace window {
class AudioClip;
class Event;
class ImageArray;
} // namespace window

namespace sprite {
class ButtonSprite;
class TextSprite;
class User;
} // namespace sprite

namespace jigsaw {

class JigsawCanvas;

// The options panel: effects volume (a knob on a track), the board's background colour and
// pattern (squares that answer a code for the board to apply) and whether hints are shown (a
// mark that the close button applies and saves). Positions are relative to the panel.
//
// Ownership: the container holds one reference to each child; the panel keeps its own to the
// children it changes and to the sample clip; the options store and the canvas are not counted.
// Threads: show, mouseDown, mouseMove and mouseUp run on the input thread with the canvas lock
// held by the board, placeOnCanvas there and on the main thread as the canvas lays itself out;
// the panel's fields are guarded by that lock. Its options are stored once the lock is let go.
class OptionsDialog : public sprite::FancyContainer {
public:
    TESS_CLASS(OptionsDialog, FancyContainer);

    static constexpr int kOptionsClose = 100;
    static constexpr int kMaxPatterns = 10;
    // The board has this many colours: a grid with more rows or columns has no more squares
    // that answer.
    static constexpr int kMaxColorRowsOrColumns = 15;

    OptionsDialog(sprite::User* user, JigsawCanvas* canvas, window::ImageArray& images,
                  lang::IntArray& ints, window::AudioClip* sample);
    ~OptionsDialog() override;
    OptionsDialog(OptionsDialog const&) = delete;
    OptionsDialog& operator=(OptionsDialog const&) = delete;

    // Shown: in its place on the canvas (placeOnCanvas), with the hint panel's current choice.
    void show(unsigned char on) override;
    // Moves the panel to its place on the canvas as it is now (JigsawCanvas::panelPlace),
    // keeping every choice it shows; nothing without a canvas.
    void placeOnCanvas();
    // kOptionsClose, n > 0 for colour square n, -n for pattern square n, or 0.
    int mouseDown(window::Event& e);
    bool mouseMove(window::Event& e);
    int mouseUp(window::Event& e);

    // The square under a point of the panel (edges included), or 0.
    int colorSquare(int px, int py) const;
    int patternSquare(int px, int py) const;
    // Moves the marker over square n; nothing for a number without a square.
    void selectColor(int n);
    void selectPattern(int n);
    // The volume that the knob shows, applied, and stored unless a drag goes on (it is stored
    // once, when the knob is let go).
    void setAudioVolume(bool store = true);

    bool getHintsOn() const { return hintsOn; }
    int getTrackLeft() const { return trackLeft; }
    int getTrackRight() const { return trackRight; }
    sprite::Sprite& getKnob() const { return *knob; }
    sprite::Sprite& getColorMarker() const { return *colorMarker; }
    sprite::Sprite& getPatternMarker() const { return *patternMarker; }
    sprite::Sprite* getHintsMark() const { return hintsMark.get(); }
    sprite::ButtonSprite& getCloseButton() const { return *closeButton; }
    sprite::TextSprite& getVersionLabel() const { return *versionLabel; }
    // The top left corner of colour square n (from 1).
    int squareX(int n) const { return gridX + ((n - 1) % colorCols) * colStep; }
    int squareY(int n) const { return gridY + ((n - 1) / colorCols) * rowStep; }
    int getPatternX(int n) const { return patternX[n - 1]; }
    int getPatternY(int n) const { return patternY[n - 1]; }

private:
    void addPictures(window::ImageArray& images, lang::IntArray& ints);
    void readGrid(lang::IntArray& ints);
    // Moves the knob to x clamped to the track, stores the volume and plays the sample.
    void dragKnobTo(int kx, bool store);
    // Stores an option once the canvas lock is let go (GameCanvas::storeIntOption); at once
    // without a canvas.
    void storeOption(char const* key, int value);
    void playSample();
    static bool holds(sprite::Sprite& s, int px, int py);
    static void centreOn(sprite::Sprite& marker, int left, int top, int size);

    sprite::User* user;   // not counted
    JigsawCanvas* canvas; // not counted
    lang::Ref<sprite::ButtonSprite> closeButton;
    lang::Ref<sprite::Sprite> colorMarker;
    lang::Ref<sprite::Sprite> patternMarker;
    lang::Ref<sprite::Sprite> knob;
    lang::Ref<sprite::Sprite> hintsMark; // null with fewer than 96 images
    lang::Ref<sprite::TextSprite> versionLabel;
    bool hintsOn = true;
    util::RectangleNM track;
    lang::Ref<window::AudioClip> sample;
    int32_t colorRows = 0, colorCols = 0;
    int32_t colStep = 0, rowStep = 0;
    int32_t colorSize = 0;
    int32_t gridX = 0, gridY = 0;
    int32_t patternCount = 0;
    int32_t patternX[kMaxPatterns] = {};
    int32_t patternY[kMaxPatterns] = {};
    int32_t patternSize = 0;
    sprite::Sprite* draggedKnob = nullptr; // the knob while it is dragged
    int32_t grabOffset = 0;
    int32_t trackLeft = 0, trackRight = 0;
};

} // namespace jigsaw
