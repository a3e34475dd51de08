#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "sprite/ButtonSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/TiledSprite.h"

#include <cstdint>

namespace window {
class Event;
class Image;
} // namespace window

namespace jigsaw {

// The framed picture preview on the board: the puzzle picture scaled to one of three heights
// (92, 184 or 276 pixels at most, and no larger than the board it lies on) in a 2-pixel white
// frame, with a size button at the top left and a close button at the top right. It starts
// hidden.
//
// Ownership: the frame, both buttons and the picture sprite, one reference each (the
// container holds its own as their parent).
// Threads: setupImage runs on the piece thread or the input thread, setRoom on whichever lays
// the board out, each under the canvas lock, which also guards the size and the room;
// setupImage swaps the picture under the container's drawing lock; mouseDown and mouseMove run
// on the input thread; drawing on the main thread.
class PictureSprite : public sprite::FancyContainer {
public:
    TESS_CLASS(PictureSprite, FancyContainer);

    static constexpr int kPictureResize = 77;
    static constexpr int kPictureClose = 88;
    static constexpr int kPictureDrag = 68;
    // The picture's height limit per size step.
    static constexpr int kHeightStep = 92;

    // Each image holds a button's two looks, normal above hover.
    PictureSprite(window::Image* closeImage, window::Image* sizeImage);
    ~PictureSprite() override;
    PictureSprite(PictureSprite const&) = delete;
    PictureSprite& operator=(PictureSprite const&) = delete;

    // Scales the puzzle picture for the current size, or smaller where the framed picture
    // would not fit the room; nothing without a puzzle picture or when the picture cannot be
    // scaled.
    void setupImage();
    // The room the framed preview must fit in (the board's size); a picture shown is scaled
    // again when its size changes with it. Without a call, the room is unbounded.
    void setRoom(int width, int height);
    // 77 on the size button (the next size that fits the room, after the largest the first),
    // 88 on the close button, 68 elsewhere on the preview, each with the click; 0 without a
    // sound elsewhere.
    int mouseDown(window::Event& e);
    // The buttons' hover looks; whether either has the pointer.
    bool mouseMove(window::Event& e);

    int getSize() const { return size; }
    sprite::Sprite& getPicture() const { return *picture; }
    sprite::ButtonSprite& getCloseButton() const { return *closeButton; }
    sprite::ButtonSprite& getSizeButton() const { return *sizeButton; }

private:
    // The picture's size for size step s of a w0 x h0 picture, within the room when bounded.
    void scaledSize(int s, int w0, int h0, bool bounded, int& w, int& h) const;
    // The largest size step whose picture fits the room; 1 when none does.
    int largestFittingSize(int w0, int h0) const;

    lang::Ref<sprite::TiledSprite> frame;
    lang::Ref<sprite::ButtonSprite> closeButton;
    lang::Ref<sprite::ButtonSprite> sizeButton;
    lang::Ref<sprite::Sprite> picture;
    int32_t size = 2;
    int32_t roomWidth = INT32_MAX;
    int32_t roomHeight = INT32_MAX;
};

} // namespace jigsaw
