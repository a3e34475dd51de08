#pragma once

#include "core/ClassDecl.h"
#include "core/Dimension.h"
#include "core/Object.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"

#include <cstdint>

namespace window {
class Image;
}

// Makes new ARGB images from a source image: scaled to a size by nearest pixel (mode 0) or by
// area average (mode 1), or rotated, by exact quarter turns or by any angle with nearest-pixel
// (mode 0) or area-sampled (mode 1) resampling. Coordinates are 16.16 fixed point, kept in 64
// bits so that wide sources and large reductions stay exact.
//
// Ownership: the scaler holds one reference to its source, and owns each target it makes until
// the next operation replaces it, until detach hands it to the caller, or until the scaler is
// destroyed. A caller that keeps a target without detach takes its own reference.
//
// Threads: no lock; one thread at a time uses a scaler and its images.
class BitmapScaler : public lang::Object {
public:
    TESS_CLASS(BitmapScaler, Object);

    explicit BitmapScaler(window::Image& source);
    ~BitmapScaler() override;
    BitmapScaler(BitmapScaler const&) = delete;
    BitmapScaler& operator=(BitmapScaler const&) = delete;

    // Releases the held source and takes this one; the target stays until the next operation.
    void changeSourceImage(window::Image& image);

    // A new width x height target filled from rect of the source (null: all of it) by mode 0
    // (nearest) or 1 (area average); another mode leaves it transparent. Answers the target,
    // or null, making nothing, when the source has no pixels, the size is below 1 x 1, the
    // rectangle does not lie inside the source, or the memory cannot be had.
    window::Image* scale(int width, int height, util::RectangleNM const* rect, int mode);

    // Turns the source by angle radians (clockwise on screen) and magnifies it by scale. With
    // scale 1.0 and an angle of a whole quarter turn (to the nearest degree) the whole image is
    // turned exactly; otherwise rect (null: all of the source) is sampled by mode 0 (nearest)
    // or 1 (area-sampled); another mode leaves the target transparent. Answers the target, or
    // null for a source without pixels, a rectangle outside the source, an angle or scale that
    // is not finite, a scale of 0, or a target larger than the largest image.
    window::Image* rotate(double angle, util::RectangleNM const* rect, int mode, double scale);

    // The target, which the caller now owns; the scaler forgets it.
    window::Image* detach();

    // A new image of that size, transparent black, marked as having alpha. The caller owns it.
    static window::Image* getImage(int width, int height);
    static void releaseImage(window::Image* image);

    // The matrix applied to (x, y): (x m11 + y m12, x m21 + y m22), 16.16 fixed point.
    void xformpoint(int64_t x, int64_t y, int64_t& outX, int64_t& outY) const;

private:
    // Reads the source's pixels (reloading a flushed one), stride and size; false without
    // pixels.
    bool readSource();
    // The source rectangle of an operation; false when it does not lie inside the source.
    bool chooseRectangle(util::RectangleNM const* rect);
    // Makes the target and makes it the scaler's; false when it cannot be had.
    bool makeTarget(int width, int height);
    int sourceWidth() const { return m_sourceSize.width - m_sourceRowExcess; }
    uint32_t sourcePixel(int64_t x, int64_t y) const;

    void quickScale();
    void smoothScale();
    // degrees: 90, 180 or 270, clockwise.
    window::Image* quarterTurn(int degrees);
    void quickRotate();
    void smoothRotate();

    uint32_t const* m_sourcePixels = nullptr;
    lang::Ref<window::Image> m_source;
    // width: the source row stride in pixels; height: the source height.
    util::Dimension m_sourceSize;
    int m_sourceRowExcess = 0;
    lang::Ref<window::Image> m_target; // until detach; released before the source
    util::Dimension m_targetSize;
    util::RectangleNM m_sourceRect;
    int32_t m_m11 = 65536;
    int32_t m_m12 = 0;
    int32_t m_m21 = 0;
    int32_t m_m22 = 65536;
};
