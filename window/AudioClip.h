#pragma once

#include "core/ClassDecl.h"
#include "core/HostThreading.h"
#include "core/Object.h"
#include "core/String.h"

#include <atomic>
#include <memory>

namespace host {
class SoundSample;
class SoundStream;
class MusicModule;
} // namespace host

namespace window {

// One sound of the game: a sample (short effect, decoded whole), a stream (decoded while it
// plays) or a music module, loaded by name from a file or from the resource store.
//
// Play, loop, pause and stop may be asked on any thread; they are posted to the main thread,
// which carries them out with the safe operations. Volume and pitch are set at once, or moved
// over a number of frames (fade, bend) by whoever steps `nextFrame` (the canvas's render
// thread).
//
// Threads: every field of every clip, and every call into the sound output, is guarded by the
// process-wide sound lock gMutex() (reentrant, so the safe operations may call the others
// while holding it). Loads run on the loader thread, the safe operations on the main thread,
// fades and bends on the render thread. A poster other than the main thread waits at most
// 5 ms for it, and never while holding the sound lock.
class AudioClip : public lang::Object {
public:
    TESS_CLASS(AudioClip, Object);

    // Kinds of sound.
    static constexpr int kSample = 0;
    static constexpr int kStream = 1;
    static constexpr int kMusicModule = 2;

    AudioClip();
    ~AudioClip() override;

    // Starts sound output at 22050 Hz with 32 channels and answers whether it works (true at
    // once when it already does). mixBufferMs sets the output buffer's length (-1: the usual
    // one); alternativeOutput tries the next audio driver. `window` is not used.
    static bool initialize(void* window, int mixBufferMs, unsigned char alternativeOutput);
    static void deinitialize();
    // The volume of every sample and stream (not of music modules), 0 to 255.
    static void setMasterVolume(int volume);
    static bool isInitialized() { return s_bInitialized.load(); }
    static lang::Object& gMutex();

    // Loads a file path, or with a leading "+" an item of the resource store; answers whether
    // the sound loaded. A failure is remembered: reload and play never try that name again.
    bool load(lang::String const& name, int kind);
    // Loads the bytes (a stream keeps its own copy); answers whether the sound loaded.
    bool load(unsigned char const* data, int length, int kind);
    void unload();
    // Loads the remembered name again when nothing is loaded and its last load did not fail.
    void reload();

    // Requests, carried out later on the main thread.
    virtual void pause();
    virtual void play();
    // Play, posted without waiting for the main thread: for a caller that holds a lock the
    // main thread may be waiting for.
    virtual void postPlay();
    virtual void loop();
    virtual void stop();
    // Main thread only.
    virtual void safeLoop();
    virtual void safePause();
    virtual void safePlay();
    virtual void safeStop();
    // 0 to 255; kept even when nothing plays, and used by the next play.
    virtual void setVolumeAbsolute(int volume);
    // 1.0 plays at the sound's own rate.
    virtual void setPitch(float pitch);
    // Moves the volume to target over `frames` frames, pausing at the end when pauseAfter is set.
    virtual void fade(int target, int frames, unsigned char pauseAfter);
    // Moves the pitch to target over `frames` frames.
    virtual void bend(float target, int frames);
    // One frame of the fade and bend; answers true while either has frames to go.
    virtual bool nextFrame(int tick);

    // Main thread: the safe operation for a request of the given event kind.
    void carryOut(unsigned long kind);
    // Whether the sound plays (a paused sound still does).
    bool getStatus();

    // Readings of the clip's state, under the sound lock.
    bool isLoaded();
    bool loadFailed();
    int getKind();
    int getChannel();
    // -1 until first set (the output's full volume applies).
    int getVolume();
    float getPitch();
    int getDefaultFrequency();

private:
    bool hasSound() const { return m_sample || m_stream || m_module; }
    bool loadFile(char const* path);
    bool loadResource(lang::String const& name, int kind);
    void applyVolumeAndPitch();
    int frequencyFor(float pitch) const;
    int effectiveVolume() const;

    static std::atomic<bool> s_bInitialized;

    // The loaded sound: one of the three, or none.
    std::shared_ptr<host::SoundSample> m_sample;
    std::shared_ptr<host::SoundStream> m_stream;
    std::shared_ptr<host::MusicModule> m_module;
    int m_channel = -1;       // the output's handle of the last sample or stream play
    int m_moduleChannel = -1; // the same for a module (which has no channel of its own)
    int m_volume = -1;
    int m_fadeTarget = -1;
    double m_fadeAccumulator = 0.0;
    double m_fadeStep = 0.0;
    int m_fadeFrames = 0;
    unsigned char m_pauseAfterFade = 0;
    int m_kind = kSample;
    int m_defaultFrequency = 0;
    float m_pitch = 1.0f;
    float m_bendTarget = 1.0f;
    float m_bendStep = 0.0f;
    int m_bendFrames = 0;
    lang::String m_name;
    unsigned char m_loadFailed = 0;
};

// Posts a request of the given kind for clip to the main thread, holding a reference to the
// clip until it has been carried out or dropped. A poster other than the main thread then
// waits up to 5 ms for it (on a semaphore that every request shares), unless waitForMain is
// false (a poster that holds a lock the main thread may need).
void PostCarbonEvent(unsigned long kind, AudioClip* clip, bool waitForMain = true);

// Whose requests the sound requests are (the main queue purges them with it); set by the
// frame that owns the window.
extern std::atomic<void const*> gTarget;
// Signalled after every request; made at the first one.
extern std::atomic<OpaqueMPSemaphoreID*> gSemaphore;

} // namespace window
