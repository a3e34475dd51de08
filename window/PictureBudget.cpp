/*
 * Keeps a per-thread side limit that scopes narrow and then restore, and counts every block
 * allocated through this class in two process-wide atomics: live bytes and the highest live total
 * seen. Each block is counted by malloc_usable_size, not by the size asked for, and the same
 * measure is taken again when it is uncounted, so the live total goes back to where it started
 * once every block is released.
 */
#include "window/PictureBudget.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>

namespace window {
namespace {

thread_local int t_maxSide = PictureBudget::kMaxSide;

std::atomic<size_t> s_live{0};
std::atomic<size_t> s_peak{0};

void counted(size_t bytes) {
    size_t now = s_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    size_t peak = s_peak.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads peak, so the loop stops once the stored peak is at
    // least now, even if another thread raised it first.
    while (now > peak && !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void uncounted(size_t bytes) {
    s_live.fetch_sub(bytes, std::memory_order_relaxed);
}

} // namespace

PictureBudget::PictureBudget(int maxSide) : m_previous(t_maxSide) {
    // Takes the smaller limit, so an inner scope can only narrow: outer 1024 and inner 4096 keeps
    // 1024, and the destructor restores the limit in force before this scope.
    t_maxSide = maxSide < t_maxSide ? maxSide : t_maxSide;
}

PictureBudget::~PictureBudget() {
    t_maxSide = m_previous;
}

int PictureBudget::maxSide() {
    return t_maxSide;
}

bool PictureBudget::fits(int width, int height) {
    return width > 0 && height > 0 && width <= t_maxSide && height <= t_maxSide &&
           int64_t(width) * int64_t(height) <= kMaxPixels;
}

void* PictureBudget::allocate(size_t bytes) {
    // A request for zero bytes asks for one, so a usable block comes back and is counted like any
    // other.
    void* block = std::malloc(bytes ? bytes : 1);
    if (block)
        counted(malloc_usable_size(block));
    return block;
}

void* PictureBudget::reallocate(void* block, size_t bytes) {
    if (!block)
        return allocate(bytes);
    // The size is read before realloc, which may free the old block.
    size_t before = malloc_usable_size(block);
    void* moved = std::realloc(block, bytes ? bytes : 1);
    if (!moved)
        return nullptr; // the old block stays, still counted
    uncounted(before);
    counted(malloc_usable_size(moved));
    return moved;
}

void PictureBudget::release(void* block) {
    if (!block)
        return;
    uncounted(malloc_usable_size(block));
    std::free(block);
}

size_t PictureBudget::peakBytes() {
    return s_peak.load(std::memory_order_relaxed);
}

void PictureBudget::resetPeak() {
    s_peak.store(s_live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace window
