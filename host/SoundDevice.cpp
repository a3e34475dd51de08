#include "host/SoundDevice.h"

#include <SDL.h>

#include "host/ThreadName.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace host {
namespace {

constexpr int kUsualBufferFrames = 1024;
constexpr int kMinBufferFrames = 128;
constexpr int kMaxBufferFrames = 16384;

std::atomic<bool> s_started{false};
bool s_audioInit = false; // under DeviceState::mutex once the output has started

// The open device and what opens it again. `mutex` guards device and want; the device's own
// thread never takes it (closing the device waits for that thread). `requestMutex` guards the
// closer's request flags and is never held while the device is opened or closed.
struct DeviceState {
    std::mutex mutex;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec want{};
    std::mutex requestMutex;
    std::condition_variable requested;
    bool closeWanted = false;
    bool closerEnds = false;
    std::thread closer;
};

DeviceState& state() {
    static DeviceState* d = new DeviceState; // never destroyed: the device thread may outlive main
    return *d;
}

std::atomic<int64_t> s_silentFrames{0};
std::atomic<bool> s_closeAsked{false};
std::atomic<int64_t> s_idleCloseFrames{0};
std::atomic<int> s_silenceBeforeCloseMs{SoundDevice::kSilenceBeforeCloseMs};

void SDLCALL renderDevice(void*, Uint8* stream, int len) {
    SoundMixer& mixer = SoundDevice::mixer();
    mixer.render(reinterpret_cast<int16_t*>(stream), len / 4);
    if (mixer.isSounding()) {
        s_silentFrames.store(0);
        return;
    }
    if (s_silentFrames.fetch_add(len / 4) + len / 4 < s_idleCloseFrames.load() ||
        s_closeAsked.exchange(true))
        return;
    DeviceState& d = state();
    std::lock_guard lock(d.requestMutex);
    d.closeWanted = true;
    d.requested.notify_all();
}

// Opens the default device of the initialised driver with d.want and starts it; under d.mutex.
bool openDevice(DeviceState& d) {
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts whatever the hardware wants.
    d.device = SDL_OpenAudioDevice(nullptr, 0, &d.want, &have, 0);
    if (d.device == 0)
        return false;
    s_silentFrames.store(0);
    SDL_PauseAudioDevice(d.device, 0);
    return true;
}

// The closer's thread: closes the device when its callback has asked and nothing sounds.
void runCloser() {
    ThreadName::setCurrent("SoundDevice");
    DeviceState& d = state();
    for (;;) {
        {
            std::unique_lock lock(d.requestMutex);
            d.requested.wait(lock, [&d] { return d.closeWanted || d.closerEnds; });
            if (d.closerEnds)
                return;
            d.closeWanted = false;
        }
        std::lock_guard lock(d.mutex);
        // A sound started meanwhile keeps the device.
        if (d.device != 0 && !SoundDevice::mixer().isSounding()) {
            SDL_CloseAudioDevice(d.device); // returns once the device thread has stopped
            d.device = 0;
        }
        s_silentFrames.store(0);
        s_closeAsked.store(false);
    }
}

// A sound starts: a device closed for silence opens again.
void reopen() {
    DeviceState& d = state();
    std::lock_guard lock(d.mutex);
    if (d.device != 0 || !s_started.load() || !s_audioInit)
        return;
    if (!openDevice(d))
        std::fprintf(stderr, "Tessaloon: the sound output did not open again (%s)\n",
                     SDL_GetError());
}

// Initialises SDL audio with `driver` (null: SDL's own choice) and opens the default device.
bool openWith(char const* driver, int rate, int frames) {
    if (SDL_AudioInit(driver) != 0)
        return false;
    DeviceState& d = state();
    std::lock_guard lock(d.mutex);
    d.want = SDL_AudioSpec{};
    d.want.freq = rate;
    d.want.format = AUDIO_S16SYS;
    d.want.channels = 2;
    d.want.samples = Uint16(frames);
    d.want.callback = renderDevice;
    if (!openDevice(d)) {
        SDL_AudioQuit();
        return false;
    }
    s_audioInit = true;
    return true;
}

// The name of the driver that SDL chooses by itself, or "" when none initialises.
std::string usualDriver() {
    if (SDL_AudioInit(nullptr) != 0)
        return {};
    char const* name = SDL_GetCurrentAudioDriver();
    std::string result = name ? name : "";
    SDL_AudioQuit();
    return result;
}

// The drivers after the usual one, in SDL's order; never the ones that only write a file or
// play nothing, which SDL itself takes only when asked by name.
bool openAlternative(int rate, int frames) {
    std::string usual = usualDriver();
    bool past = usual.empty();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        char const* name = SDL_GetAudioDriver(i);
        if (name == nullptr)
            continue;
        if (!past) {
            past = usual == name;
            continue;
        }
        if (std::strcmp(name, "disk") == 0 || std::strcmp(name, "dummy") == 0)
            continue;
        if (openWith(name, rate, frames))
            return true;
    }
    return false;
}

} // namespace

