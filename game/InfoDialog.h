#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/String.h"
#include "game/SmallPanel.h"

namespace lang {
class IntArray;
} // namespace lang

namespace window {
class ImageArray;
}

namespace sprite {
class RichTTYSprite;
}

namespace jigsaw {

// The panel that shows a puzzle's information text, with an OK button.
//
// Ownership: the panel keeps its own reference to the OK button and the text area.
// Threads: those of SmallPanel; setText runs on the input thread under the canvas lock too.
class InfoDialog : public SmallPanel {
public:
    TESS_CLASS(InfoDialog, SmallPanel);

    static constexpr int kInfoOK = 7001;

    InfoDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints);
    ~InfoDialog() override;

    // The labels of the information text: resource strings 101 to 104.
    struct Labels {
        lang::String puzzle;   // before the puzzle's name
        lang::String newLine;  // at the start of each further line
        lang::String endLabel; // after the pack's label
        lang::String pack;     // the pack's label
    };
    // The information text of a puzzle: the labels around its texts, which are taken as plain
    // text (a back-tick of theirs is doubled).
    static lang::String informationText(Labels const& labels, lang::String const& name,
                                        lang::String const& packName,
                                        lang::String const& description);
    // The text area of a panel whose card (data-file image 84) is cardWidth wide.
    static lang::Ref<sprite::RichTTYSprite> makeTextArea(int cardWidth);
    // How many lines of the text go beyond what that text area shows: 0 when it shows it all.
    static int linesOver(lang::String const& text, int cardWidth);

    // Replaces the text. It is rich-text markup as it stands: the caller escapes outside text.
    void setText(lang::String const& text);
    sprite::ButtonSprite& getOKButton() const { return *okButton; }
    sprite::RichTTYSprite& getTextArea() const { return *textArea; }

private:
    // Centred on the canvas, the OK button in its normal look.
    void shown() override;

    lang::Ref<sprite::ButtonSprite> okButton;
    lang::Ref<sprite::RichTTYSprite> textArea;
};

} // namespace jigsaw
