/*
 * A clip holds one loaded sound, which is a sample, a stream or a music module, and plays it
 * through the host mixer. Each play is tagged with the clip, so unload can stop them all. play,
 * pause, loop and stop only post an event to the main thread, which calls carryOut and then one of
 * the safe operations; those do the mixer work. One process-wide lock from gMutex guards every
 * clip's state and is taken again by nested calls on the same thread, and s_bInitialized gates all
 * mixer use. fade and bend only set targets; nextFrame then moves volume and pitch one step per
 * call.
 */
#include "window/AudioClip.h"

#include "core/Lock.h"
#include "core/ResourceFile.h"
#include "core/ResourceItem.h"
#include "core/TRelease.h"
#include "host/MainThread.h"
#include "host/MusicModule.h"
#include "host/SoundDevice.h"
#include "host/SoundSample.h"
#include "host/SoundStream.h"
#include "window/CarbonEvent.h"
#include "window/Component.h"
#include "window/WexoEvent.h"

#include <cmath>
#include <mutex>

namespace window {

// Each posted event is addressed to whatever target this holds at the moment it is posted.
std::atomic<void const*> gTarget{nullptr};
std::atomic<OpaqueMPSemaphoreID*> gSemaphore{nullptr};
std::atomic<bool> AudioClip::s_bInitialized{false};

namespace {

constexpr int kRate = 22050;
constexpr int kChannels = 32;
constexpr int kFullVolume = host::SoundMixer::kFullVolume;
// How long a poster waits for the main thread to carry its request out.
constexpr unsigned long kPosterWaitMs = 5;

host::SoundMixer& mixer() {
    return host::SoundDevice::mixer();
}

int clampVolume(int volume) {
    return volume < 0 ? 0 : (volume > kFullVolume ? kFullVolume : volume);
}

OpaqueMPSemaphoreID* requestSemaphore() {
    static std::once_flag once;
    // call_once creates the semaphore once, even when several threads make their first post at the
    // same time, and every request shares it.
    std::call_once(once, [] { gSemaphore.store(CreateSemaphore(1, 0)); });
    return gSemaphore.load();
}

} // namespace

lang::Object& AudioClip::gMutex() {
    static lang::Object* mutex = new lang::Object; // lives until exit: workers may still play
    return *mutex;
}

AudioClip::AudioClip() = default;

AudioClip::~AudioClip() {
    unload();
}

// ---- the output as a whole

bool AudioClip::initialize(void* window, int mixBufferMs, unsigned char alternativeOutput) {
    // A second call returns true without restarting the device. A failed start leaves the flag
    // false, so a later call tries again.
    if (s_bInitialized.load())
        return true;
    s_bInitialized.store(
        host::SoundDevice::start(kRate, kChannels, mixBufferMs, alternativeOutput != 0));
    return s_bInitialized.load();
}

void AudioClip::deinitialize() {
    // Taken under the lock, so no clip uses the mixer while the device closes.
    lang::Lock lock(gMutex(), 1);
    if (s_bInitialized.load())
        host::SoundDevice::close();
    s_bInitialized.store(false);
}

void AudioClip::setMasterVolume(int volume) {
    lang::Lock lock(gMutex(), 1);
    if (s_bInitialized.load())
        mixer().setEffectsVolume(volume);
}

// ---- loading

bool AudioClip::load(lang::String const& name, int kind) {
    // Posted before taking the sound lock, so that its short wait never holds the lock.
    if (s_bInitialized.load())
        stop();
    lang::Lock lock(gMutex(), 1);
    if (!m_name.equals(name))
        m_name = name;
    // Without an initialised device nothing loads and m_loadFailed ends true, so reload will not
    // try this name later.
    if (s_bInitialized.load()) {
        unload(); // stops the clip's sounds at once, before their data is freed
        m_kind = kind;
        // A name starting with "+" is read from the resource store; any other name is loaded as a
        // file path.
        if (name.startsWith("+"))
            loadResource(name, kind);
        else
            loadFile(name);
    }
    m_loadFailed = !hasSound();
    return hasSound();
}

// A "+" name is an item of the program's resource store: the item named by the rest of the
// name, read unshared and loaded from its bytes.
bool AudioClip::loadResource(lang::String const& name, int kind) {
    lang::ResourceFile* store = lang::getResourceFile();
    if (store == nullptr)
        return false;
    lang::TRelease<lang::ResourceItem> item(store->getResource(name.substring(1), 0));
    if (!item)
        return false;
    return load(item->getData(), item->getSize(), kind);
}

bool AudioClip::loadFile(char const* path) {
    // Dispatches on m_kind, which load has just set. An unknown kind loads nothing and returns
    // false, and a failed load leaves the default frequency at 0.
    switch (m_kind) {
    case kSample:
        m_sample = host::SoundSample::load(path);
        m_defaultFrequency = m_sample ? m_sample->rate() : 0;
        break;
    case kStream:
        m_stream = host::SoundStream::open(path);
        m_defaultFrequency = m_stream ? m_stream->rate() : 0;
        break;
    case kMusicModule:
        // A module is loaded for the mixer's output rate and has no default frequency. setPitch
        // acts only on m_channel, never on the module's channel.
        m_module = host::MusicModule::load(path, mixer().outputRate());
        m_defaultFrequency = 0;
        break;
    default:
        break;
    }
    return hasSound();
}

bool AudioClip::load(unsigned char const* data, int length, int kind) {
    lang::Lock lock(gMutex(), 1);
    // m_kind is recorded even when the call returns early with nothing loaded.
    m_kind = kind;
    if (!s_bInitialized.load() || data == nullptr || length <= 0)
        return false;
    // What was loaded before goes first, its sounds stopped before its data is freed.
    unload();
    m_kind = kind;
    size_t size = size_t(length);
    switch (kind) {
    case kSample:
        m_sample = host::SoundSample::load(data, size);
        m_defaultFrequency = m_sample ? m_sample->rate() : 0;
        break;
    case kStream:
        m_stream = host::SoundStream::open(data, size);
        m_defaultFrequency = m_stream ? m_stream->rate() : 0;
        break;
    case kMusicModule:
        m_module = host::MusicModule::load(data, size, mixer().outputRate());
        m_defaultFrequency = 0;
        break;
    default:
        break;
    }
    return hasSound();
}

void AudioClip::unload() {
    lang::Lock lock(gMutex(), 1);
    // stopTagged(this) stops every channel the mixer tagged with this clip. The data is then freed
    // and both channel numbers go back to -1, meaning none.
    if (hasSound() && s_bInitialized.load())
        mixer().stopTagged(this);
    m_sample.reset();
    m_stream.reset();
    m_module.reset();
    m_channel = -1;
    m_moduleChannel = -1;
}

void AudioClip::reload() {
    lang::Lock lock(gMutex(), 1);
    // Retries only when nothing is loaded, a name is known and the last load did not fail.
    if (!hasSound() && m_name.length() > 0 && !m_loadFailed) {
        // load may assign m_name, so it is given a copy rather than a reference to the member it
        // rewrites.
        lang::String name(m_name);
        load(name, m_kind);
    }
}

// ---- requests

void PostCarbonEvent(unsigned long kind, AudioClip* clip, bool waitForMain) {
    // A null clip posts nothing and never waits.
    if (clip == nullptr)
        return;
    OpaqueMPSemaphoreID* semaphore = requestSemaphore();
    // The event holds the clip until the frame has carried the request out, or until the
    // request is dropped; either way the semaphore is signalled.
    auto e = std::make_shared<CarbonEvent>(kEventClassWexo, kind);
    e->setPostTargetId(gTarget.load());
    e->setObject(kEventParamDirectObject, clip);
    e->setPointer(kEventParamSemaphore, semaphore);
    Component::postEvent(std::move(e));
    // The main thread never waits for itself; another thread waits a little, so that its
    // request usually sounds before it goes on, and never longer.
    if (waitForMain && !host::MainThread::isCurrent())
        WaitForSingleObject(semaphore, kPosterWaitMs);
}

// Runs the operation a posted event asks for; an unknown kind is ignored.
void AudioClip::carryOut(unsigned long kind) {
    switch (kind) {
    case kEventWexoLoopClip:
        safeLoop();
        break;
    case kEventWexoPauseClip:
        safePause();
        break;
    case kEventWexoPlayClip:
        safePlay();
        break;
    case kEventWexoStopClip:
        safeStop();
        break;
    default:
        break;
    }
}

void AudioClip::pause() {
    PostCarbonEvent(kEventWexoPauseClip, this);
}

void AudioClip::play() {
    PostCarbonEvent(kEventWexoPlayClip, this);
}

// Works like play but never waits, even off the main thread.
void AudioClip::postPlay() {
    PostCarbonEvent(kEventWexoPlayClip, this, false);
}

void AudioClip::loop() {
    PostCarbonEvent(kEventWexoLoopClip, this);
}

void AudioClip::stop() {
    bool hasSomethingToStop;
    {
        lang::Lock lock(gMutex(), 1);
        // A loaded module counts even when it is not playing. The check is made under the lock,
        // and the post is made outside it.
        hasSomethingToStop = m_channel != -1 || m_module;
    }
    if (hasSomethingToStop)
        PostCarbonEvent(kEventWexoStopClip, this);
}

// ---- the safe operations (main thread)

void AudioClip::safePlay() {
    lang::Lock lock(gMutex(), 1);
    if (!s_bInitialized.load())
        return;
    // A loaded clip is stopped first, so playing it starts it afresh. A clip with nothing loaded
    // is reloaded when reload allows it.
    if (hasSound()) {
        safeStop();
    } else {
        reload();
        if (!hasSound())
            return;
    }
    if (m_sample) {
        // Each play of a sample takes a new source, and the old channel number is passed back to
        // the mixer.
        m_channel = mixer().play(m_channel, m_sample->newSource(), this, false, true);
        applyVolumeAndPitch();
    } else if (m_stream) {
        m_channel = mixer().play(m_channel, m_stream, this, false, true);
        applyVolumeAndPitch();
    } else if (m_module) {
        // A module repeats until it is stopped.
        m_moduleChannel = mixer().play(m_moduleChannel, m_module, this, true, false);
        // A volume of -1 was never set, so the mixer's own level stays.
        if (m_volume != -1)
            mixer().setVolume(m_moduleChannel, m_volume);
    }
}

void AudioClip::safeLoop() {
    lang::Lock lock(gMutex(), 1);
    if (!s_bInitialized.load())
        return;
    if (!hasSound()) {
        reload();
        if (!hasSound())
            return;
    }
    if (m_module) {
        // A paused module resumes; otherwise it is played again.
        if (mixer().isPaused(m_moduleChannel))
            mixer().setPaused(m_moduleChannel, false);
        else
            m_moduleChannel = mixer().play(m_moduleChannel, m_module, this, true, false);
        if (m_volume != -1)
            mixer().setVolume(m_moduleChannel, m_volume);
        return;
    }
    // A sample or stream has three cases. If it is paused, it resumes with looping on. If it is
    // not playing, a new looping play starts on a fresh channel. If it is playing once, looping is
    // switched on in place.
    if (m_channel != -1 && mixer().isPaused(m_channel)) {
        mixer().setLoop(m_channel, true);
        mixer().setPaused(m_channel, false);
    } else if (!getStatus()) {
        if (m_channel != -1)
            mixer().stop(m_channel);
        m_channel = -1;
        if (m_sample)
            m_channel = mixer().play(-1, m_sample->newSource(), this, true, true);
        else
            m_channel = mixer().play(-1, m_stream, this, true, true);
    } else {
        mixer().setLoop(m_channel, true); // playing once: repeats from its end on
    }
    applyVolumeAndPitch();
}

void AudioClip::safeStop() {
    lang::Lock lock(gMutex(), 1);
    if (!s_bInitialized.load())
        return;
    // A sample or stream is handled before a module. Its channel is cleared, so stop and
    // applyVolumeAndPitch then see nothing playing.
    if ((m_sample || m_stream) && m_channel != -1) {
        mixer().stop(m_channel);
        m_channel = -1;
    } else if (m_module && mixer().isPlaying(m_moduleChannel)) {
        mixer().stop(m_moduleChannel);
        m_moduleChannel = -1;
    }
}

void AudioClip::safePause() {
    lang::Lock lock(gMutex(), 1);
    if (!s_bInitialized.load())
        return;
    if ((m_sample || m_stream) && m_channel != -1)
        mixer().setPaused(m_channel, true);
    else if (m_module && mixer().isPlaying(m_moduleChannel))
        mixer().setPaused(m_moduleChannel, true);
}

bool AudioClip::getStatus() {
    lang::Lock lock(gMutex(), 1);
    if (!s_bInitialized.load() || !hasSound())
        return false;
    // For a module only the mixer's report counts; a sample or stream also needs a channel.
    if (m_module)
        return mixer().isPlaying(m_moduleChannel);
    return m_channel != -1 && mixer().isPlaying(m_channel);
}

// ---- volume and pitch

void AudioClip::applyVolumeAndPitch() {
    // With no channel there is nothing to apply now; the stored volume and pitch are applied at
    // the next play.
    if (m_channel == -1)
        return;
    if (m_volume != -1)
        mixer().setVolume(m_channel, m_volume);
    if (m_pitch != 1.0f)
        mixer().setFrequency(m_channel, frequencyFor(m_pitch));
}

int AudioClip::frequencyFor(float pitch) const {
    // For example, pitch 1.5 on a 22050 Hz sample asks for 33075 Hz, which is then kept within the
    // mixer's minimum and maximum.
    float frequency = pitch * float(m_defaultFrequency);
    // A pitch of 0 or below (or not a number) would stall the sound: it plays at the slowest
    // rate instead. Bounding the product also keeps the conversion to int defined.
    if (!(frequency >= float(host::SoundMixer::kMinFrequency)))
        return host::SoundMixer::kMinFrequency;
    if (frequency >= float(host::SoundMixer::kMaxFrequency))
        return host::SoundMixer::kMaxFrequency;
    return int(frequency);
}

int AudioClip::effectiveVolume() const {
    return m_volume == -1 ? kFullVolume : m_volume;
}

void AudioClip::setVolumeAbsolute(int volume) {
    lang::Lock lock(gMutex(), 1);
    // The volume is stored clamped even before initialisation, so the next play can apply it.
    m_volume = clampVolume(volume);
    if (!s_bInitialized.load())
        return;
    if ((m_sample || m_stream) && m_channel != -1)
        mixer().setVolume(m_channel, m_volume);
    else if (m_module && getStatus())
        mixer().setVolume(m_moduleChannel, m_volume);
}

void AudioClip::setPitch(float pitch) {
    lang::Lock lock(gMutex(), 1);
    m_pitch = pitch;
    // Only a sample or stream channel takes the pitch; a module's channel is left alone.
    if (m_channel != -1 && s_bInitialized.load())
        mixer().setFrequency(m_channel, frequencyFor(pitch));
}

void AudioClip::fade(int target, int frames, unsigned char pauseAfter) {
    if (frames <= 0) {
        setVolumeAbsolute(target);
        return;
    }
    lang::Lock lock(gMutex(), 1);
    m_fadeTarget = clampVolume(target);
    m_fadeAccumulator = 0.0;
    // A clip never set sounds at full volume, so that is where its fade starts.
    m_fadeStep = double(m_fadeTarget - effectiveVolume()) / frames;
    // With the step above, a clip at volume 100 fading to 40 over 4 frames moves by -15 per frame.
    m_fadeFrames = frames;
    m_pauseAfterFade = pauseAfter;
}

void AudioClip::bend(float target, int frames) {
    if (frames <= 0) {
        setPitch(target);
        return;
    }
    lang::Lock lock(gMutex(), 1);
    m_bendTarget = target;
    // A linear pitch step: going from 1.0 to 2.0 over 4 frames adds 0.25 per frame.
    m_bendStep = (target - m_pitch) / float(frames);
    m_bendFrames = frames;
}

// Returns true while a fade or bend still has steps left after this frame. The final frame and an
// idle clip give false, unless the other change is still moving.
bool AudioClip::nextFrame(int tick) {
    bool result = false;
    bool pauseNow = false;
    {
        lang::Lock lock(gMutex(), 1);
        // Each call is one frame. Before the last frame the step builds up in m_fadeAccumulator
        // and only its whole part is applied, so a step of 2.5 adds 2, then 3, and so on. The last
        // frame sets the target exactly, whatever rounding left behind.
        if (m_fadeFrames >= 1) {
            if (--m_fadeFrames == 0) {
                setVolumeAbsolute(m_fadeTarget);
                pauseNow = m_pauseAfterFade != 0;
            } else {
                m_fadeAccumulator += m_fadeStep;
                int k = int(m_fadeAccumulator); // toward zero: the fraction carries on
                setVolumeAbsolute(effectiveVolume() + k);
                m_fadeAccumulator -= k;
                result = true;
            }
        }
        if (m_bendFrames >= 1) {
            if (--m_bendFrames == 0) {
                setPitch(m_bendTarget);
            } else {
                // As with the fade, the last frame sets the bend target exactly.
                setPitch(m_pitch + m_bendStep);
                result = true;
            }
        }
    }
    // Posted outside the sound lock: the post may wait for the main thread.
    if (pauseNow)
        pause();
    return result;
}

// ---- readings

bool AudioClip::isLoaded() {
    // Each reading takes the lock, so it never sees a clip midway through a load or an unload.
    lang::Lock lock(gMutex(), 1);
    return hasSound();
}

bool AudioClip::loadFailed() {
    lang::Lock lock(gMutex(), 1);
    return m_loadFailed != 0;
}

int AudioClip::getKind() {
    lang::Lock lock(gMutex(), 1);
    return m_kind;
}

int AudioClip::getChannel() {
    lang::Lock lock(gMutex(), 1);
    return m_channel;
}

int AudioClip::getVolume() {
    lang::Lock lock(gMutex(), 1);
    return m_volume;
}

float AudioClip::getPitch() {
    lang::Lock lock(gMutex(), 1);
    return m_pitch;
}

int AudioClip::getDefaultFrequency() {
    lang::Lock lock(gMutex(), 1);
    return m_defaultFrequency;
}

} // namespace window
