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

// The panel that asks whether to save the puzzle and quit.
//
// Ownership: the container holds one reference to each child; the panel keeps its own to the
// caption and the buttons; the canvas is not counted.
// Threads: show, mouseDown and mouseMove run on the input thread under the canvas lock.
class ExitDialog : public sprite::FancyContainer {
public:
    static constexpr int kExitSaveQuit = 4001;
    static constexpr int kExitCancel = 4003;

    ExitDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~ExitDialog() override;
    ExitDialog(ExitDialog const&) = delete;
    ExitDialog& operator=(ExitDialog const&) = delete;

    // Shown: centred on the canvas, the cancel button in its normal look.
    void show(unsigned char on) override;
    int mouseDown(window::Event& e);
    bool mouseMove(window::Event& e);

    sprite::AnimateSprite& getCaption() const { return *caption; }
    sprite::ButtonSprite& getSaveQuitButton() const { return *saveQuitButton; }
    sprite::ButtonSprite& getCancelButton() const { return *cancelButton; }

    bool typeof(char const* name) const override {
        return isName(name, type()) || FancyContainer::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "ExitDialog"; }

private:
    JigsawCanvas* canvas; // not counted
    lang::Ref<sprite::AnimateSprite> caption;
    lang::Ref<sprite::ButtonSprite> saveQuitButton;
    lang::Ref<sprite::ButtonSprite> cancelButton;
};

} // namespace jigsaw
