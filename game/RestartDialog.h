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
class ButtonSprite;
}

namespace jigsaw {

class JigsawCanvas;

// The panel shown instead of the start panel when the chosen puzzle has a game in progress:
// resume it, start it again, or go back to the gallery.
//
// Ownership: the container holds one reference to each child; the panel keeps its own to the
// buttons; the canvas is not counted.
// Threads: show, mouseDown and mouseMove run on the input thread under the canvas lock.
class RestartDialog : public sprite::FancyContainer {
public:
    static constexpr int kRestartResume = 3001;
    static constexpr int kRestartNewGame = 3002;
    static constexpr int kRestartBack = 3003;

    RestartDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~RestartDialog() override;
    RestartDialog(RestartDialog const&) = delete;
    RestartDialog& operator=(RestartDialog const&) = delete;

    // Shown: centred at the bottom edge of the canvas, the buttons in their normal look.
    void show(unsigned char on) override;
    int mouseDown(window::Event& e);
    bool mouseMove(window::Event& e);

    sprite::ButtonSprite& getResumeButton() const { return *resumeButton; }
    sprite::ButtonSprite& getNewGameButton() const { return *newGameButton; }
    sprite::ButtonSprite& getBackButton() const { return *backButton; }

    bool typeof(char const* name) const override {
        return isName(name, type()) || FancyContainer::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "RestartDialog"; }

private:
    JigsawCanvas* canvas; // not counted
    lang::Ref<sprite::ButtonSprite> newGameButton;
    lang::Ref<sprite::ButtonSprite> resumeButton;
    lang::Ref<sprite::ButtonSprite> backButton;
};

} // namespace jigsaw
