#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "sprite/AnimateSprite.h"

namespace sprite {

// The push button and toggle of the game's panels: an animated sprite whose frame sheet holds
// one cell per look. Each of its seven states names the cell it shows, or -1 to hide the
// button while in it. The holder drives the states from its own mouse handling (onMouseMove,
// hittestAndEnabled, depress, activate) and selects or enables with setState and enable; the
// button never acts by itself.
//
// Threads: any thread marks through the dirty lock (see Sprite); the canvas lock serialises
// everything else.
class ButtonSprite : public AnimateSprite {
public:
    TESS_CLASS(ButtonSprite, AnimateSprite);

    static constexpr int kButtonDisabled = 0;
    static constexpr int kButtonNormal = 1;
    static constexpr int kButtonHover = 2;
    static constexpr int kButtonSelected = 3;
    static constexpr int kButtonSelectedHover = 4;
    static constexpr int kButtonPressed = 5;
    static constexpr int kButtonSelectedPressed = 6;
    // Looks that name no cell: kNoLook hides the button in its state (configStates gives a
    // selected-hover of kNoLook the selected look); kHoverLook gives a pressed state the look
    // of its hover state.
    static constexpr int kNoLook = -1;
    static constexpr int kHoverLook = -2;

    // Hidden and disabled; the first enable(1) or setState shows it.
    ButtonSprite();
    // The pressed looks repeat the hover looks.
    ButtonSprite(window::Image* sheet, int cols, int rows, int hover, int normal, int disabled,
                 int selected, int selectedHover);

    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    // Hiding disables first; showing does not enable, and shows nothing while the state has
    // no look (-1).
    void show(unsigned char on) override;
    bool hittest(int px, int py) override;
    Sprite* copy() override;
    // A transient state falls back first.
    void unloadImage() override;

    // Answers whether the change to newState may happen; subclasses veto or react here.
    virtual bool onChangeButtonState(int newState);
    // Answers whether the pointer is over the enabled button.
    virtual bool onMouseMove(int px, int py);
    virtual bool click();
    // Releases the button; answers whether a release at the point completes a click.
    virtual bool activate(int px, int py);
    virtual bool hittestAndEnabled(int px, int py);
    virtual bool hittestImageAndEnabled(int px, int py);

    // States outside 0 to 6 change nothing.
    void setState(int s);
    // A selectedHover of kNoLook takes the selected frame; a pressed of kHoverLook takes the
    // hover frame; a selectedPressed of kHoverLook takes the resulting selected-hover frame.
    ButtonSprite* configStates(int hover, int normal, int disabled, int selected, int selectedHover,
                               int pressedLook, int selectedPressed);
    void enable(unsigned char on);
    bool enabled() const { return state != kButtonDisabled; }
    void depress(unsigned char on);
    void copy(ButtonSprite& target);

protected:
    int stateFrames[7] = {0, 0, 0, -1, -1, 0, -1};
    int state = kButtonDisabled;
    unsigned char pressed = 0;
};

extern lang::ClassOf<ButtonSprite> s_ButtonSpriteCLASS;

} // namespace sprite
