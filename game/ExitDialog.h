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

// The panel that asks whether to quit: over a puzzle, whether to save it and quit.
//
// Ownership: the panel keeps its own reference to the caption and the buttons.
// Threads: those of SmallPanel.
class ExitDialog : public SmallPanel {
public:
    TESS_CLASS(ExitDialog, SmallPanel);

    static constexpr int kExitSaveQuit = 4001;
    static constexpr int kExitCancel = 4003;

    ExitDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~ExitDialog() override;

    // Over a puzzle the panel speaks of saving it; from the gallery only of quitting. The
    // answers stay the same.
    void setPuzzleOpen(bool open);

    sprite::AnimateSprite& getCaption() const { return *caption; }
    sprite::ButtonSprite& getSaveQuitButton() const { return *saveQuitButton; }
    sprite::ButtonSprite& getCancelButton() const { return *cancelButton; }

private:
    // Centred on the canvas, the cancel button in its normal look.
    void shown() override;

    lang::Ref<sprite::AnimateSprite> caption;
    lang::Ref<sprite::ButtonSprite> saveQuitButton;
    lang::Ref<sprite::ButtonSprite> cancelButton;
};

} // namespace jigsaw
