#pragma once

#include "core/Ref.h"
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
} // namespace sprite

namespace jigsaw {

class JigsawCanvas;

// The panel shown when the puzzle is complete: two looping animations, OK and, when the pack
// allows it, a button that makes the picture the desktop picture.
//
// Ownership: the container holds one reference to each child; the panel keeps its own to the
// animations and the buttons; the canvas and the integer list (the canvas's) are not counted.
// Threads: show, mouseDown and mouseMove run on the input thread under the canvas lock.
class CompletedDialog : public sprite::FancyContainer {
public:
    static constexpr int kCompletedOK = 4001;
    static constexpr int kCompletedDesktopPicture = 4003;
    static constexpr int kAnimationFrames = 17;
    // The desktop-picture button needs image 96 and integers up to 166.
    static constexpr int kPictureButtonImages = 97;
    static constexpr int kPictureButtonInts = 167;

    CompletedDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~CompletedDialog() override;
    CompletedDialog(CompletedDialog const&) = delete;
    CompletedDialog& operator=(CompletedDialog const&) = delete;

    // Shown: centred, the animations running, the buttons placed for the pack's choice.
    void show(unsigned char on) override;
    int mouseDown(window::Event& e);
    bool mouseMove(window::Event& e);

    sprite::AnimateSprite& getAnimation(int n) const { return n == 1 ? *animation1 : *animation2; }
    sprite::ButtonSprite& getOKButton() const { return *okButton; }
    // Null when the data file lacks its picture or its positions.
    sprite::ButtonSprite* getPictureButton() const { return pictureButton.get(); }

    bool typeof(char const* name) const override {
        return isName(name, type()) || FancyContainer::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "CompletedDialog"; }

private:
    void placeButtons(bool pictureAllowed);

    lang::IntArray* ints; // the canvas's list, not counted
    JigsawCanvas* canvas; // not counted
    lang::Ref<sprite::AnimateSprite> animation1;
    lang::Ref<sprite::AnimateSprite> animation2;
    lang::Ref<sprite::ButtonSprite> okButton;
    lang::Ref<sprite::ButtonSprite> pictureButton;
};

} // namespace jigsaw
