/*
 * Mixes up to 64 channel slots into stereo 16-bit output under one mutex, each slot holding a
 * source, its resampling state and a chunk of pulled frames. play chooses a slot, advances its
 * generation and primes the prev and next frames through start and fetch. render works in blocks
 * of at most 512 frames: mix interpolates each active, unpaused channel into a float accumulator,
 * and the sums are rounded and saturated to 16 bits. Sources taken from channels go into locals
 * destroyed after the lock is left, and the start listener is called outside the lock.
 */
#include "host/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Six slot bits cover the 64 channels, and a 24-bit generation shifted by 6 fits in 30 bits, so
// handles stay non-negative. Example: slot 5, generation 3 gives 3 << 6 | 5 = 197.
constexpr int kSlotBits = 6;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = (1u << 24) - 1;
constexpr int kMixFrames = 512;

int makeHandle(int slot, uint32_t generation) {
    return int((generation << kSlotBits) | uint32_t(slot));
}

int clampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// The initial rate is overwritten by reset.
SoundMixer::SoundMixer(int outputRate, int channels) : m_outputRate(22050) {
    reset(outputRate, channels);
}

void SoundMixer::reset(int outputRate, int channels) {
    std::vector<Channel> old;
    {
        std::lock_guard lock(m_mutex);
        old.swap(m_channels);
        // The new slots start default: inactive, generation 0.
        m_channels.resize(size_t(clampInt(channels, 1, kMaxChannels)));
        m_outputRate = clampInt(outputRate, 8000, 192000);
        m_effectsVolume = kFullVolume;
    }
    // `old` lets go of its sources here, outside the lock.
}

int SoundMixer::outputRate() const {
    std::lock_guard lock(m_mutex);
    return m_outputRate;
}

int SoundMixer::channelCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_channels.size());
}

SoundMixer::Channel* SoundMixer::current(int handle) {
    return const_cast<Channel*>(static_cast<SoundMixer const*>(this)->current(handle));
}

SoundMixer::Channel const* SoundMixer::current(int handle) const {
    if (handle < 0)
        return nullptr;
    uint32_t slot = uint32_t(handle) & kSlotMask;
    if (slot >= m_channels.size())
        return nullptr;
    Channel const& c = m_channels[slot];
    return c.generation == (uint32_t(handle) >> kSlotBits) ? &c : nullptr;
}

// A handle that is still current gives back its own slot even while it sounds; otherwise the first
// inactive slot, or -1 when every slot is active.
int SoundMixer::freeSlot(int wanted) const {
    if (Channel const* c = current(wanted))
        return int(c - m_channels.data());
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (!m_channels[i].active)
            return int(i);
    return -1;
}

int SoundMixer::play(int channel, std::shared_ptr<SoundSource> source, void const* tag, bool loop,
                     bool effects) {
    if (!source)
        return -1;
    int handle = -1;
    {
        std::shared_ptr<SoundSource> replaced; // let go of after the lock
        std::lock_guard lock(m_mutex);
        // The source's earlier sound ends first: a source has one read position.
        for (Channel& c : m_channels) {
            if (c.source == source) {
                c.source.reset(); // not the last reference: the caller holds one
                release(c);
            }
        }
        int slot = freeSlot(channel);
        if (slot < 0)
            return -1;
        Channel& c = m_channels[size_t(slot)];
        replaced = std::move(c.source);
        // Wraps at 24 bits and skips 0. Example: 0xFFFFFF + 1 wraps to 0, then becomes 1.
        c.generation = (c.generation + 1) & kGenerationMask;
        if (c.generation == 0)
            c.generation = 1;
        c.source = std::move(source);
        c.tag = tag;
        c.loop = loop;
        c.effects = effects;
        c.paused = false;
        c.volume = kFullVolume;
        start(c, c.source->rate());
        handle = makeHandle(slot, c.generation);
    }
    // Reached only when a slot was found; the early return inside the lock skips the listener.
    started();
    return handle;
}

void SoundMixer::start(Channel& c, int frequency) {
    c.source->rewind();
    c.chunkPos = c.chunkLen = 0;
    c.frac = 0.0;
    // Source frames per output frame. Example: a 44100 source at a 22050 output gives a step of
    // 2.0.
    c.step = double(clampInt(frequency, kMinFrequency, kMaxFrequency)) / m_outputRate;
    c.active = fetch(c, c.prev);
    // A source of one frame copies prev into next, so the channel holds one level until it ends.
    c.hasNext = c.active && fetch(c, c.next);
    if (!c.hasNext)
        std::copy(c.prev, c.prev + 2, c.next);
}

// Callers move the source out first and let go of it after the lock.
void SoundMixer::release(Channel& c) {
    c.active = false;
    c.paused = false;
    c.tag = nullptr;
}

void SoundMixer::stop(int handle) {
    std::shared_ptr<SoundSource> dropped;
    std::lock_guard lock(m_mutex);
    if (Channel* c = current(handle)) {
        // `dropped` was declared before the lock, so the source is destroyed after the lock is
        // released.
        dropped = std::move(c->source);
        release(*c);
    }
}

