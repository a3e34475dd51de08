#pragma once

#include "host/SoundSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

// A software mixer of a fixed number of channels into interleaved stereo 16-bit output.
// Each channel plays one source with its own volume (0 to 255), frequency (resampled with
// linear interpolation), loop and pause.
//
// Channel handles carry the slot in their low 6 bits and a generation above it that changes
// with every sound the slot starts, so a handle kept after its sound has ended never reaches a
// newer sound on the same slot: every call with such a handle does nothing (or answers false).
// Handles are never negative; -1 stands for "no channel".
//
// Threads: every call may come from any thread; m_mutex guards all channel state and is held
// for a whole `render`. The start listener is called on the caller's thread after the lock is
// left. Sources are pulled only under it. A channel keeps its source after the
// sound ends until the slot is reused or the source's sounds are stopped, so a source is never
// destroyed on the thread that renders.
class SoundMixer {
public:
    static constexpr int kMaxChannels = 64;
    static constexpr int kFullVolume = 255;
    // Frequencies are kept within these bounds, so that no setting stalls or runs away.
    static constexpr int kMinFrequency = 100;
    static constexpr int kMaxFrequency = 705600;

    explicit SoundMixer(int outputRate = 22050, int channels = 32);
    SoundMixer(SoundMixer const&) = delete;
    SoundMixer& operator=(SoundMixer const&) = delete;

    // Stops every sound and sets the output rate and the number of channels (1 to 64).
    void reset(int outputRate, int channels);
    int outputRate() const;
    int channelCount() const;

    // Starts `source` from its first frame at full volume and the source's own rate, and
    // answers the new handle, or -1 when no channel is free. `channel` may name a sound that
    // the caller started before: while that handle is current its slot is reused; -1 or a stale
    // handle takes any free slot. A source sounds on one channel at a time: playing it again
    // ends its earlier sound. `tag` names the object that the sound belongs to (stopTagged);
    // `effects` says whether the effects volume applies.
    int play(int channel, std::shared_ptr<SoundSource> source, void const* tag, bool loop,
             bool effects);
    void stop(int handle);
    // Stops every sound whose tag is `tag` and lets go of its source (before the object that
    // owns the sound's data frees it).
    void stopTagged(void const* tag);
    void stopAll();

    // True from play until the sound ends or stops; a paused sound is still playing.
    bool isPlaying(int handle) const;
    bool isPaused(int handle) const;
    void setPaused(int handle, bool paused);
    void setLoop(int handle, bool loop);
    // 0 (silent) to 255 (as recorded); other values are brought within that range.
    void setVolume(int handle, int volume);
    // Frames of the source per second; brought within kMinFrequency to kMaxFrequency.
    void setFrequency(int handle, int frequency);
    // Scales every sound started with `effects` set, 0 to 255.
    void setEffectsVolume(int volume);

    // Mixes the next `frames` stereo frames into out (2 values per frame).
    void render(int16_t* out, int frames);
    // Whether a sound plays and is not paused: whether render makes anything but silence.
    bool isSounding() const;
    // Called after every play that found a channel and every unpause (set before sounds
    // play; null for none).
    void setStartListener(std::function<void()> listener);

private:
    static constexpr int kChunkFrames = 256;

    struct Channel {
        std::shared_ptr<SoundSource> source;
        void const* tag = nullptr;
        uint32_t generation = 0;
        bool active = false;
        bool paused = false;
        bool loop = false;
        bool effects = true;
        int volume = kFullVolume;
        double step = 1.0; // source frames per output frame
        double frac = 0.0; // position between prev and next
        float prev[2] = {0, 0};
        float next[2] = {0, 0};
        bool hasNext = false;
        int16_t chunk[kChunkFrames * 2] = {};
        int chunkPos = 0;
        int chunkLen = 0;
    };

    Channel* current(int handle);
    Channel const* current(int handle) const;
    int freeSlot(int wanted) const;
    void start(Channel& c, int frequency);
    void release(Channel& c);
    bool fetch(Channel& c, float* frame);
    void mix(Channel& c, float* acc, int frames);

    // After a start, outside the lock.
    void started() const;

    mutable std::mutex m_mutex;
    std::function<void()> m_startListener;
    std::vector<Channel> m_channels;
    int m_outputRate;
    int m_effectsVolume = kFullVolume;
};

} // namespace host
