#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "sprite/FancyContainer.h"

#include <cstdint>

namespace sprite {
class FrameClock;
class RichTTYSprite;
class Sprite;
} // namespace sprite

namespace window {
class Image;
}

namespace jigsaw {

class GameTip;

// The hint panel at the bottom of the board: while a puzzle is played it slides a short text
// up from a list of hints at growing intervals, keeps it out for a while and slides it away.
// The hints are resource strings; empty strings make no hint.
//
// Look: with a plate picture (the game's wood and brass), the plate is stretched to the
// panel's size, its corners and border kept as drawn, and the text is set in cream inside the
// plate's inset, in the middle of its height. Without one the panel is black with black text
// on a white area two pixels inside it.
//
// Ownership: the list holds one reference to each hint; the panel holds the text area, the
// plate picture, its sprite and the clock.
// Threads: the timing step (nextFrame()) and the slide (nextFrame(tick, ...)) run on the render
// thread inside the frame; setAreaInfo also runs on the main thread (layout); show and the
// hint requests on the input thread. Every field below (timing, list, queue, slide) is
// guarded by the canvas lock: every call from outside the frame is made with it held, which
// the sprite base checks on a started canvas.
class GameTips : public sprite::FancyContainer {
public:
    TESS_CLASS(GameTips, FancyContainer);

    // The hints are resource strings kFirstTip to kFirstTip + kTipCount - 1; the board ties
    // these to what the player does.
    static constexpr int kFirstTip = 50000;
    static constexpr int kTipCount = 16;
    static constexpr int kTipTurn = 50001;
    static constexpr int kTipEdgesOnly = 50003;
    static constexpr int kTipShowPicture = 50006;
    static constexpr int kTipMovePicture = 50007;

    static constexpr int kSlideSteps = 6;
    // The plate picture's corners and edges, kept as drawn when it is stretched.
    static constexpr int kPlateSlice = 12;
    // The text's distance from the panel's sides and from its top and bottom, on the plate.
    static constexpr int kPlateInsetX = 16;
    static constexpr int kPlateInsetY = 8;

    // A panel of 10 x 40 over resource strings first to first + count - 1, timed by clock
    // (null: the system's), drawn on the plate picture when it is a valid one.
    GameTips(int first, int count, sprite::FrameClock* clock = nullptr,
             window::Image* plate = nullptr);
    ~GameTips() override;
    GameTips(GameTips const&) = delete;
    GameTips& operator=(GameTips const&) = delete;

    // The start values: paused, a hint counted as out, nothing counted, waits of 30 s and
    // 10 s; the plate, or a black panel, with the text area.
    void Init();
    void PrepareTips(int first, int count);
    // Appends a hint unless resource string id is empty.
    void Add(int id, bool enabled);
    bool GetEnabled(int id);
    void SetEnabled(int id, bool enabled);
    // -1 for an id without a hint.
    int GetCount(int id);
    // Turns off the hints that speak of keys (by id, wherever they stand in the list).
    void noKeyboardTips();
    // Switching off while out closes the panel.
    void setUseTips(bool on);
    bool getUseTips() const { return useTips; }
    void Pause(bool on) { paused = on; }
    // A new game: the next hint is the first; waits and counts start again.
    void Reset();
    // Asks for the hint with this id to come next (the second argument is not used).
    void SetCurrTip(int id, int = 0);
    // One timing step; the board calls it once per frame while the game clock runs.
    void nextFrame();
    // After a timing step: the clock reading at which the next step opens or closes a hint
    // (the last step's reading when one is asked for); host::Clock::kNever while the timing
    // is paused, hints are off or the panel slides (the slide runs frame by frame).
    int64_t nextStepDue() const;
    // The wait between hints in seconds: 30, 60, 90, ... up to 330.
    int getInterval() const;
    // Picks and lays out the next enabled hint; false when there is none.
    bool nextTip();
    void expand();
    void collapse();
    void setDestination(int dx, int dy, int steps);
    // Lays out the panel: the open place at (x, y) grown upward to fit the current hint, the
    // closed place at (x, bottom).
    void setAreaInfo(int ax, int ay, int w, int h);
    void setBottom(int y) { bottom = y; }
    void setMinHeight(int h) { minHeight = h; }
    // Shows or hides the text area only.
    void show(unsigned char on) override;
    // One slide step, then the container's frame.
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;

    // Readings for the board and for tests.
    bool isExpanded() const { return expanded; }
    bool isTipOut() const { return tipOut; }
    int getStepsLeft() const { return stepsLeft; }
    int getCurrent() const { return current; }
    int getPasses() const { return passes; }
    int getTipCount() { return tips.size(); }
    int getOpenY() const { return openY; }
    int getClosedY() const { return closedY; }
    sprite::RichTTYSprite& getTextArea() const { return *textArea; }
    // The sprite that shows the stretched plate; null without a plate picture.
    sprite::Sprite* getPlate() const { return plate.get(); }

private:
    GameTip* tipAt(int i);
    int indexOf(int id);
    // Puts the text of the hint at current into the text area and answers its height.
    int fillText();
    // The room the text needs above and below: a panel is at least the text's height plus
    // this.
    int textMargin() const { return 2 * insetY + 2; }
    // The plate picture stretched to the panel's size, when that changed.
    void fitPlate(int w, int h);

    bool useTips = true;
    bool paused = true;
    bool tipOut = true;   // the timing treats a hint as out
    int64_t counted = 0;  // ms
    int64_t lastStep = 0; // ms, clock reading at the last timing step
    int32_t wait = 30;    // s
    int32_t shownTime = 10;
    int32_t current = 0;
    int32_t queued = -1;
    util::Vector tips{10};
    int32_t passes = 0;
    int32_t waitStep = 30;
    int32_t passCap = 10;
    int32_t minHeight = 18;
    int32_t bottom = 0;
    bool expanded = false;
    int32_t closedX = 0, closedY = 0;
    int32_t openX = 0, openY = 0;
    int32_t stepsLeft = 0;
    int32_t destX = 0, destY = 0;
    lang::Ref<sprite::RichTTYSprite> textArea;
    lang::Ref<window::Image> plateSource; // valid, or null
    lang::Ref<sprite::Sprite> plate;
    int32_t insetX = 2, insetY = 2;
    lang::Ref<sprite::FrameClock> clock;
};

} // namespace jigsaw