void SoundMixer::stopTagged(void const* tag) {
    if (tag == nullptr)
        return;
    std::vector<std::shared_ptr<SoundSource>> dropped;
    std::lock_guard lock(m_mutex);
    for (Channel& c : m_channels) {
        if (c.tag == tag) {
            dropped.push_back(std::move(c.source));
            release(c);
        }
    }
}

void SoundMixer::stopAll() {
    std::vector<std::shared_ptr<SoundSource>> dropped;
    std::lock_guard lock(m_mutex);
    for (Channel& c : m_channels) {
        // Takes every source, including those of sounds that have already ended.
        dropped.push_back(std::move(c.source));
        release(c);
    }
}

bool SoundMixer::isPlaying(int handle) const {
    std::lock_guard lock(m_mutex);
    Channel const* c = current(handle);
    return c && c->active;
}

bool SoundMixer::isPaused(int handle) const {
    std::lock_guard lock(m_mutex);
    Channel const* c = current(handle);
    return c && c->active && c->paused;
}

void SoundMixer::setPaused(int handle, bool paused) {
    {
        std::lock_guard lock(m_mutex);
        Channel* c = current(handle);
        if (!c)
            return;
        c->paused = paused;
    }
    // Only unpausing tells the listener; pausing or a stale handle does not.
    if (!paused)
        started();
}

bool SoundMixer::isSounding() const {
    std::lock_guard lock(m_mutex);
    for (Channel const& c : m_channels)
        if (c.active && !c.paused)
            return true;
    return false;
}

void SoundMixer::setStartListener(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    m_startListener = std::move(listener);
}

void SoundMixer::started() const {
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        // The copy is called after the lock is left, so a listener may call back into the mixer
        // without deadlock.
        listener = m_startListener;
    }
    if (listener)
        listener();
}

void SoundMixer::setLoop(int handle, bool loop) {
    std::lock_guard lock(m_mutex);
    if (Channel* c = current(handle))
        c->loop = loop;
}

void SoundMixer::setVolume(int handle, int volume) {
    std::lock_guard lock(m_mutex);
    if (Channel* c = current(handle))
        c->volume = clampInt(volume, 0, kFullVolume);
}

void SoundMixer::setFrequency(int handle, int frequency) {
    std::lock_guard lock(m_mutex);
    if (Channel* c = current(handle))
        c->step = double(clampInt(frequency, kMinFrequency, kMaxFrequency)) / m_outputRate;
}

void SoundMixer::setEffectsVolume(int volume) {
    std::lock_guard lock(m_mutex);
    m_effectsVolume = clampInt(volume, 0, kFullVolume);
}

bool SoundMixer::fetch(Channel& c, float* frame) {
    if (c.chunkPos == c.chunkLen) {
        int n = c.source->pull(c.chunk, kChunkFrames);
        // At the end, a looping sound rewinds once; if that still gives nothing, the channel ends.
        if (n <= 0 && c.loop) {
            c.source->rewind();
            n = c.source->pull(c.chunk, kChunkFrames);
        }
        c.chunkPos = 0;
        // A count over kChunkFrames is cut, so the chunk is never read past its end.
        c.chunkLen = n < 0 ? 0 : std::min(n, kChunkFrames);
        if (c.chunkLen == 0)
            return false;
    }
    frame[0] = c.chunk[2 * c.chunkPos];
    frame[1] = c.chunk[2 * c.chunkPos + 1];
    ++c.chunkPos;
    return true;
}

void SoundMixer::mix(Channel& c, float* acc, int frames) {
    // Example: volume 128 with an effects volume of 128 gives 128/255 × 128/255 ≈ 0.252.
    float gain = float(c.volume) / kFullVolume;
    if (c.effects)
        gain *= float(m_effectsVolume) / kFullVolume;
    for (int i = 0; i < frames && c.active; ++i) {
        float t = float(c.frac);
        acc[2 * i] += (c.prev[0] + (c.next[0] - c.prev[0]) * t) * gain;
        acc[2 * i + 1] += (c.prev[1] + (c.next[1] - c.prev[1]) * t) * gain;
        c.frac += c.step;
        // A step above 1 consumes several source frames per output frame. If no next frame is left
        // when one is needed, the channel stops and the rest of the block gets nothing from it.
        while (c.frac >= 1.0) {
            c.frac -= 1.0;
            if (!c.hasNext) {
                c.active = false; // the source stays until a caller's thread lets it go
                break;
            }
            std::copy(c.next, c.next + 2, c.prev);
            c.hasNext = fetch(c, c.next);
            if (!c.hasNext)
                std::copy(c.prev, c.prev + 2, c.next);
        }
    }
}

void SoundMixer::render(int16_t* out, int frames) {
    float acc[kMixFrames * 2];
    std::lock_guard lock(m_mutex);
    while (frames > 0) {
        int n = std::min(frames, kMixFrames);
        std::fill(acc, acc + 2 * n, 0.0f);
        for (Channel& c : m_channels)
            if (c.active && !c.paused)
                mix(c, acc, n);
        for (int i = 0; i < 2 * n; ++i)
            out[i] = int16_t(std::clamp(std::lround(acc[i]), -32768L, 32767L));
        out += 2 * n;
        frames -= n;
    }
}

} // namespace host
