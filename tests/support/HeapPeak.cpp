#include "tests/support/HeapPeak.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TESS_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESS_HEAP_HOOKS 1
#endif

#ifdef TESS_HEAP_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace tess_test {
namespace {

// Bytes held since the hooks went in (blocks from before may take it below 0) and the most of
// it at once; every thread's blocks count.
std::atomic<long long> s_live{0};
std::atomic<long long> s_peak{0};

#ifdef TESS_HEAP_HOOKS
void onMalloc(void const volatile*, size_t bytes) {
    long long now =
        s_live.fetch_add((long long)bytes, std::memory_order_relaxed) + (long long)bytes;
    long long peak = s_peak.load(std::memory_order_relaxed);
    while (now > peak && !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void onFree(void const volatile* block) {
    if (!block)
        return;
    // Called before the block goes, so its size can still be asked.
    size_t bytes = __sanitizer_get_allocated_size(const_cast<void const*>(block));
    s_live.fetch_sub((long long)bytes, std::memory_order_relaxed);
}

// The runtime takes a few hook pairs and never lets one go: installed once for the process.
bool installed() {
    static bool const done = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return done;
}
#else
bool installed() {
    return false;
}
#endif

} // namespace

HeapPeak::HeapPeak() {
    installed();
    m_start = s_live.load(std::memory_order_relaxed);
    s_peak.store(m_start, std::memory_order_relaxed);
}

bool HeapPeak::available() {
    return installed();
}

size_t HeapPeak::bytes() const {
    long long peak = s_peak.load(std::memory_order_relaxed);
    return peak > m_start ? size_t(peak - m_start) : 0;
}

} // namespace tess_test
