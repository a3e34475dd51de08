#pragma once

#include "core/Ref.h"
#include "sprite/FancyContainer.h"

namespace lang {
class IntArray;
class String;
} // namespace lang

namespace window {
class Event;
class ImageArray;
} // namespace window

namespace sprite {
class ButtonSprite;
class RichTTYSprite;
} // namespace sprite

namespace jigsaw {

class JigsawCanvas;

// The panel that shows a puzzle's information text, with an OK button.
//
// Ownership: the container holds one reference to each child; the panel keeps its own to the
// OK button and the text area; the canvas is not counted.
// Threads: setText, show, mouseDown and mouseMove run on the input thread under the canvas
// lock.
class InfoDialog : public sprite::FancyContainer {
public:
    static constexpr int kInfoOK = 7001;

    InfoDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~InfoDialog() override;
    InfoDialog(InfoDialog const&) = delete;
    InfoDialog& operator=(InfoDialog const&) = delete;

    // Replaces the text. It is rich-text markup as it stands: the caller escapes outside text.
    void setText(lang::String const& text);
    // Shown: centred on the canvas, the OK button in its normal look.
    void show(unsigned char on) override;
    int mouseDown(window::Event& e);
    bool mouseMove(window::Event& e);

    sprite::ButtonSprite& getOKButton() const { return *okButton; }
    sprite::RichTTYSprite& getTextArea() const { return *textArea; }

    bool typeof(char const* name) const override {
        return isName(name, type()) || FancyContainer::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "InfoDialog"; }

private:
    JigsawCanvas* canvas; // not counted
    lang::Ref<sprite::ButtonSprite> okButton;
    lang::Ref<sprite::RichTTYSprite> textArea;
};

} // namespace jigsaw
