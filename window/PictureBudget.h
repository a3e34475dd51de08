#pragma once

#include <cstddef>
#include <cstdint>

namespace window {

// The one limit on pictures decoded from outside data, and the accounting of the memory that
// decoding takes. Every reader and window::Image asks fits() before it allocates anything, so
// that a small file that declares a huge picture is refused as "too large" instead of costing
// gigabytes. A scope may narrow the side limit for the pictures decoded on its thread (the
// gallery's thumbnails).
//
// Threads: the side limit belongs to the thread that made the scope; the accounting is
// process-wide and lock-free (atomic counters), so decodes on several threads may run at once.
class PictureBudget {
public:
    static constexpr int kMaxSide = 16384;
    // 64 M pixels: 256 MB of ARGB words.
    static constexpr int64_t kMaxPixels = int64_t(64) << 20;
    static constexpr int kMaxThumbnailSide = 1024;
    // The largest picture file read into memory for decoding.
    static constexpr size_t kMaxFileBytes = size_t(256) << 20;

    // Within its lifetime, pictures decoded on this thread may have at most maxSide pixels a
    // side (never more than kMaxSide). Scopes nest and only ever narrow the limit.
    explicit PictureBudget(int maxSide);
    ~PictureBudget();
    PictureBudget(PictureBudget const&) = delete;
    PictureBudget& operator=(PictureBudget const&) = delete;

    // True when both sides are 1 to the thread's side limit and the pixels stay within
    // kMaxPixels.
    static bool fits(int width, int height);
    static int maxSide();

    // Counted memory for pixels and decoders' working memory (malloc-compatible; null when
    // the memory cannot be had). release(nullptr) does nothing.
    static void* allocate(size_t bytes);
    static void* reallocate(void* block, size_t bytes);
    static void release(void* block);
    // The most counted memory held at once since the last resetPeak().
    static size_t peakBytes();
    static void resetPeak();

private:
    int m_previous;
};

} // namespace window