int SoundDevice::bufferFrames(int rate, int bufferMs) {
    if (bufferMs <= 0)
        return kUsualBufferFrames;
    int64_t wanted = int64_t(rate) * bufferMs / 1000;
    int frames = kMinBufferFrames;
    while (frames < wanted && frames < kMaxBufferFrames)
        frames *= 2;
    return frames;
}

bool SoundDevice::start(int rate, int channels, int bufferMs, bool alternativeOutput) {
    if (s_started.load())
        return true;
    mixer().reset(rate, channels);
    int frames = bufferFrames(rate, bufferMs);
    // Closed, the device's thread and a sound server's stream cost nothing.
    s_idleCloseFrames.store(int64_t(rate) * s_silenceBeforeCloseMs.load() / 1000);
    bool opened =
        (alternativeOutput && openAlternative(rate, frames)) || openWith(nullptr, rate, frames);
    if (!opened) {
        std::fprintf(stderr, "Tessaloon: no sound (%s)\n", SDL_GetError());
        return false;
    }
    s_started.store(true);
    DeviceState& d = state();
    {
        std::lock_guard lock(d.requestMutex);
        d.closeWanted = d.closerEnds = false;
    }
    s_closeAsked.store(false);
    d.closer = std::thread(runCloser);
    mixer().setStartListener(reopen);
    return true;
}

bool SoundDevice::startWithoutDevice(int rate, int channels) {
    if (s_started.load())
        return true;
    mixer().reset(rate, channels);
    s_started.store(true);
    return true;
}

void SoundDevice::close() {
    if (!s_started.exchange(false))
        return;
    mixer().setStartListener(nullptr);
    DeviceState& d = state();
    if (d.closer.joinable()) {
        {
            std::lock_guard lock(d.requestMutex);
            d.closerEnds = true;
            d.requested.notify_all();
        }
        d.closer.join();
    }
    {
        // Under the device's lock: a sound that started just before opens nothing after it.
        std::lock_guard lock(d.mutex);
        if (d.device != 0) {
            SDL_CloseAudioDevice(d.device); // returns once the device thread has stopped
            d.device = 0;
        }
        if (s_audioInit) {
            SDL_AudioQuit();
            s_audioInit = false;
        }
    }
    mixer().stopAll();
}

void SoundDevice::setSilenceBeforeClose(int ms) {
    s_silenceBeforeCloseMs.store(ms < 0 ? 0 : ms);
}

bool SoundDevice::isDeviceOpen() {
    DeviceState& d = state();
    std::lock_guard lock(d.mutex);
    return d.device != 0;
}

bool SoundDevice::isStarted() {
    return s_started.load();
}

SoundMixer& SoundDevice::mixer() {
    static SoundMixer* mixer = new SoundMixer; // never destroyed: a device thread may outlive main
    return *mixer;
}

} // namespace host
