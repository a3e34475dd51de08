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

// The panel shown instead of the start panel when the chosen puzzle has a game in progress:
// resume it, start it again, or go back to the gallery.
//
// Ownership: the panel keeps its own reference to the buttons.
// Threads: those of SmallPanel.
class RestartDialog : public SmallPanel {
public:
    TESS_CLASS(RestartDialog, SmallPanel);

    static constexpr int kRestartResume = 3001;
    static constexpr int kRestartNewGame = 3002;
    static constexpr int kRestartBack = 3003;

    RestartDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~RestartDialog() override;

    sprite::ButtonSprite& getResumeButton() const { return *resumeButton; }
    sprite::ButtonSprite& getNewGameButton() const { return *newGameButton; }
    sprite::ButtonSprite& getBackButton() const { return *backButton; }

private:
    // Centred at the bottom edge of the canvas, the buttons in their normal look.
    void shown() override;

    lang::Ref<sprite::ButtonSprite> newGameButton;
    lang::Ref<sprite::ButtonSprite> resumeButton;
    lang::Ref<sprite::ButtonSprite> backButton;
};

} // namespace jigsaw
