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

namespace sprite {
class TextSprite;
}

namespace jigsaw {

// The panel shown instead of the start panel when the chosen puzzle has a game in progress:
// resume it, start it again, or go back to the gallery. When the puzzle's pack has changed since
// the game was saved, the panel says so in place of its question and offers no resume.
//
// Ownership: the panel keeps its own reference to the buttons, the heading and the words.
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

    // Whether the saved game was made on a pack that has changed since; it holds until told
    // otherwise. The words say so, and the resume button is hidden and answers nothing.
    void setPackChanged(bool changed);
    sprite::TextSprite& getPackChangedText() const { return *packChanged; }
    static constexpr char kPackChangedText[] = "This puzzle's pack has changed since it was saved.";

private:
    // Centred at the bottom edge of the canvas, the buttons in their normal look.
    void shown() override;
    // The words of a changed pack, hidden, over the heading at (x, y) of that height.
    void addPackChangedText(int x, int y, int lineHeight);

    lang::Ref<sprite::AnimateSprite> heading;
    lang::Ref<sprite::TextSprite> packChanged;
    lang::Ref<sprite::ButtonSprite> newGameButton;
    lang::Ref<sprite::ButtonSprite> resumeButton;
    lang::Ref<sprite::ButtonSprite> backButton;
    bool packHasChanged = false;
};

} // namespace jigsaw
