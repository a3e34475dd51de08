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

// The panel that asks whether to quit: over a puzzle, whether to save it and quit, or, when the
// options store cannot keep it for next time, whether to quit and leave it.
//
// Ownership: the panel keeps its own reference to the captions and the buttons.
// Threads: those of SmallPanel; ask runs on the input thread under the canvas lock too.
class ExitDialog : public SmallPanel {
public:
    TESS_CLASS(ExitDialog, SmallPanel);

    static constexpr int kExitSaveQuit = 4001;
    static constexpr int kExitCancel = 4003;
    // The question over a puzzle that will not be kept; a data file without it has none.
    static constexpr int kUnkeptCaptionImage = 97;

    ExitDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~ExitDialog() override;

    enum class Question {
        kSaveAndQuit, // over a puzzle: it is saved; the button reads "Save and quit"
        kQuitUnkept,  // over a puzzle that the store cannot keep: it is lost; "Quit"
        kQuit,        // from the gallery, where no puzzle is open: "Quit"
    };
    // What the panel asks; the answers' codes stay the same. Without the unkept question's
    // picture the panel asks kSaveAndQuit in its place, and a save tells why it failed.
    void ask(Question question);
    Question asked() const { return question; }

    sprite::AnimateSprite& getCaption() const { return *caption; }
    // Null when the data file has no picture for it.
    sprite::Sprite* getUnkeptCaption() const { return unkeptCaption.get(); }
    sprite::ButtonSprite& getSaveQuitButton() const { return *saveQuitButton; }
    sprite::ButtonSprite& getCancelButton() const { return *cancelButton; }

private:
    // Centred on the canvas, the cancel button in its normal look.
    void shown() override;
    // The unkept question in the caption's place, hidden, when the data file has its picture.
    void addUnkeptCaption(window::ImageArray& images);

    Question question = Question::kSaveAndQuit;
    lang::Ref<sprite::AnimateSprite> caption;
    lang::Ref<sprite::Sprite> unkeptCaption;
    lang::Ref<sprite::ButtonSprite> saveQuitButton;
    lang::Ref<sprite::ButtonSprite> cancelButton;
};

} // namespace jigsaw
