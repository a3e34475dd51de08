#pragma once

#include "core/ClassDecl.h"
#include "core/RectangleNM.h"
#include "window/GraphicsW.h"

namespace window {

class FancyHelper;
class Image;

// A drawing context on an image. Images and rectangles are drawn in software through the
// context's blitter and single pixels directly, all inside the clip rectangle or the clip
// region; shapes, lines, curves and text are drawn as on a window (GraphicsW), into the
// image's pixels and inside the clip region, composited over the pixels' own alpha.
//
// The context binds itself to the image (takes its write device context) the first time an
// operation needs the clip region; until then the software operations touch the pixels alone.
//
// Ownership: holds one reference to the image and one to its blitter.
// Threads: used by one thread at a time; binding makes the image's surface on that thread.
class GraphicsI : public GraphicsW {
public:
    TESS_CLASS(GraphicsI, GraphicsW);

    // A context on the image with the given blitter (a reference is taken), or none until
    // getFancyHelper makes one. The clip rectangle is the whole image.
    GraphicsI(Image& image, FancyHelper* blitter);
    ~GraphicsI() override;

    bool drawImage(Image& image, int x, int y) override;
    bool drawImageShadow(Image& image, int x, int y) override;
    void setPixel(int x, int y, unsigned int argb) override;
    void setPixel(int x, int y) override;
    unsigned int getPixel(int x, int y) override;
    void clipRect(int x, int y, int w, int h) override;
    Graphics* create() override;
    void fillRect(int x, int y, int w, int h) override;
    void fillRectAlpha(int x, int y, int w, int h, int argb) override;
    // The blitter; a neutral one is made and kept when there is none.
    FancyHelper* getFancyHelper() override;
    void beginDrawing() override;
    void endDrawing() override;
    void createDC() override;

    // The target image (no extra reference).
    virtual Image* getImage() { return m_image; }

protected:
    Target target() override;
    void changed(int left, int top, int right, int bottom) override;

private:
    // The image's pixels with the offset applied to (x, y); null outside the image or without
    // pixels.
    uint32_t* pixelAt(int x, int y);

    // In this order, so that the image is released before the blitter.
    lang::Ref<FancyHelper> m_blitter;
    lang::Ref<Image> m_image;
    util::RectangleNM m_clipRect; // image pixels; for the software operations
};

} // namespace window
