#pragma once

#include "core/ClassDecl.h"
#include "core/RectangleNM.h"
#include "host/PixmanRegion.h"

namespace util {

// A union of rectangles, for the areas that the sprite engine repaints. Covers -32768 to 32767
// in each direction; parts beyond are cut off.
//
// Ownership: the region owns its host region (the handle), made on the first addRect or
// addRegion and disposed of by reset and the destructor; a region without a handle is empty.
// Threads: not locked by itself; a region shared between threads is guarded by its own
// monitor, which its users take.
class Region : public lang::Object {
public:
    TESS_CLASS(Region, Object);

    Region() = default;
    // Adopts h (null: empty).
    explicit Region(host::PixmanRegion* h) : m_handle(h) {}
    Region(Region const&) = delete;
    Region& operator=(Region const&) = delete;
    ~Region() override;

    virtual void addRect(RectangleNM const* r);
    virtual void addRect(int x, int y, int w, int h);
    virtual void move(int dx, int dy);
    // Disposes of the handle: the region is empty.
    virtual void reset();
    // Whether r shares a pixel with the region; false for an empty r.
    virtual bool inRegion(RectangleNM const& r) const;
    // The host region for drawing calls that clip to it; null while the region has none.
    virtual host::PixmanRegion* getHandle() const { return m_handle; }

    bool isEmpty() const;
    void addRegion(Region& other);
    // Keeps only the part inside the rectangle; w or h of 0 or less empties the region.
    void intersectRect(int x, int y, int w, int h);

private:
    // Unites `part` into the handle, or adopts it as the handle when there is none.
    void unite(host::PixmanRegion* part);

    host::PixmanRegion* m_handle = nullptr;
};

} // namespace util
