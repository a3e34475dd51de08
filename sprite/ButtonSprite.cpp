/*
 * Maps each of seven button states to a cell of an animated frame sheet, or to no cell, which
 * hides the button. setState is the only path that changes the state: it asks onChangeButtonState,
 * then shows the state's cell or hides the button. enable, depress, onMouseMove and unloadImage
 * each choose the next state from the current one and the pressed flag. Hiding and showing from
 * setState go through the plain sprite's show, because the button's own show would disable it.
 */
#include "sprite/ButtonSprite.h"

#include "core/IntArray.h"

#include <algorithm>

namespace sprite {

lang::ClassOf<ButtonSprite> s_ButtonSpriteCLASS;

namespace {

bool selected(int state) {
    // Only the two resting selected states count here; callers test the selected-pressed state
    // separately where they need it.
    return state == ButtonSprite::kButtonSelected || state == ButtonSprite::kButtonSelectedHover;
}

} // namespace

ButtonSprite::ButtonSprite() {
    shown = 0;
    shownNow = 0;
}

ButtonSprite::ButtonSprite(window::Image* sheet, int c, int r, int hover, int normal, int disabled,
                           int selectedLook, int selectedHover)
    : AnimateSprite(sheet, c, r), stateFrames{disabled,      normal, hover,        selectedLook,
                                              selectedHover, hover,  selectedHover} {
    shown = 0;
    shownNow = 0;
}

ButtonSprite* ButtonSprite::configStates(int hover, int normal, int disabled, int selectedLook,
                                         int selectedHover, int pressedLook, int selectedPressed) {
    stateFrames[kButtonDisabled] = disabled;
    stateFrames[kButtonNormal] = normal;
    stateFrames[kButtonHover] = hover;
    stateFrames[kButtonSelected] = selectedLook;
    // For example, hover 2, normal 1, disabled 0 and selected 3, with kNoLook and kHoverLook for
    // the rest, gives selected-hover 3, pressed 2 and selected-pressed 3.
    stateFrames[kButtonSelectedHover] = selectedHover == kNoLook ? selectedLook : selectedHover;
    stateFrames[kButtonPressed] = pressedLook == kHoverLook ? hover : pressedLook;
    stateFrames[kButtonSelectedPressed] =
        selectedPressed == kHoverLook ? stateFrames[kButtonSelectedHover] : selectedPressed;
    return this;
}

bool ButtonSprite::init(window::ImageArray& images, lang::IntArray& ints) {
    int const n = ints.length();
    if (n < 7 || !Sprite::init(images, ints))
        return false;
    // Below 1 the cell size would divide by zero.
    cols = std::max(1, ints[2]);
    rows = std::max(1, ints[3]);
    if (image) {
        width = image->getWidth() / cols;
        height = image->getHeight() / rows;
    }
    // ints[4] to ints[6] are the hover, normal and disabled cells. With no selected look, all
    // three selected states hide the button. ints[7], when present, is the starting state.
    configStates(ints[4], ints[5], ints[6], kNoLook, kNoLook, kHoverLook, kHoverLook);
    if (n >= 8)
        setState(ints[7]);
    return true;
}

// ---- states ----

void ButtonSprite::setState(int s) {
    if (s < kButtonDisabled || s > kButtonSelectedPressed)
        return;
    // Only a real change can be vetoed; setting the same state again reapplies its look.
    if (s != state && !onChangeButtonState(s))
        return;
    // The plain sprite's show: the button's own would disable it.
    if (stateFrames[s] == kNoLook) {
        Sprite::show(0);
    } else {
        setFrame(stateFrames[s]);
        // A state with a cell shows the button even if it was hidden.
        if (!visible())
            Sprite::show(1);
    }
    state = s;
}

bool ButtonSprite::onChangeButtonState(int) {
    return true;
}

void ButtonSprite::enable(unsigned char on) {
    if (!on)
        setState(kButtonDisabled);
    else if (!selected(state))
        setState(kButtonNormal);
}

void ButtonSprite::show(unsigned char on) {
    if (!on && state != kButtonDisabled)
        enable(0);
    // A state without a look stays hidden: showing would bring back the last look drawn.
    if (on && stateFrames[state] == kNoLook)
        return;
    Sprite::show(on);
}

void ButtonSprite::depress(unsigned char on) {
    // The flag is kept for onMouseMove, which shows the pressed looks while the pointer stays over
    // the button. A disabled button changes no state here.
    pressed = on;
    if (on) {
        if (state == kButtonNormal || state == kButtonHover)
            setState(kButtonPressed);
        else if (selected(state))
            setState(kButtonSelectedPressed);
    } else {
        if (state == kButtonPressed)
            setState(kButtonNormal);
        else if (state == kButtonSelectedPressed)
            setState(kButtonSelected);
    }
}

void ButtonSprite::unloadImage() {
    // Hover and pressed states fall back to their resting states before the image is unloaded.
    if (state == kButtonHover || state == kButtonPressed)
        setState(kButtonNormal);
    else if (state == kButtonSelectedHover || state == kButtonSelectedPressed)
        setState(kButtonSelected);
    Sprite::unloadImage();
}

// ---- pointer handling ----

bool ButtonSprite::onMouseMove(int px, int py) {
    if (!enabled())
        return false;
    if (!hittest(px, py)) {
        // Leaving the button drops the hover and pressed looks but keeps a selection. The pressed
        // flag stays set, so coming back over the button shows the pressed look again.
        bool const keepSelected = selected(state) || state == kButtonSelectedPressed;
        setState(keepSelected ? kButtonSelected : kButtonNormal);
        return false;
    }
    if (pressed)
        setState(selected(state) ? kButtonSelectedPressed : kButtonPressed);
    else if (!selected(state))
        setState(kButtonHover);
    else if (stateFrames[kButtonSelectedHover] != -1)
        setState(kButtonSelectedHover);
    return true;
}

bool ButtonSprite::click() {
    return true;
}

bool ButtonSprite::activate(int px, int py) {
    // The release happens before the hit test, so the button is back in a resting state whatever
    // the answer is.
    depress(0);
    return hittestAndEnabled(px, py);
}

bool ButtonSprite::hittest(int px, int py) {
    // This tests bounds only; hittestImageAndEnabled tests the sheet's pixels instead.
    return Sprite::hittest(px, py);
}

bool ButtonSprite::hittestAndEnabled(int px, int py) {
    return hittest(px, py) && enabled();
}

bool ButtonSprite::hittestImageAndEnabled(int px, int py) {
    return AnimateSprite::hittestImage(px, py) && enabled();
}

// ---- copying ----

void ButtonSprite::copy(ButtonSprite& target) {
    AnimateSprite::copy(target);
    std::copy(std::begin(stateFrames), std::end(stateFrames), std::begin(target.stateFrames));
    target.state = state;
}

Sprite* ButtonSprite::copy() {
    auto* b = new ButtonSprite();
    copy(*b);
    return b;
}

} // namespace sprite
