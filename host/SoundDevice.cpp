#include "host/SoundDevice.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace host {
namespace {

constexpr int kUsualBufferFrames = 1024;
constexpr int kMinBufferFrames = 128;
constexpr int kMaxBufferFrames = 16384;

std::atomic<bool> s_started{false};
SDL_AudioDeviceID s_device = 0;
bool s_audioInit = false;

void SDLCALL renderDevice(void*, Uint8* stream, int len) {
    SoundDevice::mixer().render(reinterpret_cast<int16_t*>(stream), len / 4);
}

// Initialises SDL audio with `driver` (null: SDL's own choice) and opens the default device.
bool openWith(char const* driver, int rate, int frames) {
    if (SDL_AudioInit(driver) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = Uint16(frames);
    want.callback = renderDevice;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts whatever the hardware wants.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_AudioQuit();
        return false;
    }
    s_device = device;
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
    bool opened =
        (alternativeOutput && openAlternative(rate, frames)) || openWith(nullptr, rate, frames);
    if (!opened) {
        std::fprintf(stderr, "Tessaloon: no sound (%s)\n", SDL_GetError());
        return false;
    }
    s_started.store(true);
    SDL_PauseAudioDevice(s_device, 0);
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
    if (s_device != 0) {
        SDL_CloseAudioDevice(s_device); // returns once the device thread has stopped
        s_device = 0;
    }
    if (s_audioInit) {
        SDL_AudioQuit();
        s_audioInit = false;
    }
    mixer().stopAll();
}

bool SoundDevice::isStarted() {
    return s_started.load();
}

SoundMixer& SoundDevice::mixer() {
    static SoundMixer* mixer = new SoundMixer; // never destroyed: a device thread may outlive main
    return *mixer;
}

} // namespace host
