#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace util {

// A rectangle by origin and size, covering x <= px < x + width, y <= py < y + height; empty
// when width or height is 0 or less. Used as a value. Arithmetic wraps at 32 bits.
class RectangleNM : public lang::Object {
public:
    // Answers to the name Rectangle.
    TESS_CLASS(Rectangle, Object);

    RectangleNM() = default;
    RectangleNM(int x, int y, int w, int h) : x(x), y(y), width(w), height(h) {}
    RectangleNM(RectangleNM const& r)
        : Object(), x(r.x), y(r.y), width(r.width), height(r.height) {}
    explicit RectangleNM(RectangleNM const* r) : RectangleNM(*r) {}
    RectangleNM& operator=(RectangleNM const& r);

    void reshape(int x, int y, int w, int h);
    void move(int dx, int dy);
    bool inside(int px, int py) const;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Grows to the bounding box of both. An empty r counts as it is (it still pulls the box to
    // its corner): accumulate areas by assigning the first non-empty one.
    void add(RectangleNM const& r);
    void add(RectangleNM const* r);
    // Shrinks to the overlap, or (0, 0, 0, 0) when the two do not overlap (touching edges do
    // not count).
    void intersect(RectangleNM const& r);
    RectangleNM intersection(RectangleNM const& r) const;

    int hashValue() const override;
    // Identity, as for every object: the comparison that containers use.
    using Object::equals;
    // Value comparison: o is this rectangle, or a rectangle with the same four fields. Only a
    // const argument selects it; a non-const one selects the identity comparison above.
    virtual bool equals(lang::Object const& o) const;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

} // namespace util
