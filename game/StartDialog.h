#pragma once

#include "core/ClassDecl.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "game/Side.h"
#include "sprite/FancyContainer.h"

namespace lang {
class IntArray;
}
namespace window {
class Event;
class ImageArray;
} // namespace window
namespace sprite {
class AnimateSprite;
class ButtonSprite;
class User;
} // namespace sprite

namespace jigsaw {

class JigsawCanvas;

// The panel that slides up when a new puzzle is picked: the number of pieces on a slider, the
// cut style, the skew of the inner corners and whether pieces may turn; it starts the game or
// goes back. Every change takes effect at once on the cut parameters and asks the canvas to
// rebuild the cut preview (needsUpdate). The panel's choices (the slider position, the cut
// style, the skew and the rotation option) are its own and kept in the options store: each
// showing applies them again, whatever a resumed puzzle set meanwhile.
//
// Ownership: one reference to each child it works with besides the container's.
// Threads: built on the loader thread; presses, moves and releases run on the input thread and
// nextFrame on the render thread, all under the canvas lock; setThumbnail runs under the canvas
// lock on the thread that shows the panel. The cut parameters it sets are the shared statics of
// the pieces and their sides. Its options are stored once the canvas lock is let go.
class StartDialog : public sprite::FancyContainer {
public:
    TESS_CLASS(StartDialog, FancyContainer);

    static constexpr int kStartPlay = 2001;
    static constexpr int kStartBack = 2002;
    static constexpr int kStartRotation = 2008;
    static constexpr int kSlideSteps = 8;
    // Rows and columns are stored in one byte each in a saved puzzle.
    static constexpr int kMaxCount = 255;
    // The options that keep the panel's choices between runs.
    static constexpr char kPiecesKey[] = "PIECES";
    static constexpr char kStyleKey[] = "CUTSTYLE";
    static constexpr char kSkewKey[] = "SKEW";
    static constexpr char kRotationKey[] = "ROTATION";
    // The curve smoothness of each cut style.
    static constexpr int kCurveSmoothness = 41;
    static constexpr int kJaggedSmoothness = 6;

    StartDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~StartDialog() override;
    StartDialog(StartDialog const&) = delete;
    StartDialog& operator=(StartDialog const&) = delete;

    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;
    // Shown, it slides up from below the canvas to its place on the bottom edge, clear of the
    // resize grip (JigsawCanvas::panelPlace).
    void show(unsigned char on) override;

    // Prepares the slider for the current puzzle picture and applies the panel's choices; the
    // cut style buttons and the rotation mark show the cut that Start will make. The argument
    // is not used.
    void setThumbnail(lang::Object* thumbnail);
    // Applies a knob position and stores it.
    void piecesFromSlider(int x);
    // Each applies its cut style and stores it.
    void setSmooth();
    void setStraight();
    void setJagged();
    // Applies a skew and stores it.
    void setSkew(int skew);
    // Points relative to the panel's holder.
    int mouseDown(window::Event* event);
    int mouseMove(window::Event* event);
    int mouseUp(window::Event* event);
    void setDestination(int x, int y, int steps);

    int getSkew() const { return skew; }
    int getPictureWidth() const { return pictureWidth; }
    int getPictureHeight() const { return pictureHeight; }
    int getMaxColumns() const { return maxColumns; }
    int getMaxRows() const { return maxRows; }
    bool isDragging() const { return dragged != nullptr; }
    sprite::Sprite* getKnob() const { return knob.get(); }
    sprite::Sprite* getCheckMark() const { return checkMark.get(); }
    sprite::ButtonSprite* getStartButton() const { return startButton.get(); }
    sprite::ButtonSprite* getBackButton() const { return backButton.get(); }
    sprite::ButtonSprite* getSmoothButton() const { return smoothButton.get(); }
    sprite::ButtonSprite* getStraightButton() const { return straightButton.get(); }
    sprite::ButtonSprite* getRotationButton() const { return rotationButton.get(); }
    sprite::ButtonSprite* getSkewButton(int i) const { return skewButtons[i].get(); }
    util::RectangleNM const& getTrack() const { return trackRect; }

private:
    sprite::User* user() const;
    // Stores an option once the canvas lock is let go (GameCanvas::storeIntOption).
    void storeOption(char const* key, int value);
    int storedPieces() const;
    // The grid of a knob position and the skew, without a store: a drag stores its position
    // only when the knob is let go.
    void applySlider(int x);
    void applySkew(int skew);
    int clampToTrack(int x) const;
    // The grid for a knob position, rows and columns at least 1 and at most kMaxCount, with
    // cells whose piece masks stay within their limit.
    void gridFor(int x, int& rows, int& columns) const;
    // The style's buttons and cut statics, without a store.
    void applyStyle(int style);
    void setStyle(int style);
    // The panel's style and rotation onto the cut statics, its buttons and its mark.
    void applyChoices();
    void moveKnob(int x);

    JigsawCanvas* canvas; // not counted: the canvas holds the panel
    lang::Ref<sprite::ButtonSprite> startButton;
    lang::Ref<sprite::ButtonSprite> backButton;
    lang::Ref<sprite::ButtonSprite> smoothButton;
    sprite::ButtonSprite* jaggedButton = nullptr; // the panel offers no jagged cut
    lang::Ref<sprite::ButtonSprite> straightButton;
    lang::Ref<sprite::Sprite> knob;
    util::RectangleNM trackRect;
    lang::Ref<sprite::ButtonSprite> track;
    lang::Ref<sprite::ButtonSprite> skewButtons[3];
    lang::Ref<sprite::ButtonSprite> rotationButton;
    lang::Ref<sprite::Sprite> checkMark;
    int skew = 1;
    int cutStyle = kCutSmooth;
    bool rotation = false;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int maxColumns = 0;
    int maxRows = 0;
    sprite::Sprite* dragged = nullptr; // the knob while it is dragged
    int grabOffset = 0;
    int knobMin = 0;
    int knobMax = 0;
    int slideSteps = 0;
    int slideX = 0;
    int slideY = 0;
};

} // namespace jigsaw
