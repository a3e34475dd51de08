#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "sprite/FancyContainer.h"

#include <vector>

namespace window {
class Event;
class Image;
} // namespace window

namespace sprite {
class AnimateSprite;
class ButtonSprite;
} // namespace sprite

namespace jigsaw {

class JigsawCanvas;

// The shape that the board's small panels share: a panel picture that gives the panel its size,
// pictures, a caption and two-look buttons laid on it, a place on the canvas taken each time
// the panel is shown and again when the canvas is resized (centred, or centred on the bottom
// edge, clear of the resize grip), and buttons that answer a press with a code and follow the
// pointer with their hover look.
//
// Ownership: the container holds one reference to each child; a panel keeps its own to the
// children it names. The answer list and the canvas are not counted.
// Threads: show, mouseDown and mouseMove run on the input thread under the canvas lock; a
// panel that shows itself from its nextFrame does so on the render thread, inside the frame;
// placeOnCanvas runs there and on the main thread as the canvas lays itself out, under the lock.
class SmallPanel : public sprite::FancyContainer {
public:
    TESS_CLASS(SmallPanel, FancyContainer);

    ~SmallPanel() override;
    SmallPanel(SmallPanel const&) = delete;
    SmallPanel& operator=(SmallPanel const&) = delete;

    // Shown: placed on the canvas, then made ready by shown().
    void show(unsigned char on) override;
    // The code of the first enabled answering button (in the order answer named them) under
    // the press, in the holder's coordinates, after the click; 0 elsewhere.
    int mouseDown(window::Event& e);
    // Every answering button takes its look for the pointer; answers whether it is over one.
    bool mouseMove(window::Event& e);
    // Moves the panel to its place on the canvas as it is now (JigsawCanvas::panelPlace); all
    // else of it stays, so a shown panel follows a resize without being set up again. Nothing
    // without a canvas.
    void placeOnCanvas();

protected:
    enum class Place { kCentre, kBottomEdge };

    explicit SmallPanel(JigsawCanvas* canvas, Place place = Place::kCentre);

    // The panel's picture at (0, 0), at the bottom; the panel takes its size.
    void addPanel(window::Image* image);
    // A plain picture at (x, y), on top of the children before it.
    lang::Ref<sprite::Sprite> addPicture(window::Image* image, int x, int y);
    // A caption from a sheet of one column and `frames` rows, showing `frame`, at (x, y).
    lang::Ref<sprite::AnimateSprite> addCaption(window::Image* sheet, int frames, int frame, int x,
                                                int y);
    // An enabled button of two looks (normal, hover) at (x, y).
    lang::Ref<sprite::ButtonSprite> addButton(window::Image* sheet, int x, int y);
    // A press on the button answers code; the button must stay a child of the panel.
    void answer(sprite::ButtonSprite& button, int code);
    // The panel has been placed to be shown: nothing here.
    virtual void shown();

    JigsawCanvas* canvas; // not counted

private:
    struct Answer {
        sprite::ButtonSprite* button; // a child, held by the container
        int code;
    };

    Place place;
    std::vector<Answer> answers;
};

} // namespace jigsaw
