#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "game/SmallPanel.h"

namespace lang {
class IntArray;
}

namespace window {
class ImageArray;
}

namespace jigsaw {

// The panel shown when the puzzle is complete: two looping animations, OK and, when the pack
// allows it, a button that makes the picture the desktop picture.
//
// Ownership: the panel keeps its own reference to the animations and the buttons; the integer
// list (the canvas's) is not counted.
// Threads: those of SmallPanel.
class CompletedDialog : public SmallPanel {
public:
    TESS_CLASS(CompletedDialog, SmallPanel);

    static constexpr int kCompletedOK = 4001;
    static constexpr int kCompletedDesktopPicture = 4003;
    static constexpr int kAnimationFrames = 17;
    // The desktop-picture button needs image 96 and integers up to 166.
    static constexpr int kPictureButtonImages = 97;
    static constexpr int kPictureButtonInts = 167;

    CompletedDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~CompletedDialog() override;

    // Hidden, its animations stop: their loops would keep the frames running through the
    // games after it.
    void show(unsigned char on) override;

    sprite::AnimateSprite& getAnimation(int n) const { return n == 1 ? *animation1 : *animation2; }
    sprite::ButtonSprite& getOKButton() const { return *okButton; }
    // Null when the data file lacks its picture or its positions.
    sprite::ButtonSprite* getPictureButton() const { return pictureButton.get(); }

private:
    // Centred, the animations running, the buttons placed for the pack's choice.
    void shown() override;
    void placeButtons(bool pictureAllowed);

    lang::IntArray* ints; // the canvas's list, not counted
    lang::Ref<sprite::AnimateSprite> animation1;
    lang::Ref<sprite::AnimateSprite> animation2;
    lang::Ref<sprite::ButtonSprite> okButton;
    lang::Ref<sprite::ButtonSprite> pictureButton;
};

} // namespace jigsaw
