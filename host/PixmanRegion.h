#pragma once

#include <memory>
#include <vector>

namespace host {

// A union of rectangles, kept by pixman. Coordinates are held within -32768 to 32767 in each
// direction (the range of the program's regions): edges beyond it are clamped, and a move
// clips what it pushes out. Not locked; its owner serialises access.
class PixmanRegion {
public:
    // A rectangle by its edges: left <= x < right, top <= y < bottom.
    struct Box {
        int left, top, right, bottom;
    };
    static constexpr int kMin = -32768;
    static constexpr int kMax = 32767;

    // An empty region.
    PixmanRegion();
    ~PixmanRegion();
    PixmanRegion(PixmanRegion const&) = delete;
    PixmanRegion& operator=(PixmanRegion const&) = delete;

    // Each change answers false, leaving the region as it was, when pixman has no memory.
    // Becomes the rectangle (empty when w or h is 0 or less).
    bool setRect(int x, int y, int w, int h);
    bool unite(PixmanRegion const& other);
    bool intersectRect(int x, int y, int w, int h);
    // Removes the rectangle (nothing when it is empty).
    bool subtractRect(int x, int y, int w, int h);
    void translate(int dx, int dy);

    bool isEmpty() const;
    // Whether the rectangle shares at least one pixel with the region.
    bool meetsRect(int x, int y, int w, int h) const;
    Box extents() const;
    // The region as rectangles that do not overlap, top to bottom, left to right.
    std::vector<Box> boxes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace host
