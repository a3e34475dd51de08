#include "host/Clock.h"

#include <atomic>
#include <ctime>

namespace host {
namespace {

std::atomic<Clock::Source> s_source{nullptr};

int64_t systemMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

int64_t Clock::monotonicMillis() {
    Source source = s_source.load();
    return source ? source() : systemMillis();
}

void Clock::setSourceForTesting(Source source) {
    s_source.store(source);
}

} // namespace host
